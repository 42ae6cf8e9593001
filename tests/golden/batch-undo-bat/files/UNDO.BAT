old batch file
