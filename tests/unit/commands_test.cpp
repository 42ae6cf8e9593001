/*
 * Runs single commands through CheckTranslation and pins the exact translation and messages, one
 * parameterised suite per group of commands. Each TranslationCase gives a source and the expected
 * output. Where the source is faulty, the expected messages follow, taken from the constants
 * declared above the suite that uses them. Most groups try a command alone, in a chord, in a
 * \group list and beside the \varscore output that "8 0" gives, since each place can write, move
 * or refuse it. Note heights are the yardstick: c is \h{-2}, d \h{-1}, e \h0, a \h3 and h \h4.
 */
#include <gtest/gtest.h>

#include "expected_translation.h"
#include "test_support.h"

namespace korvelt {
namespace {

using translation_testing::CheckTranslation;
using translation_testing::TranslationCase;

// Expected when a command that takes an argument has no "<" after it; "\meter3/4>" still
// translates, and "^L<x>c" adds kAngleInText.
const std::string kNoEnvOpen =
    "!Argument tragender Befehl ohne folgende Umgebung !! ('<' expected !)\r\n"
    "(Wenn nur das '<' fehlt, \"proceed with fingers crossed\". (Das geht!))";
// Comes with kNoEnvOpen when a fixed accent's argument does not start at "<": in "^L<x>c" the text
// "L<x", up to the first ">", becomes the accent.
const std::string kAngleInText =
    "!Hier ist vermutlich ein Korvelt-Befehl, wird aber nicht \x81"
    "bersetzt!  Bedenke:         der Akzent-Befehl wird unver\x84ndert kopiert bis zum *ersten* '>'!";

// ---------------------------------------------------------------------------
// Fixed accents "^" and "_" in front of a note.

const std::string kAccentInChord =
    "!Fixed accent nie IN einer Akkordumgebung definieren! (wird nicht erscheinen)\r\n"
    " Hier mu\xE1 statt dessen der fixed-accent-Befehl direkt vor den Akkord-Befehl!";
// Given when a second fixed accent is not a "_" after a "^": both "^^" and "_^" warn, and both
// accents are still written.
const std::string kAccentOrder = "!'^' sollte immer *vor* '_' stehen. (Trotzdem weiter..)";
// The positioning letter of the second accent is dropped: "^<x>_l<y>c" writes "\_{y}".
const std::string kSecondPosition = "!Positionierungszeichen beim zweiten Akzentbefehl nicht m\x94glich! (ign't)";

// Each fixture only names a suite; its one test hands the row to CheckTranslation.
class CommandsAccentPrefix : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(CommandsAccentPrefix, WritesAccentMacrosAroundTheNextNote) { CheckTranslation(GetParam()); }

// A fixed accent writes its macro, a positioning letter, its braced text and the next note in
// braces. The letter goes out as typed, except that "a" gives none and a missing letter gives "n":
// "^<Sf>c" becomes "\^n{Sf}{\h{-2}}". A second accent joins the prefix without a letter and shares
// the note's braces.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandsAccentPrefix,
    ::testing::Values(
        TranslationCase{R"(^<Sf>c)", R"(\^n{Sf}{\h{-2}})"},
        TranslationCase{R"(^l<x>c)", R"(\^l{x}{\h{-2}})"},
        // c is a positioning letter here, not a note
        TranslationCase{R"(^c<x>c)", R"(\^c{x}{\h{-2}})"},
        TranslationCase{R"(^a<x>c)", R"(\^{x}{\h{-2}})"},
        TranslationCase{R"(_<y>c)", R"(\_n{y}{\h{-2}})"},
        // v, n and r are positioning letters here, not commands, naturals or rests
        TranslationCase{R"(^v<x>c _n<y>d _r<y>e)", R"(\^v{x}{\h{-2}}\_n{y}{\h{-1}}\_r{y}{\h0})"},
        TranslationCase{R"(^<x>_<y>c)", R"(\^n{x}\_{y}{\h{-2}})"},
        // a third accent starts a prefix of its own
        TranslationCase{R"(^<x>_<y>^<z>c)", R"(\^n{x}\_{y}{\^n{z}{\h{-2}}})"},
        TranslationCase{R"(^<x>^<y>c)", R"(\^n{x}\^{y}{\h{-2}})", {kAccentOrder}, 1},
        TranslationCase{R"(_<y>^<x>c)", R"(\_n{y}\^{x}{\h{-2}})", {kAccentOrder}, 1},
        TranslationCase{R"(^<x>_l<y>c)", R"(\^n{x}\_{y}{\h{-2}})", {kSecondPosition}},
        // upper case L and a blank are no positioning letters
        TranslationCase{R"(^L<x>c)", R"(\^n{L<x}{\h{-2}})", {kNoEnvOpen, kAngleInText}},
        TranslationCase{R"(^ <x>c)", R"(\^n{ <x}{\h{-2}})", {kNoEnvOpen, kAngleInText}},
        TranslationCase{R"(\lchord<^<x>c e>)", R"(\lchord\^n{x}{\h{-2}}\h0\endchord)", {kAccentInChord}},
        TranslationCase{R"(\ubeam<^<x>c d>)",
                        R"(\group{\\{\^n{x}{\h{-2}}}\\{\h{-1}}}{\\{-2}\\{-1}}\def\beamlist{}\ubeam12\go)"}));

// ---------------------------------------------------------------------------
// Clefs, keys and transposition. \liftbox0<> shows the transposition in
// force: it writes the lift ShiftSteps + 7 * ShiftOctaves.

const std::string kClefInChord = "!Schl\x81sselwechsel Im Akkord sinnlos! (ignoriert)";
const std::string kKeyInChord = "! (Ausgabe-) Tonartwechsel in Akkordumgebung sinnlos! (ignoriert)";
// Only a warning: in "\lchord<\shiftfrom\G0 c>" the transposition still applies, and c goes from
// -2 to -6 by the -4 steps of \shiftfrom\G0.
const std::string kShiftInChord = "!Soll der Wechsel der Eingabetonart wirklich mitten im Akkord passieren?";
const std::string kShiftWithoutKey = "!'\\shiftfrom' ohne folgenden (Tonart-) Befehl! (Tonart erwartet..)";
// The wrong command counts as C while the octave is still read: "\shiftfrom\bass+1" lifts 0 + 7 =
// 7, and under output key G "\shiftfrom\c+1" lifts 4 + 7 = 11.
const std::string kShiftWrongKey = "!Falscher Befehl hinter '\\shiftfrom'! (Tonart erwartet..!)";
// Without a signed digit the octave is 0: "\shiftfrom\Es c" shifts by the -2 steps from Es to C,
// so c goes from -2 to -4.
const std::string kNoSignedDigit = "!Hier sollte eine 0 oder ein Vorz. mit nachf. Ziffer stehen! (0 eingesetzt.)";

class CommandsClefKey : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(CommandsClefKey, SetsClefKeyAndTransposition) { CheckTranslation(GetParam()); }

// Each clef moves a typed c by its own amount: 10 under \bass, falling by 2 per clef to 0 under
// \sopran, and -2 under \vio, the same as with no clef. In a \group list the clef joins the next
// element, whose height part then reads 10.
INSTANTIATE_TEST_SUITE_P(
    Clefs, CommandsClefKey,
    ::testing::Values(
        TranslationCase{R"(\bass c)", R"(\bass\h{10})"},
        TranslationCase{R"(\bariton c)", R"(\bariton\h8)"},
        TranslationCase{R"(\tenor c)", R"(\tenor\h6)"},
        TranslationCase{R"(\alto c)", R"(\alto\h4)"},
        TranslationCase{R"(\mezzosopran c)", R"(\mezzosopran\h2)"},
        TranslationCase{R"(\sopran c)", R"(\sopran\h0)"},
        TranslationCase{R"(\bass\vio c)", R"(\bass\vio\h{-2})"},
        // the invisible-note prefix is used up by the clef
        TranslationCase{R"(s\alto c)", R"(\invi\alto\visi\h4)"},
        // "\invi" ends at column 76; "\alto" goes to the next line
        TranslationCase{R"(cccccccccc\bass c s\alto c)",
                        "\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\bass\\h{10}\\invi%\n"
                        "\\alto\\visi\\h4"},
        TranslationCase{R"(\lchord<c\bass e>)", R"(\lchord\h{-2}\h0\endchord)", {kClefInChord}},
        TranslationCase{R"(\group<c\bass c>\go)", R"(\group{\\{\h{-2}}\\{\bass\h{10}}}{\\{-2}\\{10}}\go)"}));

// With \shiftfrom\C0, \liftbox0 shows the steps from C to the output key: G 4, D 1, A 5, E 2, H 6,
// F 3, B 6. Sharps and flats do not count, so Fis and F both give 3. Under Cis or Ces, a natural
// typed in C comes out as that key's sign.
INSTANTIATE_TEST_SUITE_P(
    OutputKeys, CommandsClefKey,
    ::testing::Values(
        TranslationCase{R"(\C\shiftfrom\C0\liftbox0<>)", R"(\C\liftbox0{})"},
        TranslationCase{R"(\G\shiftfrom\C0\liftbox0<>)", R"(\G\liftbox4{})"},
        TranslationCase{R"(\D\shiftfrom\C0\liftbox0<>)", R"(\D\liftbox1{})"},
        TranslationCase{R"(\A\shiftfrom\C0\liftbox0<>)", R"(\A\liftbox5{})"},
        TranslationCase{R"(\E\shiftfrom\C0\liftbox0<>)", R"(\E\liftbox2{})"},
        TranslationCase{R"(\H\shiftfrom\C0\liftbox0<>)", R"(\H\liftbox6{})"},
        TranslationCase{R"(\Fis\shiftfrom\C0\liftbox0<>)", R"(\Fis\liftbox3{})"},
        TranslationCase{R"(\F\shiftfrom\C0\liftbox0<>)", R"(\F\liftbox3{})"},
        TranslationCase{R"(\B\shiftfrom\C0\liftbox0<>)", R"(\B\liftbox6{})"},
        TranslationCase{R"(\Es\shiftfrom\C0\liftbox0<>)", R"(\Es\liftbox2{})"},
        TranslationCase{R"(\As\shiftfrom\C0\liftbox0<>)", R"(\As\liftbox5{})"},
        TranslationCase{R"(\Des\shiftfrom\C0\liftbox0<>)", R"(\Des\liftbox1{})"},
        TranslationCase{R"(\Ges\shiftfrom\C0\liftbox0<>)", R"(\Ges\liftbox4{})"},
        // seven sharps and seven flats: a natural typed in C becomes a sign
        TranslationCase{R"(\Cis\shiftfrom\C0 nf)", R"(\Cis\x1\h1)"},
        TranslationCase{R"(\Ces\shiftfrom\C0 nh)", R"(\Ces\b4\h4)"},
        TranslationCase{R"(\group<c\Es d>\go)",
                        R"(\group{\\{\h{-2}}\\{\Es\h{-1}}}{\\{-2}\\{-1}}\go)"},
        // refused in a chord: the output key stays C
        TranslationCase{R"(\lchord<c\Es e>\shiftfrom\C0\liftbox0<>)",
                        R"(\lchord\h{-2}\h0\endchord\liftbox0{})",
                        {kKeyInChord}}));

// The lift is the output key's steps minus the input key's, plus 7 per octave: "\D\shiftfrom\Es-1"
// gives 1 - 2 - 7 = -8, and "\shiftfrom\G0 c" writes c at -2 - 4 = -6.
INSTANTIATE_TEST_SUITE_P(
    Transposition, CommandsClefKey,
    ::testing::Values(
        TranslationCase{R"(\shiftfrom\G0\liftbox0<>)", R"(\liftbox{-4}{})"},
        TranslationCase{R"(\shiftfrom\H0\liftbox0<>)", R"(\liftbox{-6}{})"},
        TranslationCase{R"(\shiftfrom\G0 c)", R"(\h{-6})"},
        TranslationCase{R"(\D\shiftfrom\Es-1\liftbox0<>)", R"(\D\liftbox{-8}{})"},
        // the steps are computed against the output key in force at \shiftfrom
        TranslationCase{R"(\shiftfrom\Es0\G\liftbox0<>)", R"(\G\liftbox{-2}{})"},
        // \noshift keeps the output key D
        TranslationCase{R"(\D\shiftfrom\Es-1\noshift\liftbox0<>\shiftfrom\C0\liftbox0<>)",
                        R"(\D\liftbox0{}\liftbox1{})"},
        // the blank: "\Es" becomes an output key change, "+1" an octave mark and a value
        TranslationCase{R"(\shiftfrom \Es+1\liftbox0<>)", R"(\Es\liftbox0{})", {kShiftWithoutKey}},
        // no signed digit: the letter is left for the scanner and transposed
        TranslationCase{R"(\shiftfrom\Es c)", R"(\h{-4})", {kNoSignedDigit}},
        TranslationCase{R"(\shiftfrom\bass+1\liftbox0<>)", R"(\liftbox7{})", {kShiftWrongKey}},
        // \c is common time, not the key of C; \Gis is no command at all
        TranslationCase{R"(\G\shiftfrom\c+1\liftbox0<>)", R"(\G\liftbox{11}{})", {kShiftWrongKey}},
        TranslationCase{R"(\G\shiftfrom\Gis+1\liftbox0<>)", R"(\G\liftbox{11}{})", {kShiftWrongKey}},
        TranslationCase{R"(\lchord<\shiftfrom\G0 c>)", R"(\lchord\h{-6}\endchord)", {kShiftInChord}, 1}));

// ---------------------------------------------------------------------------
// Note width, spacing patterns, meters, note size, breaks, caesura, stroke.

const std::string kWidthHere = "!Die Einstellung der Notenbreite wirkt hier voraussichtlich nicht sofort!";
// Given for a pattern change inside a chord or a \group list, where the command is still written.
const std::string kPatternHere = "!Der Wechsel des Ausschlu\xE1musters wirkt hier voraussichtlich nicht sofort!";
// A meter change in a chord is dropped; in a \group list it goes into the next element.
const std::string kMeterInChord = "!Taktwechsel in Akkordumgebung sinnlos! (ignoriert.)";
// Breaks are kept only outside every environment: inside an accent, \noscore or \group they are
// dropped, and a bare "<j>" writes an empty "\wo{}".
const std::string kBreakHere = "!Umbruchbefehle sind nur in der Basisumgebung erlaubt!";
// A caesura in a chord is dropped; in a \group list it goes into the next element.
const std::string kCaesuraInChord = "!Wie soll denn eine C\x84sur innerhalb eines Akkordes aussehen ?!";

class CommandsLayout : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(CommandsLayout, WritesLayoutCommands) { CheckTranslation(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    WidthAndPatterns, CommandsLayout,
    ::testing::Values(
        TranslationCase{R"(\width<3pt+1.5>)", R"(\width{3pt}{1.5})"},
        TranslationCase{R"(\width c)", R"(\width{1}{1}\h{-2})"},
        TranslationCase{R"(w<2 pt+x>)", R"(\width{2 pt}{x})"},
        TranslationCase{R"(\lchord<c\width e>)", R"(\lchord\h{-2}\width{1}{1}\h0\endchord)", {kWidthHere}},
        TranslationCase{R"(\group<c\width d>\go)",
                        R"(\group{\\{\h{-2}}\width{1}{1}\\{\h{-1}}}{\\{-2}\\{-1}}\go)", {kWidthHere}},
        // after \width the score unit is fixed without the pattern ...
        TranslationCase{R"(8\width 0 4c)", R"(\width{1}{1}\v{-2}\invi\a4\visi)"},
        // ... and \width and the pattern commands unfix it
        TranslationCase{R"(8 0 \width 4c)", R"(\universal\varscore{\notEskip}\width{1}{1}\v{-2})"},
        TranslationCase{R"(8 0 \small 4c)", R"(\universal\varscore{\notEskip}\small\v{-2})"},
        TranslationCase{R"(\wide 8 0)", R"(\wide\wide\varscore{\notEskip})"},
        TranslationCase{R"(\hsmall\loose\universal)", R"(\hsmall\loose\universal)"},
        TranslationCase{R"(\oldskips)", R"(\universal)"},
        TranslationCase{R"(\wide\width\oldskips)", R"(\wide\width{1}{1}\wide)"},
        TranslationCase{R"(\width\oldskips 8 0)", R"(\width{1}{1}\universal\universal\varscore{\notEskip})"},
        TranslationCase{R"(\lchord<c\small e>)", R"(\lchord\h{-2}\small\h0\endchord)", {kPatternHere}},
        TranslationCase{R"(\group<c\loose d>\go)",
                        R"(\group{\\{\h{-2}}\loose\\{\h{-1}}}{\\{-2}\\{-1}}\go)", {kPatternHere}}));

// Numbers of two or more digits are braced, and a blank stands for "/": "<12/8>" gives
// "\meter{12}/8" and "<6 8>" gives "\meter6/8". \c, \ab and \drei write a fixed symbol as the
// lower part, with an empty upper one.
INSTANTIATE_TEST_SUITE_P(
    Meters, CommandsLayout,
    ::testing::Values(
        TranslationCase{R"(\meter<3/4>)", R"(\meter3/4)"},
        TranslationCase{R"(\meter<12/8>)", R"(\meter{12}/8)"},
        TranslationCase{R"(\meter<6 8>)", R"(\meter6/8)"},
        TranslationCase{R"(\meter<200/8>)", R"(\meter{200}/8)"},
        TranslationCase{R"(\c)", R"(\meter{}/{\music\mC})"},
        TranslationCase{R"(\ab)", R"(\meter{}/{\music\allabreve})"},
        TranslationCase{R"(\drei)", R"(\meter{}/{\raise0.7\nhw\hbox{3}})"},
        TranslationCase{R"(\C\c)", R"(\C\meter{}/{\music\mC})"},
        TranslationCase{R"(\meter3/4>)", R"(\meter3/4)", {kNoEnvOpen}, -1, true},
        TranslationCase{R"(\lchord<c\c e>)", R"(\lchord\h{-2}\h0\endchord)", {kMeterInChord}},
        TranslationCase{R"(\group<c\meter<3/4>d>\go)", R"(\group{\\{\h{-2}}\\{\meter3/4\h{-1}}}{\\{-2}\\{-1}}\go)"}));

INSTANTIATE_TEST_SUITE_P(
    SizesBreaksAndStrokes, CommandsLayout,
    ::testing::Values(
        TranslationCase{R"(\klein c\normal d)", R"(\klein\h{-2}\normal\h{-1})"},
        TranslationCase{R"(k c o d)", R"(\klein\h{-2}\normal\h{-1})"},
        TranslationCase{R"(\group<c k d>\go)", R"(\group{\\{\h{-2}}\\{\klein\h{-1}}}{\\{-2}\\{-1}}\go)"},
        TranslationCase{R"(\lchord<c k e>)", R"(\lchord\h{-2}\klein\h0\endchord)"},
        TranslationCase{R"(\possbreak z)", R"(\+\+)"},
        TranslationCase{R"(\fullbreak u)", R"(\fullbreak\fullbreak)"},
        TranslationCase{R"(\linebreak j)", R"(\linebreak\linebreak)"},
        TranslationCase{"\\newpage \xE1", R"(\newpage\newpage)"},
        TranslationCase{R"(\stac<c\linebreak>)", R"(\stac\h{-2}\noaccent)", {kBreakHere}},
        TranslationCase{R"(<j>)", R"(\wo{})", {kBreakHere}},
        TranslationCase{R"(\noscore<z>)", "", {kBreakHere}},
        TranslationCase{R"(\group<c z d>\go)", R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)", {kBreakHere}},
        TranslationCase{R"(c i d)", R"(\h{-2}\caesura\h{-1})"},
        TranslationCase{R"(\lchord<c\caesura e>)", R"(\lchord\h{-2}\h0\endchord)", {kCaesuraInChord}},
        TranslationCase{R"(\group<c\caesura d>\go)", R"(\group{\\{\h{-2}}\\{\caesura\h{-1}}}{\\{-2}\\{-1}}\go)"},
        // the stroke stands at the height of the last note written
        TranslationCase{R"(\strich)", R"(\kern-2pt\raise1.5\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        TranslationCase{R"(++c\strich)", R"(\h5\kern-2pt\raise4.0\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        TranslationCase{R"(-a\strich)", R"(\h{-4}\kern-2pt\raise-0.5\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        TranslationCase{R"(-h\strich)", R"(\h{-3}\kern-2pt\raise0.0\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        TranslationCase{R"(r\strich)", R"(\ph\kern-2pt\raise3.5\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        TranslationCase{R"('''h\strich)", R"(\h{18}\kern-2pt\raise10.5\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        TranslationCase{R"(---c\strich)", R"(\h{-23}\kern-2pt\raise-10.0\nhh\hbox to0pt{\tenbf/\hss}\kern2.5pt)"},
        // the filler notes are the last notes written
        TranslationCase{R"(8 0 4c\strich)",
                        "\\universal\\varscore{\\notEskip}\\v{-2}\\invi\\a4\\visi\\kern-2pt\\raise3.5\\nhh%\n"
                        "\\hbox to0pt{\\tenbf/\\hss}\\kern2.5pt"},
        // five pieces: the line may break between them
        TranslationCase{R"(cccccccccc\strich)",
                        "\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\h{-2}\\kern-2pt%\n"
                        "\\raise0.5\\nhh\\hbox to0pt{\\tenbf/\\hss}\\kern2.5pt"},
        TranslationCase{R"(\group<c\strich d>\go)",
                        "\\group{\\\\{\\h{-2}}\\kern-2pt\\raise0.5\\nhh\\hbox to0pt{\\tenbf/\\hss}\\kern2.5pt\\\\{%\n"
                        "\\h{-1}}}{\\\\{-2}\\\\{-1}}\\go"}));

// ---------------------------------------------------------------------------
// Variable accents, crescendo, boxes, null notes, chords, \two, signs.

const std::string kNewAccent = "!Neue Akzentuierung, bevor alte beendet! (ab hier alte ign't.)";
// In a \group list \cresc takes only the next note: the "<" form is refused, and its other notes
// go on as plain elements.
const std::string kCrescInList = "!\\[de]cresc-Befehl innerhalb von Listen nur *ohne* Umg. erlaubt! (nur 1 Note)";
// In a chord the "<...>" form only warns; the wrapped note is still written.
const std::string kCrescInChord = "!Warum denn im Akkord ein [de-]crescendo-Befehl mit < > ??";
// Without an environment the lift is written with nothing wrapped, and the next note stands after
// it.
const std::string kLiftboxWithout = "!Hier sollte eine Umgebung folgen um all das, was geliftet werden soll!";
// A \nullbox in a \group list is dropped, and its note becomes a plain element.
const std::string kNullboxInList = "!Nullbox innerhalb von Listen nicht m\x94glich! (wird ignoriert)";
// A chord opened inside a chord is dropped; its notes join the open chord.
const std::string kChordOpen = "!Akkordumgebung bereits offen (Befehl wird ignoriert).";
// \two is refused in a chord and in a \group list; the voices' notes are kept in order.
const std::string kTwoHere = "!\\two ist in der aktuellen Umgebung nicht m\x94glich! (ignoriert)";
// Given for the "/" left over when \two was refused in a \group list.
const std::string kSlashHere = "!Zweistimmentrennzeichen \"/\" in falscher Umgebung! (Syntax: \\two<../..>).";

class CommandsAccentsBoxes : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(CommandsAccentsBoxes, WrapsNotesInEnvironments) { CheckTranslation(GetParam()); }

// A variable accent is written before its notes and closed by \noaccent after them. Around an
// invisible note it is closed and written again. In a \group list the accent opens in the first
// element, and its \noaccent leads the next one.
INSTANTIATE_TEST_SUITE_P(
    Accents, CommandsAccentsBoxes,
    ::testing::Values(
        TranslationCase{R"(\stac<ahc>)", R"(\stac\h3\h4\h{-2}\noaccent)"},
        TranslationCase{R"(\stacca<a>)", R"(\staccatissimo\h3\noaccent)"},
        TranslationCase{R"(\tr<c>\trbrack<c>)", R"(\tr\h{-2}\noaccent\trbrack\h{-2}\noaccent)"},
        TranslationCase{R"(\tenuto<c>\plus<c>)", R"(\tenuto\h{-2}\noaccent\plus\h{-2}\noaccent)"},
        // the accent is switched off for the invisible note and written again
        TranslationCase{R"(\stacca<s a c>)", R"(\staccatissimo\noaccent\invi\h3\visi\staccatissimo\h{-2}\noaccent)"},
        TranslationCase{R"(\stac<a\tenuto<h>c>>)",
                        R"(\stac\h3\noaccent\tenuto\h4\noaccent\h{-2}\noaccent)",
                        {kNewAccent},
                        -1,
                        true},
        TranslationCase{R"(\group<\stac<c>d>\go)", R"(\group{\\{\stac\h{-2}}\\{\noaccent\h{-1}}}{\\{-2}\\{-1}}\go)"},
        TranslationCase{R"(\group<\stac<c>\tenuto<d>>\go)",
                        R"(\group{\\{\stac\h{-2}}\\{\noaccent\tenuto\h{-1}}}{\\{-2}\\{-1}}\go)"}));

// Without "<", a crescendo wraps only the next note; with "<...>" it wraps all of them. The
// one-byte forms in the fourth case translate as \cresc and \decresc.
INSTANTIATE_TEST_SUITE_P(
    Crescendo, CommandsAccentsBoxes,
    ::testing::Values(
        TranslationCase{R"(\cresc a h)", R"(\cresc{\h3}\h4)"},
        TranslationCase{R"(\cresc<a h>)", R"(\cresc{\h3\h4})"},
        TranslationCase{R"(\decresc<a>)", R"(\decresc{\h3})"},
        TranslationCase{"\xAE a \xAF<a h>", R"(\cresc{\h3}\decresc{\h3\h4})"},
        TranslationCase{R"(\group<\cresc a h>\go)", R"(\group{\cresc{\\{\h3}}\\{\h4}}{\\3\\4}\go)"},
        TranslationCase{R"(\group<\cresc<a h>c>\go)",
                        R"(\group{\cresc{\\{\h3}}\\{\h4}\\{\h{-2}}}{\\3\\4\\{-2}}\go)",
                        {kCrescInList}},
        TranslationCase{R"(\lchord<\cresc<c>e>)", R"(\lchord\cresc{\h{-2}}\h0\endchord)", {kCrescInChord}, 1}));

// The lift keeps its sign and braces values below zero; l is its short form. The transposition is
// added: "\shiftfrom\C-9\liftbox-9" gives -9 - 63 = -72. "@" is the short form of \nullbox.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CommandsAccentsBoxes,
    ::testing::Values(
        TranslationCase{R"(\liftbox+2<a>)", R"(\liftbox2{\h3})"},
        TranslationCase{R"(\liftbox-3<a>)", R"(\liftbox{-3}{\h3})"},
        TranslationCase{R"(l+1<a>)", R"(\liftbox1{\h3})"},
        // the lift follows the transposition: 2 - 1 + 7
        TranslationCase{R"(\D\shiftfrom\Es+1\liftbox+2<a>)", R"(\D\liftbox8{\h2})"},
        TranslationCase{R"(\shiftfrom\C-9\liftbox-9<>)", R"(\liftbox{-72}{})"},
        TranslationCase{R"(\liftbox0 a)", R"(\liftbox0\h3)", {kLiftboxWithout}, 1},
        TranslationCase{R"(\group<\liftbox+1<c>d>\go)", R"(\group{\\{\liftbox1{\h{-2}}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)"},
        TranslationCase{R"(@<c>\nullbox<d>e)", R"(\nullbox{\h{-2}}\nullbox{\h{-1}}\h0)"},
        TranslationCase{R"(\group<\nullbox<c>d>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)", {kNullboxInList}}));

// \nullnote and its short form v wrap only the next note. \scorenull acts the same, but after
// \noscore it writes the note unwrapped, while \nullnote still wraps it.
INSTANTIATE_TEST_SUITE_P(
    NullNotes, CommandsAccentsBoxes,
    ::testing::Values(
        TranslationCase{R"(\nullnote c d)", R"(\nullnote{\h{-2}}\h{-1})"},
        TranslationCase{R"(v c d)", R"(\nullnote{\h{-2}}\h{-1})"},
        // the wrapped note gets no space, the next one does
        TranslationCase{R"(8 0 4\nullnote c d)",
                        R"(\universal\varscore{\notEskip}\nullnote{\v{-2}}\v{-1}\invi\a4\visi)"},
        TranslationCase{R"(8 0 4\scorenull c d)",
                        R"(\universal\varscore{\notEskip}\nullnote{\v{-2}}\v{-1}\invi\a4\visi)"},
        TranslationCase{R"(\noscore\scorenull c)", R"(\h{-2})"},
        TranslationCase{R"(\noscore\nullnote c)", R"(\nullnote{\h{-2}})"},
        TranslationCase{R"(\group<\nullnote c d>\go)",
                        R"(\group{\\{\nullnote{\h{-2}}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)"}));

// $ and & are the short forms of \lchord and \rchord. In a \group list a chord fills one element,
// and its height part is that of its last note, 0 for e. \two and its short form | split the
// voices at "/" into two braced arguments.
INSTANTIATE_TEST_SUITE_P(
    ChordsAndTwoVoices, CommandsAccentsBoxes,
    ::testing::Values(
        TranslationCase{R"(\lchord<ceg>)", R"(\lchord\h{-2}\h0\h2\endchord)"},
        TranslationCase{R"($<ceg>&<ceg>)", R"(\lchord\h{-2}\h0\h2\endchord\rchord\h{-2}\h0\h2\endchord)"},
        TranslationCase{R"(\lchord<c\rchord<e>g>)", R"(\lchord\h{-2}\h0\h2\endchord)", {kChordOpen}},
        TranslationCase{R"(\group<\lchord<ce>d>\go)",
                        R"(\group{\\{\lchord\h{-2}\h0\endchord}\\{\h{-1}}}{\\0\\{-1}}\go)"},
        // the chord is spaced once, at its end
        TranslationCase{R"(8 0 4\lchord<ce>)",
                        R"(\universal\varscore{\notEskip}\lchord\v{-2}\v0\endchord\invi\a4\visi)"},
        // space still owed is paid before the chord
        TranslationCase{R"(8 0 4 #8 c\lchord<eg>)",
                        "\\universal\\varscore{\\notEskip}\\v{-2}\\invi\\a4\\visi\\lchord\\v0\\v2\\endchord\\invi%\n"
                        "\\a4\\visi"},
        TranslationCase{R"(\two<ah/cd>)", R"(\two{\h3\h4}{\h{-2}\h{-1}})"},
        TranslationCase{R"(|<ah/cd>)", R"(\two{\h3\h4}{\h{-2}\h{-1}})"},
        TranslationCase{R"(\lchord<c\two<e>>)", R"(\lchord\h{-2}\h0\endchord)", {kTwoHere}},
        TranslationCase{R"(\group<\two<c/d>>\go)",
                        R"(\group{\\{\h{-2}}\\{\h{-1}}}{\\{-2}\\{-1}}\go)", {kTwoHere, kSlashHere}}));

// \kasten, \rep and \netsak write \1, \2 and \*; in a bare "<...>" they are wrapped in \wo{}, but
// not under \noscore. In a variable accent, after an open fixed accent prefix or in a \group list
// they are dropped, with a message naming the command.
INSTANTIATE_TEST_SUITE_P(
    Signs, CommandsAccentsBoxes,
    ::testing::Values(
        TranslationCase{R"(\kasten\rep\netsak)", R"(\1\2\*)"},
        TranslationCase{R"(<\rep>)", R"(\wo{\2})"},
        TranslationCase{R"(\noscore<\kasten>)", R"(\1)"},
        TranslationCase{R"(\stac<c\kasten>)",
                        R"(\stac\h{-2}\noaccent)",
                        {"!\\kasten nicht in dieser Umgebung (und nur ohne fixed accent) benutzen!"}},
        // a fixed accent leaves its prefix open until the note
        TranslationCase{R"(^<x>\netsak c)",
                        R"(\^n{x}{\h{-2}})",
                        {"!\\netsak nicht in dieser Umgebung (und nur ohne fixed accent) benutzen!"}},
        TranslationCase{R"(\group<c\rep>\go)",
                        R"(\group{\\{\h{-2}}}{\\{-2}}\go)",
                        {"!\\rep nicht in dieser Umgebung (und nur ohne fixed accent) benutzen!"}}));

}  // namespace
}  // namespace korvelt
