// Copying text outside music line by line, and the "!!" marks that open
// and close songs.
#include "music/text_mode.h"

#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

// Takes one character through the reader, then the rest of its line as one run and any plain lines
// after it in bulk, until "!!" opens music. A "%" makes the rest of the line a comment, in which
// '!' is copied as text. The flag resets on each new line.
void CopyText(Translator& t) {
  bool in_comment = false;  // a "%" on this line: "!" is text
  TextWriter& out = t.Out;
  while (!t.MusicOpen && !t.In.EndOfSource) {
    const char c = NextChar(t.In);
    if (t.In.NewLineBegun) {
      out.NewLine();
      in_comment = false;
    }
    if (c == '%') in_comment = true;
    if (c == '!') {
      if (in_comment) {
        out.Put('!');
      } else {
        HandleBang(t, t.In.NewLineBegun);
      }
    } else if (c != kEmptyLineMark) {
      out.Put(c);
    }
    // The rest of the line up to the next "!" goes out in one piece.
    if (!t.MusicOpen && !t.In.EndOfSource) {
      // NextRun stops at the next '!' or empty-line mark, so every '!' passes through the
      // single-character step above.
      const std::string_view run = NextRun(t.In, '!', kEmptyLineMark);
      if (!in_comment && run.find('%') != std::string_view::npos) in_comment = true;
      out.WriteRun(run);
      CopyPlainTextLines(t.In, out);
    }
  }
}

// At the end of the source, a '!' outside music is written as text with a line end. Inside music,
// a '!' followed by anything else counts as the closing "!!": the song ends with a warning, and
// the other character is copied out as text.
void HandleBang(Translator& t, bool at_line_start) {
  TextWriter& out = t.Out;
  if (t.In.EndOfSource) {
    if (!t.MusicOpen) out.Write("!\n");
    return;
  }
  const char c = NextChar(t.In);
  if (c == '!') {
    if (t.MusicOpen) {
      EndSong(t);
    } else {
      // \beginsong is always written at the start of a line.
      if (!at_line_start) out.NewLine();
      out.Write("\\beginsong%%%NotenschlüsselVorzeichnung%-----------------------------------%\n"_cp);
      t.MusicOpen = true;
    }
    return;
  }
  if (t.MusicOpen) {
    EndSong(t);
    ReportWarning(t.Report, "!Ein '!' fehlt hier (! kann nur als !! gemeint sein..), wurde eingesetzt.");
  } else {
    out.Put('!');
    if (t.In.NewLineBegun) out.NewLine();
  }
  if (c != kEmptyLineMark) out.Put(c);
}

// Space still owed after the last note can no longer be placed, so it is reported.
void EndSong(Translator& t) {
  t.Out.Write("%\n");
  t.Report.Screen.Write(">");
  t.Out.Write("\\endsong  %----------------------------------------------------------------%\n");
  t.MusicOpen = false;
  if (t.PendingSpace != 0) {
    ReportError(t.Report, "!Platz hinter letzter Note nicht komplett! (wäre bei nä. Note ges. worden.)"_cp);
  }
}

}  // namespace korvelt
