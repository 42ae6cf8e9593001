#include "music/scanner.h"

#include "source/reader.h"
#include "source/text_mode.h"

namespace korvelt {

// Until the notation is translated, a music environment is read through to
// its closing mark and nothing of it reaches the translation.
void TranslateMusic(Job& job) {
  job.BatchMode = false;
  job.NoQuestions = false;
  job.PendingSpace = 0;
  job.Screen.Write("<");
  for (;;) {
    if (!job.MusicOpen) break;
    if (job.EndOfSource) {
      job.MusicOpen = false;
      break;
    }
    const char c = NextChar(job);
    if (c == '!') {
      HandleBang(job, false);
      if (job.EndOfSource) return;
    }
  }
  // The source ended inside the environment: close it in the translation.
  if (job.EndOfSource) EndSong(job);
}

}  // namespace korvelt
