/*
 * Copies source text outside music environments to the translation, and turns "!!" pairs into the
 * lines that open and close a music environment. CopyText takes one character through NextChar and
 * then the rest of the line up to the next "!" through NextRun. Each "!" not behind a "%" on its
 * line goes to HandleBang, which reads one more character to decide what it means. Job.MusicOpen
 * is the state they share: HandleBang sets it, EndSong clears it, and CopyText returns as soon as
 * it is set.
 */
#include "source/text_mode.h"

#include "platform/cp437.h"
#include "source/diagnostics.h"
#include "source/reader.h"

namespace korvelt {

void CopyText(Job& job) {
  bool in_comment = false;  // a "%" on this line: "!" is text
  TextWriter& out = job.OutputFile;
  while (!job.MusicOpen && !job.EndOfSource) {
    const char c = NextChar(job);
    // NewLineBegun means the character just read starts a new source line, so the break goes out
    // before it and a "%" from the previous line stops hiding "!".
    if (job.NewLineBegun) {
      out.NewLine();
      in_comment = false;
    }
    if (c == '%') in_comment = true;
    if (c == '!') {
      if (in_comment) {
        out.Put('!');
      } else {
        // The flag tells HandleBang whether the "!" itself opened a line; if it did, no extra
        // break is written before "\beginsong".
        HandleBang(job, job.NewLineBegun);
      }
    } else if (c != kEmptyLineMark) {
      out.Put(c);
    }
    // The rest of the line up to the next "!" goes out in one piece.
    if (!job.MusicOpen && !job.EndOfSource) {
      const std::string_view run = NextRun(job, '!', kEmptyLineMark);
      // A "%" anywhere in the run turns later "!" on the same line into plain text; the run itself
      // is written unchanged.
      if (!in_comment && run.find('%') != std::string_view::npos) in_comment = true;
      out.WriteRun(run);
    }
  }
}

void HandleBang(Job& job, bool at_line_start) {
  TextWriter& out = job.OutputFile;
  if (job.EndOfSource) {
    if (!job.MusicOpen) out.Write("!\n");
    return;
  }
  const char c = NextChar(job);
  if (c == '!') {
    if (job.MusicOpen) {
      EndSong(job);
    } else {
      if (!at_line_start) out.NewLine();
      out.Write("\\beginsong%%%NotenschlüsselVorzeichnung%-----------------------------------%\n"_cp);
      job.MusicOpen = true;
    }
    return;
  }
  if (job.MusicOpen) {
    EndSong(job);
    ReportWarning(job, "!Ein '!' fehlt hier (! kann nur als !! gemeint sein..), wurde eingesetzt.");
  } else {
    out.Put('!');
    // The character read after a lone "!" may have started a new line, so the break goes out
    // before it.
    if (job.NewLineBegun) out.NewLine();
  }
  if (c != kEmptyLineMark) out.Put(c);
}

void EndSong(Job& job) {
  job.OutputFile.Write("%\n");
  job.Screen.Write(">");
  job.OutputFile.Write("\\endsong  %----------------------------------------------------------------%\n");
  job.MusicOpen = false;
  // A nonzero PendingSpace left when the song closes is reported as an error; EndSong does not
  // clear it.
  if (job.PendingSpace != 0) {
    ReportError(job, "!Platz hinter letzter Note nicht komplett! (wäre bei nä. Note ges. worden.)"_cp);
  }
}

}  // namespace korvelt
