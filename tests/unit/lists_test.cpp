#include <gtest/gtest.h>

#include "expected_translation.h"
#include "test_support.h"

namespace korvelt {
namespace {

using translation_testing::CheckTranslation;
using translation_testing::TranslationCase;

// ---------------------------------------------------------------------------
// Tremolo notes: outside a list the note and an invisible beamed group over
// it; inside a list the note is recorded with the tremolo unit as its value.

const std::string kTremoloTooShort = "!Tremolo-Note mit Notenwert kleiner als Viertel nicht m\x94glich!";
const std::string kTremoloInList = "!In einer Liste nur ganze oder halbe Tremolonote erlaubt!";

class ListsTremolo : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(ListsTremolo, WritesStrokes) { CheckTranslation(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    OutsideLists, ListsTremolo,
    ::testing::Values(
        // half note e, unit sixteenth: two strokes, up
        TranslationCase{"6 9 2 e",
                        R"({\nullskips\h0\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-2}%
}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\{-2}%
\\0\\2}\def\beamlist{\\{1-3,}\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        // pitch 3 strokes up, pitch 4 down; one stroke for an eighth
        TranslationCase{"8 9 2 a",
                        R"({\nullskips\h3\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v1%
}}\\{\emptyspace\nhw\nullnote{\v3}}\\{\emptyspace\nhw\nullnote{\v5}}}{\\1\\3%
\\5}\def\beamlist{\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        TranslationCase{"8 9 2 h",
                        R"({\nullskips\h4\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v2%
}}\\{\emptyspace\nhw\nullnote{\v4}}\\{\emptyspace\nhw\nullnote{\v6}}}{\\2\\4%
\\6}\def\beamlist{\\{1-3,}}\lbeam13\go}\invi\h4\visi)"},
        TranslationCase{"8 9 4 c",
                        R"({\nullskips\v{-2}\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v%
{-4}}}\\{\emptyspace\nhw\nullnote{\v{-2}}}\\{\emptyspace\nhw\nullnote{\v0%
}}}{\\{-4}\\{-2}\\0}\def\beamlist{\\{1-3,}}\ubeam13\go}\invi\v4\visi)"},
        // whole note, unit 128th: five strokes
        TranslationCase{"7 9 1 c",
                        R"({\nullskips\g{-2}\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v%
{-4}}}\\{\emptyspace\nhw\nullnote{\v{-2}}}\\{\emptyspace\nhw\nullnote{\v0%
}}}{\\{-4}\\{-2}\\0}\def\beamlist{\\{1-3,}\\{1-3,}\\{1-3,}\\{1-3,}\\{1-3,}%
}\ubeam13\go}\invi\g4\visi)"},
        TranslationCase{"3 9 2 e",
                        R"({\nullskips\h0\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-2}%
}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\{-2}%
\\0\\2}\def\beamlist{\\{1-3,}\\{1-3,}\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        // dots go into the null box, accidentals before the note
        TranslationCase{"6 9 2. e",
                        R"({\nullskips\h0\nullbox{\.1}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v%
{-2}}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\%
{-2}\\0\\2}\def\beamlist{\\{1-3,}\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        TranslationCase{"6 9 2 xe",
                        R"({\nullskips\x0\h0\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v%
{-2}}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\%
{-2}\\0\\2}\def\beamlist{\\{1-3,}\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        // the variable accent is switched off once for the whole construction
        TranslationCase{R"(\stac<6 9 2 e>)",
                        R"(\stac\noaccent{\nullskips\h0\nullbox{%
}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-2}%
}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\{-2}%
\\0\\2}\def\beamlist{\\{1-3,}\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        // the invisible-note prefix is used up by the tail, not by the note
        TranslationCase{"6 9 2 s e q c",
                        R"({\nullskips\h0\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-2}%
}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\{-2}%
\\0\\2}\def\beamlist{\\{1-3,}\\{1-3,}}\ubeam13\go}\invi\h4\visi\h{-2})"},
        // the direction follows the transposed pitch: h from G to C is e
        TranslationCase{R"(8 9 2 \shiftfrom\G0 h)",
                        R"({\nullskips\h0\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-2}%
}}\\{\emptyspace\nhw\nullnote{\v0}}\\{\emptyspace\nhw\nullnote{\v2}}}{\\{-2}%
\\0\\2}\def\beamlist{\\{1-3,}}\ubeam13\go}\invi\h4\visi)"},
        // the tail gets no space; the tremolo note gets the space of its value
        TranslationCase{"8 0 9 4 c",
                        R"(\universal\varscore{\notEskip}{\nullskips\v{-2}\nullbox{%
}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-4}%
}}\\{\emptyspace\nhw\nullnote{\v{-2}}}\\{\emptyspace\nhw\nullnote{\v0}}}{\\%
{-4}\\{-2}\\0}\def\beamlist{\\{1-3,}}\ubeam13\go}\invi\v4\visi\invi\a4\visi)"},
        TranslationCase{"8 9 2 r *", R"(\ph\|)"},
        TranslationCase{"8 9 8 c q d", R"(\a{-1})", {kTremoloTooShort}}));

