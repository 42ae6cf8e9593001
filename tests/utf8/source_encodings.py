"""Code page 437 sources as UTF-8, and texts of either kind compared as characters."""

BOM = b"\xef\xbb\xbf"


def cp437_text(data):
    """Code page 437 bytes as text; the code 21 is the section sign, as the program reads it."""
    return data.decode("cp437").replace("\x15", "\u00a7")


def as_utf8(data):
    """A code page 437 source as the same characters in UTF-8."""
    return cp437_text(data).encode("utf-8")


def as_cp437(text):
    """A text as code page 437 bytes, or None when a character is not in it."""
    try:
        return text.replace("\u00a7", "\x15").encode("cp437")
    except UnicodeEncodeError:
        return None
