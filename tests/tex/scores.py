"""Random scores that use the whole notation, for the TeX test.

Most of what is made here translates without a message; the rest draws
messages on purpose or by chance, and the TeX test skips it. A few kinds
of source that the translator has been seen to turn into faulty TeX are
made on purpose every so often (see FAULTY_LIST_ENDS, FAULTY_ENDINGS,
UNFINISHED_SONG_ENDS and the places where Score.faults is read). Kinds the
translator still gets wrong in a way only the stub's strict checks see
are made only when asked for (Score.gaps).
"""
import random

# Units of a note value in 128th notes, by its digit.
UNITS = {"1": 128, "2": 64, "4": 32, "8": 16, "6": 8, "3": 4, "5": 2, "7": 1}

ACCENT_COMMANDS = ["\\stac", "\\stacca", "\\tr", "\\trbrack", "\\tenuto", "\\plus"]
CLEFS = ["\\bass", "\\bariton", "\\tenor", "\\alto", "\\mezzosopran", "\\sopran", "\\vio"]
KEYS = ["\\C", "\\G", "\\D", "\\A", "\\E", "\\H", "\\Fis", "\\Cis", "\\F", "\\B", "\\Es",
        "\\As", "\\Des", "\\Ges", "\\Ces"]
METERS = ["\\meter<3/4>", "\\meter<6 8>", "\\meter<12/8>", "\\meter<2/2>", "\\c", "\\ab", "\\drei"]
PATTERNS = ["\\oldskips", "\\hsmall", "\\small", "\\universal", "\\wide", "\\loose"]
BREAKS = ["j", "u", "z", "\xe1", "\\possbreak", "\\fullbreak", "\\linebreak", "\\newpage"]
QUOTED = ['"\\relax"', '"\\kern1pt"', '""', '"{\\bf x}"', '"\\hskip 2pt plus 1pt"']
TEXT = ["Die erste Zeile des Liedes:", "\\medskip", "Dann noch einmal, etwas lauter.",
        "{\\bf Kanon} f\x81r drei Stimmen", "\\noindent Strophe 2", "% ein Kommentar",
        "Text mit einem ! in der Mitte.", "", "\\centerline{Menuett}", "$x^2$ und 50\\%"]

# The last element of a list that is not a note: the translator leaves the
# element's brace open.
FAULTY_LIST_ENDS = ["k", "i", "o", "\\bass", "\\G", "\\meter<3/4>", ";<2pt>", '"\\relax"',
                    "\\stac<>"]
# Endings of a source that leave the last song open in the translation.
FAULTY_ENDINGS = ["!!\n4 c d!", "!!\n4 c d\n!", "text !!", "!!\n\n"]
# Last signs of a song that leave something open: a prefix that waits for
# a note (unreported when the song's closing marks end the source), and an
# accent that ends inside a list and owes its \noaccent to a next note.
UNFINISHED_SONG_ENDS = ["^<p>", "_l<ff>", "v", "\\nullnote", "\xae", "\\decresc",
                        "[<c \\stac<d>>"]