INSTANTIATE_TEST_SUITE_P(
    ChordsAndTwoVoices, ListsTremolo,
                         ::testing::Values(
                             // \lchord strokes up and \rchord down, whatever the pitch
                             TranslationCase{R"(8 9 2 \lchord<h>)",
                                             R"(\lchord{\nullskips\h4\nullbox{%
}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v2%
}}\\{\emptyspace\nhw\nullnote{\v4}}\\{\emptyspace\nhw\nullnote{\v6}}}{\\2\\4%
\\6}\def\beamlist{\\{1-3,}}\ubeam13\go}\invi\h4\visi\endchord)"},
                             TranslationCase{R"(8 9 2 \rchord<c>)",
                                             R"(\rchord{\nullskips\h{-2}\nullbox{%
}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-4}%
}}\\{\emptyspace\nhw\nullnote{\v{-2}}}\\{\emptyspace\nhw\nullnote{\v0}}}{\\%
{-4}\\{-2}\\0}\def\beamlist{\\{1-3,}}\lbeam13\go}\invi\h4\visi\endchord)"},
                             // upper half up, lower half down, whatever the pitch
                             TranslationCase{R"(8 9 2 \two<h/c>)",
                                 R"(\two{{\nullskips\h4\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v%
2}}\\{\emptyspace\nhw\nullnote{\v4}}\\{\emptyspace\nhw\nullnote{\v6}}}{\\2\\%
4\\6}\def\beamlist{\\{1-3,}}\ubeam13\go}\invi\h4\visi}{{\nullskips\h{-2}%
\nullbox{}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v{-4}%
}}\\{\emptyspace\nhw\nullnote{\v{-2}}}\\{\emptyspace\nhw\nullnote{\v0}}}{\\%
{-4}\\{-2}\\0}\def\beamlist{\\{1-3,}}\lbeam13\go}\invi\h4\visi})"},
                             // the chord's entry lost on a full stack: the pitch decides
                             TranslationCase{R"(8 9 2 <<<<<<\lchord<<h>>>>>>>)",
                                             R"(\wo{\wo{\wo{\wo{\wo{\wo{\lchord{\nullskips\h4\nullbox{%
}}\kern-\nhw\invi\nullbox{\group{\\{\nullnote{\v2%
}}\\{\emptyspace\nhw\nullnote{\v4}}\\{\emptyspace\nhw\nullnote{\v6}}}{\\2\\4%
\\6}\def\beamlist{\\{1-3,}}\lbeam13\go}\invi\h4\visi}}}}}})",
                                             {"!Die einfache Umgebung (i.e. don't expand...) ist hier nicht sinnvoll!",
                                              "!! FATALER FEHLER: Zu tief geschachtelt. !! (Weiter\x81"
                                              "bersetzung kaum sinnvoll.)"},
                                             -1,
                                             true}));

