// The fault texts by code, the controlled end, and the fault report that
// names the file concerned before the report's own line.
#include "driver/fatal.h"

#include <array>
#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace korvelt {
namespace {

// One row of the fault table: a code and its text. RunErrorText copies the text into a std::string
// when the code matches.
struct FaultText {
  std::uint16_t Code;
  std::string_view Text;
};

// RunErrorText searches this table from front to back. Each code appears once, so the first match
// is the only one. A code missing here, such as 36 or 81, falls through to the numbered fallback
// text.
constexpr std::array kFaultTexts{
    FaultText{1, "Ungültiger DOS Funktionscode"_cp},
    FaultText{2, "Datei nicht gefunden"_cp},
    FaultText{3, "Pfad nicht gefunden"_cp},
    FaultText{4, "Zu viele Dateien geöffnet"_cp},
    FaultText{5, "Dateizugriff verweigert"_cp},
    FaultText{6, "Ungültiges Datei-Handle"_cp},
    FaultText{7, "Speicherkontrollblock zerstört"_cp},
    FaultText{8, "Speicherplatz reicht nicht aus"_cp},
    FaultText{9, "Ungültige Segmentadresse"_cp},
    FaultText{10, "Ungültige Umgebung"_cp},
    FaultText{11, "Ungültiges Format"_cp},
    FaultText{12, "Ungültiger Dateizugriffs-Code"_cp},
    FaultText{13, "Ungültige Daten"_cp},
    FaultText{14, "RESERVED BY DOS"_cp},
    FaultText{15, "Unzulässige Laufwerksnummer"_cp},
    FaultText{16, "Aktuelles Verzeichnis nicht löschbar"_cp},
    FaultText{17, "RENAME kann nicht kopieren"_cp},
    FaultText{18, "Keine weiteren Dateien"_cp},
    FaultText{19, "Diskette ist schreibgeschützt"_cp},
    FaultText{20, "Fehlerhafte Disketteneinheit"_cp},
    FaultText{21, "Laufwerk nicht bereit"_cp},
    FaultText{22, "Ungültiges Disketten-Kommando"_cp},
    FaultText{23, "CRC (Prüfsummen-) Fehler in Daten"_cp},
    FaultText{24, "Falsche Längenangabe"_cp},
    FaultText{25, "Platten-Positionierungsfehler"_cp},
    FaultText{26, "Kein MS-DOS Format"_cp},
    FaultText{27, "Sektor nicht gefunden"_cp},
    FaultText{28, "Papiermangel im Drucker"_cp},
    FaultText{29, "Schreibfehler auf Einheit"_cp},
    FaultText{30, "Lesefehler von Einheit"_cp},
    FaultText{31, "Allgemeiner Fehler"_cp},
    FaultText{32, "Sharing-Verletzung"_cp},
    FaultText{33, "Lock-Verletzung"_cp},
    FaultText{34, "Falsche Diskette"_cp},
    FaultText{35, "Zugriff auf FCB nicht moeglich"_cp},
    FaultText{80, "Datei existiert bereits"_cp},
    FaultText{82, "Task nicht durchfuehrbar"_cp},
    FaultText{83, "Fehler in der Fehlerbehandlung"_cp},
    FaultText{88, "Bitte umgehend den Programmautor informieren..."_cp},
    FaultText{100, "Platten-Lesefehler (EOF überschritten)"_cp},
    FaultText{101, "Platten-Schreibfehler (Disk voll)"_cp},
    FaultText{102, "Dateivariable nicht zugeordnet"_cp},
    FaultText{103, "Datei nicht geöffnet"_cp},
    FaultText{104, "Datei nicht zum Lesen geöffnet"_cp},
    FaultText{105, "Datei nicht zum Schreiben geöffnet"_cp},
    FaultText{106, "Ungültiges numerisches Format"_cp},
    FaultText{107, "Ein-/Ausgabefehler des Datenträgers"_cp},
    FaultText{108, "Datei- oder Pfadname zu lang"_cp},
    FaultText{109, "Empfänger der Ausgabe beendet (Pipe unterbrochen)"_cp},
    FaultText{110, "Dateisystem nur zum Lesen eingebunden"_cp},
    FaultText{155, "Ungültiger Disk-Parameterblock"_cp},
    FaultText{162, "Hardware-Fehler"_cp},
    FaultText{200, "Division durch Null"_cp},
    FaultText{201, "Bereichsüberschreitung"_cp},
    FaultText{202, "Stack-Überlauf"_cp},
    FaultText{203, "Heap-Überlauf"_cp},
    FaultText{204, "Ungültige Zeiger-Operation"_cp},
    FaultText{205, "Fliesskomma-Überlauf"_cp},
    FaultText{206, "Fliesskomma-Unterlauf"_cp},
    FaultText{207, "Fliesskomma-Fehler"_cp},
    FaultText{208, "Overlay Manager nicht installiert"_cp},
    FaultText{209, "Overlay Lesefehler"_cp},
    FaultText{210, "Objekt nicht initialisiert"_cp},
    FaultText{211, "Abstrakte Methode aufgerufen"_cp},
    FaultText{212, "Fehler bei Stream registration"_cp},
    FaultText{213, "Collection Index Fehler"_cp},
    FaultText{214, "Collection Überlauf"_cp},
};

// Critical device errors that share the text of a DOS error.
constexpr std::array<std::pair<std::uint16_t, std::uint16_t>, 11> kSameTextAs{{
    {150, 19}, {151, 20}, {152, 21}, {153, 1}, {154, 23}, {156, 25},
    {157, 26}, {158, 27}, {159, 28}, {160, 29}, {161, 30},
}};

}  // namespace

// The line end is written before the throw, so the screen stands on a fresh line when RunJobOnHost
// catches RunEnded and returns its ExitCode.
void StopRun(Console& screen, std::uint8_t exit_code) {
  screen.Write("\n");
  throw RunEnded{exit_code};
}

std::string RunErrorText(std::uint16_t code) {
  // The alias pass runs before the table search and rewrites the code in place. For example, 150
  // becomes 19 and so gets the text of 19. Each alias is listed once, so at most one rewrite
  // happens.
  for (const auto& [alias, original] : kSameTextAs) {
    if (alias == code) code = original;
  }
  for (const FaultText& entry : kFaultTexts) {
    if (entry.Code == code) return std::string(entry.Text);
  }
  // An unknown code, such as 36, gives "Undefinierter Laufzeit-Fehler 36".
  return "Undefinierter Laufzeit-Fehler " + std::to_string(code);
}

// Code 0 skips the naming line, the fault line and the key wait, and leaves only the closing mark
// and the flush. With a nonzero code and an empty path, only the fault line comes before the key
// wait.
void ReportFault(Console& screen, std::uint16_t code, std::string_view path) {
  if (code != 0) {
    // The report's own line stays as it always was; the file goes before it.
    if (!path.empty()) WriteNaming(screen, "\nBetroffene Datei: ", path, "");
    screen.Write("\n!!! Programmabbruch: " + RunErrorText(code) + " !!! ");
    // The report stays on screen until a key is pressed, and only then does the caller exit with
    // 222. Under NonStopConsole, ReadKeyBurst never yields a key.
    WaitForKey(screen);
  }
  // The closing mark is written with or without a fault. The flush after it makes the whole report
  // reach the screen before the run ends.
  screen.Write("\xFE\n");
  screen.Flush();
}

}  // namespace korvelt