class Score:
    def __init__(self, rng, faults=True, gaps=False):
        self.rng = rng
        # Also make the kinds of source known to give faulty TeX.
        self.faults = faults
        # Also make the kinds whose translation is known to be wrong in sense
        # (a tremolo note while a group waits for its \go).
        self.gaps = gaps
        self.unit = None        # score unit in 128ths, once fixed with 0
        self.noscore = False

    def chance(self, p):
        return self.rng.random() < p

    def pick(self, items):
        return self.rng.choice(items)

    # --- single signs -------------------------------------------------

    def letter(self):
        c = self.pick("cdefgah")
        return c.upper() if self.chance(0.1) else c

    def note(self, signs=True):
        prefix = ""
        if signs and self.chance(0.25):
            prefix += self.pick(["x", "b", "n", "xx", "bb", "y", "nx", "yb", "ny"])
        if self.chance(0.3):
            prefix += self.pick(["'", "+", "++", ",", "-", "--", "''", "+'"])
        return prefix + self.letter()

    def rest(self):
        return self.pick(["r", "p", "R"])

    def value(self, longest=128, shortest=1):
        digits = [d for d, u in UNITS.items() if shortest <= u <= longest]
        v = self.pick(digits)
        if UNITS[v] >= 4 and self.chance(0.2):
            v += self.pick([".", "..", "\xf8"])
        return v

    def bar(self):
        return self.pick(["*", "*", "**", "=", ":", "::", ":::"])

    def shortest_in_list(self):
        # Keeps the filler notes of a list well below its 64 heads.
        return 1 if self.unit is None else self.unit

    def longest_in_list(self):
        return 128 if self.unit is None else self.unit * 4

    # --- lists --------------------------------------------------------

    def list_body(self, count):
        """count elements of a list, and the number of beam positions in them."""
        out, positions = [], 0
        for i in range(count):
            r = self.rng.random()
            if r < 0.15:
                out.append(self.value(self.longest_in_list(), self.shortest_in_list()))
            if r < 0.45:
                out.append(self.note())
            elif r < 0.52:
                out.append(self.rest())
            elif r < 0.57 and 0 < i < count - 1:
                out.append(self.bar())
            elif r < 0.64:
                out.append(self.chord())
            elif r < 0.70:
                out += [self.fixed_accent(), self.note()]
            elif r < 0.74:
                out += [self.pick(["k", "o", "\\klein", "\\normal", "i", ";<1pt>",
                                   self.pick(QUOTED), "\\strich"]), self.note()]
            elif r < 0.78:
                out += [self.pick(["v", "s", "\\nullnote", "\xe6", "\xaf", "\xae", "\\cresc"]),
                        self.note()]
            elif r < 0.82:
                out += [self.pick(ACCENT_COMMANDS) + "<", self.note(), self.note(), ">",
                        self.note()]
                positions += 2
            elif r < 0.85:
                out += ["8", "9", self.pick(["2", "1"]), self.note(), "q"]
            elif r < 0.88 and self.unit is not None and not self.noscore:
                out += [self.pick(["\xfd", "\xfc"]), self.note()]
            elif 0.88 <= r < 0.881 and self.faults:
                out.append(self.pick(["t1", "t2", "t3", "t4"]))
                positions -= 1
            elif 0.881 <= r < 0.883 and self.faults:
                inner = [self.note() for _ in range(self.rng.randint(1, 2))]
                out += [self.pick(["l+1<", "\\liftbox-2<"])] + inner + [">"]
                positions += len(inner) - 1
            elif 0.883 <= r < 0.884 and self.faults:
                out.append(self.pick(["$<>", "\\lchord<>"]))
            else:
                out.append(self.note())
            positions += 1
        return out, positions

    def faulty_list_end(self):
        return [self.pick(FAULTY_LIST_ENDS)]

    def list_env(self, faulty):
        body, _ = self.list_body(self.rng.randint(1, 5))
        if faulty:
            body += self.faulty_list_end()
        opener = self.pick(["[<", "]<", "(<", ")<", "\\ubeam<", "\\lbeam<", "\\uslur<",
                            "\\lslur<"])
        return [opener] + body + [">"]

    def group(self, faulty):
        body, positions = self.list_body(self.rng.randint(1, 5))
        if faulty:
            body += self.faulty_list_end()
        out = [self.pick(["{<", "\\group<"])] + body + [">"]
        beam = self.pick(["[", "]", "\\gubeam", "\\glbeam"])
        for _ in range(self.rng.randint(0, 3)):
            what = self.pick(["(", ")", "\\guslur", "\\glslur", beam])
            if positions > 0 and self.chance(0.5):
                a = self.rng.randint(1, positions)
                b = self.rng.randint(a, positions)
                what += "<%d-%d>" % (a, b)
            out.append(what)
        if positions > 0 and self.chance(0.2):
            levels = ["%d-%d" % (1, positions)]
            if self.chance(0.5):
                levels.append("1" if positions == 1 else "1-2")
            out.append("m<" + "/".join(levels) + ">")
        # Music between the group and its \go; a tremolo note there writes a
        # group of its own while the list waits, whose pitches the waiting
        # group's beams and slurs then count in.
        if self.chance(0.04):
            out.append(self.note())
        if self.gaps and self.chance(0.01):
            out += ["8", "9", "2", self.note(), "q"]
        # A group that never gets its \go.
        if not (self.faults and self.chance(0.02)):
            out.append(self.pick(["}", "\\go"]))
        return out

    # --- environments and prefixes ------------------------------------

    def chord(self):
        inner = " ".join(self.note() for _ in range(self.rng.randint(1, 4)))
        if self.chance(0.2):
            inner = self.value(128, 8) + " " + inner
        return self.pick(["$<", "&<", "\\lchord<", "\\rchord<"]) + inner + ">"

    def fixed_accent(self):
        first = self.pick(["^", "_", "^l", "^c", "^r", "^v", "^n", "^a", "_l"])
        text = self.pick(["ff", "p", "sf", "3", "ten", "$\\cdot$"])
        accent = first + "<" + text + ">"
        if first[0] == "^" and self.chance(0.3):
            accent += "_<" + self.pick(["1", "2", "mf"]) + ">"
        return accent

    def notes(self, n):
        out = []
        for _ in range(n):
            if self.chance(0.2):
                out.append(self.value())
            out.append(self.note() if self.chance(0.85) else self.rest())
        return out

    def items(self, depth, count, base):
        out = []
        for _ in range(count):
            out += self.item(depth, base)
        return out

    def item(self, depth, base):
        """One piece of music; base: no environment is open around it."""
        r = self.rng.random()
        nest = depth < 2
        if r < 0.22:
            return self.notes(self.rng.randint(1, 4))
        if r < 0.28:
            return [self.bar()]
        if r < 0.31:
            return [self.pick(["t1", "t2", "t3", "t4"])]
        if r < 0.36:
            return [self.chord()]
        if r < 0.43:
            return self.list_env(self.faults and self.chance(0.02))
        if r < 0.48:
            return self.group(self.faults and self.chance(0.02))
        if r < 0.51 and nest:
            return [self.pick(ACCENT_COMMANDS) + "<"] + self.items(depth + 1, 2, False) + [">"]
        if r < 0.54:
            return [self.fixed_accent(), self.note()]
        if r < 0.57 and nest:
            opener = self.pick(["\xae<", "\xaf<", "\\cresc<", "\\decresc<"])
            return [opener] + self.items(depth + 1, 2, False) + [">"]
        if r < 0.59:
            return [self.pick(["\xae", "\xaf", "\\cresc", "\\decresc"]), self.note()]
        if r < 0.61 and nest:
            lift = self.pick(["+1", "-2", "0", "+9"])
            return [self.pick(["l", "\\liftbox"]) + lift + "<"] + self.items(depth + 1, 2, False) + [">"]
        if r < 0.63 and nest:
            return [self.pick(["@<", "\\nullbox<"])] + self.items(depth + 1, 1, False) + [">"]
        if r < 0.65:
            return [self.pick(["v", "\\nullnote", "\\scorenull", "s", "\xe6", "\x9c"]), self.note()]
        if r < 0.67 and nest:
            return ([self.pick(["|<", "\\two<"])] + self.notes(self.rng.randint(1, 3)) + ["/"]
                    + self.notes(self.rng.randint(1, 3)) + [">"])
        if r < 0.69 and nest:
            return ["<"] + self.items(depth + 1, 2, False) + [">"]
        if r < 0.70 and base:
            return [self.pick(["\\kasten", "\\rep", "\\netsak"])]
        if r < 0.72 and base:
            return [self.pick(BREAKS)]
        if r < 0.74:
            return [self.pick(["i", "\\caesura", "k", "o", "\\klein", "\\normal", "\\strich"])]
        if r < 0.75 and base:
            self.unit = None
            return [self.pick(["w", "\\width", "w<2pt+1pt>", "\\width<3pt+1.5>"])]
        if r < 0.76 and base:
            self.unit = None
            return [self.pick(PATTERNS)]
        if r < 0.78 and base:
            return [self.pick(METERS)]
        if r < 0.80 and base:
            return [self.pick(CLEFS)]
        if r < 0.82 and base:
            return [self.pick(KEYS)]
        if r < 0.83 and base:
            return [self.pick(["\\shiftfrom\\G0", "\\shiftfrom\\Es+1", "\\shiftfrom\\B-1",
                               "\\shiftfrom\\C0", "\\noshift"])]
        if r < 0.85 and base:
            return self.score_unit()
        if r < 0.87 and self.unit is not None and not self.noscore:
            return [self.pick(["\xfd", "\xfc"])]
        if r < 0.89 and self.unit is not None and base:
            return self.explicit_space()
        if r < 0.90:
            return ["?"]
        if r < 0.91:
            self.noscore = not self.noscore
            return ["\\noscore" if self.noscore else "\\onscore"]
        if r < 0.92:
            return [self.pick(["\\invershalfbeams", "\\normalhalfbeams"])]
        if r < 0.93:
            return [self.pick(["\\shr", "\\shl"]), self.note()]
        if r < 0.95:
            return [self.pick([";", ";<2pt>", ";<\\quad>"] if base else [";<2pt>"])]
        if r < 0.97:
            return [self.pick(QUOTED)]
        if r < 0.98:
            return ["%" + self.pick([" Kommentar", "", " <> !! \\bass"])]
        return [self.pick(["8", "6", "4"]), "9", self.pick(["2", "1", "4"]), self.note(), "q"]

    def score_unit(self):
        digit = self.pick(["8", "6", "4", "2"])
        if not (self.noscore and self.chance(0.5)):
            self.unit = UNITS[digit]
        return [digit, self.pick(["0", "00"])]

    def explicit_space(self):
        longer = [d for d, u in UNITS.items() if self.unit <= u and u % self.unit == 0]
        note_value = self.pick(longer)
        part = self.pick([d for d in longer if UNITS[d] <= UNITS[note_value]])
        return [note_value, self.pick(["#", "\xfb"]) + part, self.note(), self.pick(["?", ""])]

    # --- whole sources ------------------------------------------------

    def song(self):
        self.unit = None
        self.noscore = False
        tokens = []
        if self.chance(0.6):
            tokens += [self.pick(CLEFS), self.pick(KEYS), self.pick(METERS)]
        if self.chance(0.5):
            tokens += self.score_unit()
        tokens += self.items(0, self.rng.randint(3, 20), True)
        if self.faults and self.chance(0.03):
            tokens.append(self.pick(UNFINISHED_SONG_ENDS))
        return tokens

    def lines(self, tokens, width):
        lines, line = [], ""
        for token in tokens:
            if not token:
                continue
            if line and len(line) + 1 + len(token) > width:
                lines.append(line)
                line = ""
            line = (line + " " + token) if line else token
            if token.startswith("%"):
                lines.append(line)
                line = ""
        if line:
            lines.append(line)
        return lines

    def source(self):
        out = []
        songs = self.rng.randint(1, 3)
        for i in range(songs):
            out += [self.pick(TEXT) for _ in range(self.rng.randint(0, 2))]
            music = self.lines(self.song(), self.rng.choice([40, 70, 78]))
            if (self.chance(0.2) and out and "%" not in out[-1]
                    and len(out[-1]) + len(music[0]) < 78):
                out.append(out.pop() + " !!" + music[0])
                out += music[1:]
            else:
                out.append("!!")
                out += music
            if self.chance(0.15):
                out.append("!! " + self.pick(TEXT))
            else:
                out.append("!!")
        out += [self.pick(TEXT) for _ in range(self.rng.randint(0, 2))]
        text = "\n".join(out)
        if self.faults and self.chance(0.02):
            text += "\n" + self.pick(FAULTY_ENDINGS)
        elif self.chance(0.8):
            text += "\n"
        return text.encode("latin-1")


def generate(seed, count, faults=True, gaps=False):
    """count sources from the seed, as bytes of code page 437."""
    rng = random.Random(seed)
    return [Score(rng, faults, gaps).source() for _ in range(count)]