INSTANTIATE_TEST_SUITE_P(
    InLists, ListsTremolo,
    ::testing::Values(
        // two half notes with the unit eighth are joined by one beam; the
        // note value is a half again after the list
        TranslationCase{R"(8 9 2 \ubeam<c d> q e)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\ubeam12\go%
\h0)"},
        TranslationCase{R"(6 9 1 \ubeam<c d>)",
                        R"(\group{\\{\g{-2}}\\{\g{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}\\{1-2,}}%
\ubeam12\go)"},
        // the space is that of the half note
        TranslationCase{R"(8 0 9 2 \ubeam<c d>)",
                        R"(\universal\varscore{\notEskip}\group{\\{\h{-2}}\\{\invi\a4}\\{\a4}\\{\a4%
\visi}\\{\h{-1}}\\{\invi\a4}\\{\a4}\\{\a4\visi}}{\\{-2}\\4\\4\\4\\{-1}\\4\\4%
\\4}\def\beamlist{\\{1-5,}}\ubeam15\go)"},
        // a tremolo note in a chord leaves the half value for what follows
        TranslationCase{R"(8 9 2 \group<\lchord<c> d>\go q e)",
                        R"(\group{\\{\lchord\h{-2}\endchord}\\{\h{-1}}}{\\{-2}\\{-1}}\go\h0)"},
        TranslationCase{R"(8 9 4 \group<c>\go)", R"(\group{\\{}}{\\{-2}}\go)", {kTremoloInList}}));

// ---------------------------------------------------------------------------
// Closing a list: the computed beam list, the beams and "\go".

const std::string kTooManySegments = "!Zu viele Balken (hintereinander) in einer \\group- bzw. \\beam- Umgebung!";

class ListsClosing : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(ListsClosing, WritesBeamListAndBeams) { CheckTranslation(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    BeamLists, ListsClosing,
    ::testing::Values(
        TranslationCase{R"(8\ubeam<c d e f>)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\a0}\\{\a1}}{\\{-2}\\{-1}\\0\\1}\def\beamlist{%
\\{1-4,}}\ubeam14\go)"},
        TranslationCase{R"(\ubeam<8c 6d e 8f>)",
                        R"(\group{\\{\a{-2}}\\{\s{-1}}\\{\s0}\\{\a1}}{\\{-2}\\{-1}\\0\\1}\def\beamlist{%
\\{1-4,}\\{2-3,}}\ubeam14\go)"},
        // a stub on a later note points left, on the first note right
        TranslationCase{R"(\ubeam<8.c 6d>)",
                        R"(\group{\\{\a{-2}\.1}\\{\s{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}\\{-2,}}%
\ubeam12\go)"},
        TranslationCase{R"(\ubeam<8c 6d 8e>)",
                        R"(\group{\\{\a{-2}}\\{\s{-1}}\\{\a0}}{\\{-2}\\{-1}\\0}\def\beamlist{\\{1-3,}%
\\{-2,}}\ubeam13\go)"},
        TranslationCase{R"(\invershalfbeams\ubeam<8c 6d 8e>)",
                        R"(\group{\\{\a{-2}}\\{\s{-1}}\\{\a0}}{\\{-2}\\{-1}\\0}\def\beamlist{\\{1-3,}%
\\{2-,}}\ubeam13\go)"},
        TranslationCase{R"(\invershalfbeams\normalhalfbeams\ubeam<8c 6d 8e>)",
                        R"(\group{\\{\a{-2}}\\{\s{-1}}\\{\a0}}{\\{-2}\\{-1}\\0}\def\beamlist{\\{1-3,}%
\\{-2,}}\ubeam13\go)"},
        TranslationCase{R"(\ubeam<6c 8.d>)",
                        R"(\group{\\{\s{-2}}\\{\a{-1}\.1}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}\\{1-,}}%
\ubeam12\go)"},
        TranslationCase{R"(\invershalfbeams\ubeam<6c 8.d>)",
                        R"(\group{\\{\s{-2}}\\{\a{-1}\.1}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}\\{1-,}}%
\ubeam12\go)"},
        // under \invershalfbeams only a stub on the last note is turned
        TranslationCase{R"(\ubeam<6c 8d 6e 8f>)",
                        R"(\group{\\{\s{-2}}\\{\a{-1}}\\{\s0}\\{\a1}}{\\{-2}\\{-1}\\0\\1}\def\beamlist{%
\\{1-4,}\\{1-,-3,}}\ubeam14\go)"},
        TranslationCase{R"(\invershalfbeams\ubeam<6c 8d 6e 8f>)",
                        R"(\group{\\{\s{-2}}\\{\a{-1}}\\{\s0}\\{\a1}}{\\{-2}\\{-1}\\0\\1}\def\beamlist{%
\\{1-4,}\\{1-,3-,}}\ubeam14\go)"},
        TranslationCase{R"(\invershalfbeams\ubeam<8.c 6d>)",
                        R"(\group{\\{\a{-2}\.1}\\{\s{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}\\{-2,}}%
\ubeam12\go)"},
        // a bar sign breaks the beams and counts as a position
        TranslationCase{R"(\ubeam<8c d * e f>)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\|}\\{\a0}\\{\a1}}{\\{-2}\\{-1}\\8\\0\\1}%
\def\beamlist{\\{1-2,4-5,}}\ubeam15\go)"},
        // touching ranges give two segments
        TranslationCase{R"(\group<8c d e f>\gubeam<1-2>\gubeam<3-4>\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\a0}\\{\a1}}{\\{-2}\\{-1}\\0\\1}\def\beamlist{%
\\{1-2,3-4,}}\ubeam12\ubeam34\go)"},
        // filler notes shift the head numbers
        TranslationCase{R"(6 0 8\ubeam<c d>)",
                        R"(\universal\varscore{\noTEskip}\group{\\{\a{-2}}\\{\invi\s4\visi}\\{\a{-1}}%
\\{\invi\s4\visi}}{\\{-2}\\4\\{-1}\\4}\def\beamlist{\\{1-3,}}\ubeam13\go)"},
        // a chord is one position, recorded with its last pitch
        TranslationCase{R"(\ubeam<8c\lchord<eg>d>)",
                        R"(\group{\\{\a{-2}}\\{\lchord\a0\a2\endchord}\\{\a{-1}}}{\\{-2}\\2\\{-1}}%
\def\beamlist{\\{1-3,}}\ubeam13\go)"},
        // a ninth segment on one level reuses the eighth: it gets the new
        // first head and keeps its last head
        TranslationCase{R"(\ubeam<8cc*cc*cc*cc*cc*cc*cc*cc*c>)",
                        R"(\group{\\{\a{-2}}\\{\a{-2}}\\{\|}\\{\a{-2}}\\{\a{-2}}\\{\|}\\{\a{-2}}\\{\a%
{-2}}\\{\|}\\{\a{-2}}\\{\a{-2}}\\{\|}\\{\a{-2}}\\{\a{-2}}\\{\|}\\{\a{-2}}\\{%
\a{-2}}\\{\|}\\{\a{-2}}\\{\a{-2}}\\{\|}\\{\a{-2}}\\{\a{-2}}\\{\|}\\{\a{-2}}%
}{\\{-2}\\{-2}\\8\\{-2}\\{-2}\\8\\{-2}\\{-2}\\8\\{-2}\\{-2}\\8\\{-2}\\{-2}\\%
8\\{-2}\\{-2}\\8\\{-2}\\{-2}\\8\\{-2}\\{-2}\\8\\{-2}}\def\beamlist{\\{1-2,4-%
5,7-8,10-11,13-14,16-17,19-20,25-23,}}\ubeam1{25}\go)",
                        {kTooManySegments}}));

INSTANTIATE_TEST_SUITE_P(
    BeamsSlursAndGo, ListsClosing,
    ::testing::Values(
        TranslationCase{R"(\group<c d>\go)", R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)"},
        TranslationCase{R"(4\ubeam<c d>)", R"(\group{\\{\v{-2}}\\{\v{-1}}}{\\{-2}\\{-1}}\def\beamlist{}\ubeam12\go)"},
        TranslationCase{R"(4]<c d>)", R"(\group{\\{\v{-2}}\\{\v{-1}}}{\\{-2}\\{-1}}\def\beamlist{}\lbeam12\go)"},
        TranslationCase{R"(\uslur<c d e>)", R"(\group{\\{\h{-2}}\\{\h{-1}}\\{\h0}}{\\{-2}\\{-1}\\0}\uslur13\go)"},
        TranslationCase{R"()<c d e>)", R"(\group{\\{\h{-2}}\\{\h{-1}}\\{\h0}}{\\{-2}\\{-1}\\0}\lslur13\go)"},
        // an explicit beam list replaces the computed one
        TranslationCase{R"(\group<8c d>\beamlist<1-2>\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\go)"},
        TranslationCase{R"(\group<8c d>\beamlist<2-2>\gubeam\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{2-2,}}\ubeam12\go)"},
        TranslationCase{R"(\group<8c d>\gubeam})",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\ubeam12\go)"},
        // a reversed range beams nothing but is still written
        TranslationCase{R"(\group<8c d e>\gubeam<3-1>\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\a0}}{\\{-2}\\{-1}\\0}\def\beamlist{}\ubeam31%
\go)"},
        TranslationCase{R"(c})", R"(\h{-2}\go)", {"!\\go ohne \\group!"}},
        // empty lists write no beam, slur or beam list
        TranslationCase{R"(\ubeam<>)", R"(\group{}{}\go)"},
        TranslationCase{R"(\uslur<>)", R"(\group{}{}\go)"},
        TranslationCase{R"(\group<>\gubeam\go)",
                        R"(\group{}{}\go)",
                        {"!So viele Noten sind in dieser group gar nicht drin! (1 eingesetzt)",
                         "!So viele Noten sind in dieser group gar nicht drin! (1 eingesetzt)"}}));

// ---------------------------------------------------------------------------
// Defining lists: groups, group slurs and beams, explicit beam lists.

const std::string kBeyondGroup = "!So viele Noten sind in dieser group gar nicht drin! (1 eingesetzt)";
const std::string kWithoutGroup = "!Was soll das, ohne group davor?";

class ListsDefinition : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(ListsDefinition, BuildsGroups) { CheckTranslation(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Groups, ListsDefinition,
    ::testing::Values(
        // a list inside a list is refused; its notes belong to the outer one
        TranslationCase{R"(\group<c\ubeam<d>e>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}\\{\h0}}{\\{-2}\\{-1}\\0}\go)",
                        {"!Listendefinition (group, slur oder beam) bereits im Gange!!"}},
        TranslationCase{R"(\group<8c d e>\gubeam\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\a0}}{\\{-2}\\{-1}\\0}\def\beamlist{\\{1-3,}}%
\ubeam13\go)"},
        TranslationCase{R"(\group<8c d>\glbeam\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\lbeam12\go)"},
        TranslationCase{R"(\group<8c d>[\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\ubeam12\go)"},
        TranslationCase{R"(\group<c d e f>\guslur<2-4>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}\\{\h0}\\{\h1}}{\\{-2}\\{-1}\\0\\1}\uslur24\go)"},
        // a filler after the first note: head numbers, not positions
        TranslationCase{R"(8 0 \group<4c 8d e f>\guslur<2-4>\go)",
                        R"(\universal\varscore{\notEskip}\group{\\{\v{-2}}\\{\invi\a4\visi}\\{\a{-1}}%
\\{\a0}\\{\a1}}{\\{-2}\\4\\{-1}\\0\\1}\uslur35\go)"},
        TranslationCase{R"(\group<c d>)\go)", R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\lslur12\go)"},
        // "(" is a group slur while the group is pending, a slur box after \go
        TranslationCase{R"(\group<c d>(<1 2>\go(<e f>)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\uslur12\go\group{\\{\h0}\\{\h1}}{%
\\0\\1}\uslur12\go)"},
        // a new list computes its beam list again
        TranslationCase{R"(\group<8c d>\beamlist<1-2>\go\ubeam<8e f>)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\go\group{%
\\{\a0}\\{\a1}}{\\0\\1}\def\beamlist{\\{1-2,}}\ubeam12\go)"},
        TranslationCase{R"(\group<c d>\guslur<0-2>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\uslur12\go)",
                        {kBeyondGroup}},
        TranslationCase{R"(\group<c d>\guslur<1-5>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\uslur11\go)",
                        {kBeyondGroup}},
        TranslationCase{R"(\group<8c d e f>\gubeam<1-2>\glbeam<3-4>\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\a0}\\{\a1}}{\\{-2}\\{-1}\\0\\1}\def\beamlist{%
\\{1-2,3-4,}}\ubeam12\ubeam34\go)",
                        {"!MTeX erlaubt nur eine Richtung f\x81r Balken in einer group! (Richtung ign't)"}},
        // a ninth beam replaces the eighth
        TranslationCase{"\\group<8c d>\\gubeam<1-1>\\gubeam<1-1>\\gubeam<1-1>\\gubeam<1-1>\n"
                        "\\gubeam<1-1>\\gubeam<1-1>\\gubeam<1-1>\\gubeam<1-1>\\gubeam<1-2>\\go",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-,1-,1-,1-,1-,1-%
,1-,1-2,}}\ubeam11\ubeam11\ubeam11\ubeam11\ubeam11\ubeam11\ubeam11\ubeam12%
\go)",
                        {"!Zu viele beams in group !!"}},
        TranslationCase{R"(\group<c d\guslur>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}\uslur12}{\\{-2}\\{-1}}\go)",
                        {"!\\g?slur nicht definieren, solange die Liste noch nicht (mit '>') beendet ist!"}},
        TranslationCase{R"(\group<8c d\gubeam>\go)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}\ubeam12\go)",
                        {"!\\g?beam nicht definieren, solange die Liste noch nicht (mit '>') beendet ist!"}},
        TranslationCase{R"(\group<c d>\go\guslur<1-2>)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\go\uslur12)",
                        {kWithoutGroup}},
        TranslationCase{R"(\group<8c d>\go\gubeam)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}}{\\{-2}\\{-1}}\go)", {kWithoutGroup}},
        TranslationCase{R"(\group<c>\lchord<e\go>\go)",
                        R"(\group{\\{\h{-2}}}{\\{-2}}\lchord\h0\endchord\go)",
                        {"!: \\go im Akkord, dat is' Schrott in Hochpotenz! (ign't)"}},
        TranslationCase{R"(c\go d)", R"(\h{-2}\h{-1})", {"!Was soll \\go ohne group bewirken ??"}}));

// A list whose last element holds no note: the element is closed before the
// pitch list, and the next list starts its first element afresh.
INSTANTIATE_TEST_SUITE_P(
    ElementWithoutNoteAtEnd, ListsDefinition,
    ::testing::Values(
        TranslationCase{R"({<c k>})", R"(\group{\\{\h{-2}}\\{\klein}}{\\{-2}}\go)"},
        TranslationCase{R"({<c i>})", R"(\group{\\{\h{-2}}\\{\caesura}}{\\{-2}}\go)"},
        TranslationCase{R"({<c o>})", R"(\group{\\{\h{-2}}\\{\normal}}{\\{-2}}\go)"},
        TranslationCase{R"({<c \bass>})", R"(\group{\\{\h{-2}}\\{\bass}}{\\{-2}}\go)"},
        TranslationCase{R"({<c \G>})", R"(\group{\\{\h{-2}}\\{\G}}{\\{-2}}\go)"},
        TranslationCase{R"({<c \meter<3/4>>})", R"(\group{\\{\h{-2}}\\{\meter3/4}}{\\{-2}}\go)"},
        TranslationCase{R"({<c ;<x>>})", R"(\group{\\{\h{-2}}\\{\emptyspace{x}}}{\\{-2}}\go)"},
        TranslationCase{R"({<c "\relax">})", "\\group{\\\\{\\h{-2}}\\\\{%\n\\relax%\n}}{\\\\{-2}}\\go"},
        TranslationCase{R"({<c \stac<>>})", R"(\group{\\{\h{-2}}\\{\stac}}{\\{-2}}\go)"},
        // a beam box closes its list at the same ">"
        TranslationCase{R"([<8 c d k>)",
                        R"(\group{\\{\a{-2}}\\{\a{-1}}\\{\klein}}{\\{-2}\\{-1}}\def\beamlist{\\{1-2,}}%
\ubeam12\go)"},
        // the first note of the next list opens its own element
        TranslationCase{R"({<c k>}{<d>})", R"(\group{\\{\h{-2}}\\{\klein}}{\\{-2}}\go\group{\\{\h{-1}}}{\\{-1}}\go)"}));

// A chord without a note is still a list element of its own, closed at its
// ">": the next note opens a new element, and the list adds no "}" of its own.
// The chord counts as a position with the last pitch written before it.
INSTANTIATE_TEST_SUITE_P(
    EmptyChordInList, ListsDefinition,
    ::testing::Values(
        TranslationCase{R"({<$<> c>})", R"(\group{\\{\lchord\endchord}\\{\h{-2}}}{\\0\\{-2}}\go)"},
        TranslationCase{R"({<c $<> d>})",
                        R"(\group{\\{\h{-2}}\\{\lchord\endchord}\\{\h{-1}}}{\\{-2}\\{-2}\\{-1}}\go)"},
        TranslationCase{R"({<$<>>})", R"(\group{\\{\lchord\endchord}}{\\0}\go)"},
        // the element was opened before the chord
        TranslationCase{R"({<k &<> c>})", R"(\group{\\{\klein\rchord\endchord}\\{\h{-2}}}{\\0\\{-2}}\go)"},
        TranslationCase{R"({<^<> \lchord<>>})", R"(\group{\\{\^n{}{\lchord\endchord}}}{\\0}\go)"},
        TranslationCase{R"([<8 $<> c>)",
                        R"(\group{\\{\lchord\endchord}\\{\a{-2}}}{\\0\\{-2}}\def\beamlist{\\{1-2,}}%
\ubeam12\go)"}));

INSTANTIATE_TEST_SUITE_P(
    ExplicitBeamLists, ListsDefinition,
    ::testing::Values(
        TranslationCase{R"(\group<c>\beamlist<1-3.5/2-3>\go)",
                        R"(\group{\\{\h{-2}}}{\\{-2}}\def\beamlist{\\{1-3,5,}\\{2-3,}}\go)"},
        // a "/" opening a level is skipped, a separator before ">" dropped
        TranslationCase{R"(\group<c>\beamlist</1-2.>\go)", R"(\group{\\{\h{-2}}}{\\{-2}}\def\beamlist{\\{1-2,}}\go)"},
        TranslationCase{R"(\group<c>m<1+3,,/>\go)", R"(\group{\\{\h{-2}}}{\\{-2}}\def\beamlist{\\{1-3,,}\\{,}}\go)"},
        TranslationCase{R"(\group<c>\beamlist<>\go)", R"(\group{\\{\h{-2}}}{\\{-2}}\def\beamlist{\\{,}}\go)"},
        TranslationCase{R"(\group<c>\beamlist<1x-2>\go)",
                        R"(\group{\\{\h{-2}}}{\\{-2}}\def\beamlist{\\{1-2,}}\go)",
                        {"!Unerlaubtes Zeichen in \\beamlist. (ign't; \\beamlist mit '>' beenden.)"}},
        TranslationCase{R"(\beamlist<1-2>)",
                        R"(\def\beamlist{\\{1-2,}})",
                        {"!\\beamlist-Befehl mu\xE1 zwischen \\group und \\go stehen!"}}));

}  // namespace
}  // namespace korvelt
