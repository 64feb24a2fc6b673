#!/usr/bin/env python3
"""Saved state round trip: random values and names saved in one run and loaded
in a fresh one give back the same stack text and the same names.

usage: tests/roundtrip.py BINARY [quick|kinds|big]

Every element type, form and attribute the translator can write is drawn,
nested a few levels, with strings holding quotes, backquotes, control
characters and the byte 3, and functions, numbers POLAR tags and empty values
of every shape and type; names are bound globally and in a context of their
own, among them names made with AT of any bytes (full stops, sigils, control
bytes), which no name written in a program could hold, and addresses of such
names on the stack, in vectors and in functions. For each state: run 1 builds
it, writes the stack with DUMPSTACK and saves it (SAVE), and REMEMBERs the
context's names too; run 2 LOADs the files, and what it writes again must be
the same text, with nothing on standard error. `quick` (the suite) draws a few small states and one of
10,000 values; `big` (make roundtrip: slow under the sanitizers) adds states of
100,000 values, a 1,000,000-element array and more.

`kinds` (the suite, beside `quick`): what each writer writes reads back as the
value the write left (printing turns whole reals and the like into smaller
types in place): SAVE and REMEMBER in one run and LOAD in a fresh one, WRITE,
DUMPSTACK and DISASSEMBLE read back in the same run. Over a table of values
of every element type, form and tag (kindvalues), each read-back value is
compared with the value by EXACT MATCH, by each word of KINDS on both and by
their listings. `big` sends thousands of random values more through it.
"""
import collections
import os
import random
import re
import subprocess
import sys
import tempfile

from limits import HANG

# Bytes a string may hold as written: every byte but zero (which ends the
# input) and the quote (doubled); "`0#...`" writes a character in binary.
TEXTBYTES = [b for b in range(1, 256) if b != 0x27]
# Bytes of names made with AT, any but zero (which ends a key): mostly those
# that mean something where a name is written (sigils, full stops, the bytes
# 2 and 3 around a quoted name, quotes, backquotes, blanks and newlines).
NAMEBYTES = list(range(1, 256))
TELLING = b'._$%\x02\x03\'`\n #0@()&;'

# Empty values of every shape, depth and type the words make: a literal holds
# some, REST of a scalar or of one element makes the others.
EMPTIES = ['1 (0 3) RESHAPE', "''", '()', '#NIL', '0 5 IF', '1 (2 0 3) RESHAPE', "'ab' 0 RESHAPE", "'a' REST",
           "('a') REST", "'a' (1 1) RESHAPE REST", '0 REST', '(1 2) REST REST']


class Gen:
    def __init__(self, rnd):
        self.r = rnd

    def integer(self):
        return str(self.r.choice([0, 1, -1, 2147483647, -2147483647, self.r.randint(-10**9, 10**9)]))

    def real(self):
        r = self.r
        x = r.choice([0.1, 1 / 3, -2.5e-300, 1.7976931348623157e308, r.uniform(-1e6, 1e6), 5e-324])
        return r.choice([repr(x), 'Inf', '-Inf', 'NaN', '2147483648', '1e-5'])

    def part(self):
        return self.r.choice(['0', '1', '-2', '0.5', '1e3', '-3.25', 'Inf', 'NaN'])

    def hyper(self, invector):
        r = self.r
        kind = r.randrange(6)
        p = self.part
        if kind == 0:
            return r.choice(['', '#', 'r']) + p() + 'i' + p()
        if kind == 1:
            return r.choice(['', '#', 'r']) + p() + 'i' + p() + 'j' + p() + 'k' + p()
        if kind == 2:
            return r.choice(['', '#']) + p() + 'l' + p() + 'o' + p()
        # polar: a magnitude and angles; "d" gives degrees
        mag = r.choice(['2', '1', '0.5'])
        if kind == 3:
            return r.choice(['', 'd', 'r']) + mag + 'p' + r.choice(['0', '0.5', '90', '-1'])
        if kind == 4:
            return r.choice(['', 'd']) + mag + 'p0.5q' + r.choice(['0', '0.25']) + 'r1'
        return mag + 'p0.5t0.25'

    def polar(self):
        """A number POLAR tags, its components kept: its magnitude and angles in 17
        digits may not read back as those very components."""
        r = self.r
        p = self.part
        parts = r.choice([p() + 'i' + p(), p() + 'i' + p() + 'j' + p() + 'k' + p(), p() + 'i' + p() + 'l' + p() + 'o' + p(),
                          '%r' % r.uniform(-9, 9) + 'i' + '%r' % r.uniform(-9, 9)])
        return r.choice(['', 'r']) + parts + ' POLAR' + r.choice(['', '', ' DEG'])

    def named(self, invector):
        names = ['#PI', '-#pi', '#E', '#SQRT2', '#SIN', '#TANH', 'T', 'F', '#TRUE', '#LOG2E']
        if not invector:
            names += ['#LOGE2', '#END']
        return self.r.choice(names)

    def text(self, n):
        out = []
        for _ in range(n):
            k = self.r.randrange(10)
            if k == 0:
                out.append("''")
            elif k == 1:
                out.append('`0#%s`' % format(self.r.randrange(256), '08b'))
            elif k == 2:
                out.append(self.r.choice(['`', '`0#1`', '\x03', '\x02', '\n', '\x7f', '\xff']))
            elif k == 3:
                out.append(chr(self.r.choice(TEXTBYTES)))
            else:
                out.append(self.r.choice('abcxyz 019#.()[]@$'))
        return "'" + ''.join(out) + "'"

    def plainchars(self):
        """Characters made by ENASCII: any byte, zero included, in plain form."""
        codes = [self.r.choice([0, 3, 39, 96, 48, 35, 49, 10, 255, 65]) for _ in range(self.r.randint(2, 9))]
        return '(%s) ENASCII' % ' '.join(map(str, codes))

    def element(self, depth):
        r = self.r
        k = r.randrange(13 if depth < 3 else 8)
        if k == 0:
            return self.integer()
        if k == 1:
            return self.real()
        if k == 2:
            return self.hyper(True)
        if k == 3:
            return self.named(True)
        if k == 4:
            return r.choice(["'a'", "''''", "'`'", "' '", '0#101', '0#11111111111'])
        if k == 5:
            return "'zz" + self.text(r.randint(0, 6))[1:]  # typed in a vector, no string may begin like a character
        if k == 6:
            return '()'
        if k == 7:
            return r.choice(["'ab'", "''"])
        if k == 8:
            return '`' + self.vector(depth + 1) + '`'
        return self.vector(depth + 1)

    def vector(self, depth):
        r = self.r
        items = [self.element(depth) for _ in range(r.randint(0 if depth else 1, 5))]
        text = '(' + ' '.join(items) + ')'
        if r.random() < 0.15 and len(items) == 6:
            text += ' [2 3]'
        return text

    def collectable(self):
        while True:
            v = self.value()
            if ';' not in v:
                return v

    def built(self, exact=False):
        """A value that no literal holds as it is, so that its saved text is program text. An exact
        one reads back with its own depth and shape: it holds no file, which is written by its
        name and reads back as characters."""
        r = self.r
        return self.kind(r.choice([0, 1, 2, 3, 4, 5, 6, 8, 9]) if exact else r.randrange(10), exact)

    def kind(self, k, exact):
        r = self.r
        if k == 0:  # deeper than a literal may open levels
            return '%s %d MONADIC ENCLOSE ; REPEAT' % (self.vector(1), r.randint(250, 320))
        if k == 1:  # a level at a time, the nested value first or last
            body = r.choice(['ENCLOSE %s CATENATE', '%s SWAP ENCLOSE CATENATE']) % self.element(3)
            return '(%s) %d MONADIC %s ; REPEAT' % (self.element(3), r.randint(200, 600), body)
        if k == 2:  # functions and addresses inside a vector
            item = self.integer if exact else self.collectable
            items = [r.choice([item(), self.function(), '@n%d' % r.randrange(5), self.ataddress()])
                     for _ in range(r.randint(2, 5))]
            return 'MARK %s %s COLLECT' % (self.function(), ' '.join(items))
        if k == 3:
            return 'MARK %s %s %s 4 COLLECT (2 2) RESHAPE' % (self.function(), self.collectable(), self.function())
        if k == 4:  # nested scalars, which a literal reads back as plain elements
            return '%s %s ATOM CATENATE' % (self.vector(1), r.choice([self.integer(), self.real(), self.named(False)]))
        if k == 5:
            return '%s ATOM' % (self.vector(0) if exact else self.atomable())
        if k == 6:  # a scalar holding a nested value
            return '(%s %s) FIRST' % (self.vector(1), self.element(1))
        if k == 7:  # a file element in a vector, written with its name (beside a number: as a nested string)
            return "MARK 'rt.dat' 0 OPEN 1 %s COLLECT" % self.collectable()
        if k == 9:  # an empty value, alone or nested
            e = r.choice(EMPTIES)
            return r.choice([e, 'MARK %s %s COLLECT' % (self.integer(), e), '%s ENCLOSE' % e])
        return 'MARK %s %s ATOM COLLECT' % (self.built_nofile(), self.atomable())

    def atomable(self):
        """A value ATOM takes: not an address (nor a function, which no collectable is)."""
        while True:
            v = self.collectable()
            if not v.endswith('ENASCII AT'):
                return v

    def built_nofile(self):
        while True:
            v = self.built()
            if 'OPEN' not in v:
                return v

    def atname(self, taken):
        """The bytes of a name no other binding has, made with AT from a character vector."""
        r = self.r
        while True:
            name = bytes(r.choice(TELLING) if r.random() < 0.7 else r.choice(NAMEBYTES)
                         for _ in range(r.choice([1, 1, 2, 3, 5, 8])))
            # not '"': given a meaning, it would call that meaning where a
            # saved function opens a comment
            if name not in taken and name not in (b'#IO', b'#CT', b'"') and not name.isalnum():
                taken.add(name)
                return '(%s) ENASCII AT' % ' '.join(map(str, name))

    def ataddress(self):
        """An address AT makes of a name no program text holds."""
        return '(%s) ENASCII AT' % ' '.join(map(str, self.r.choice([b'.a', b'_x y', b'a\x03b', b'.', b'%1'])))

    def function(self):
        # the last ones: words of fixed operand, conditional and not, and a
        # comment; names that only their quoted form holds (of a scope, spelt
        # like words)
        return self.r.choice(['MONADIC 1 ADD ;', 'VARS 1 DYADIC @&1 SET &1 ADD ;', "NILADIC 'it''s' ;", ': 2 3 MULTIPLY ;',
                              'MONADIC DUP 0 LESS CHECK SQRT ?N "a root" SIN ?Y ARCTANH CUBE ;',
                              'MONADIC @\x02_a b\x03 GET ;', 'NILADIC \x02$1.x\x03 ;',
                              'NILADIC \x02ROTATE\x03 \x02ENDX\x03 \x02T\x03 \x02a b\x03 ;'])

    def value(self, built=True):
        r = self.r
        k = r.randrange(16 if built else 14)
        if k == 15:
            return self.built()
        if k == 14:
            return self.polar()
        if k == 0:
            return self.integer()
        if k == 1:
            return self.real()
        if k == 2:
            return self.hyper(False)
        if k == 3:
            return self.named(False)
        if k == 4:
            return self.text(r.randint(0, 12))
        if k == 5:
            return self.plainchars()
        if k == 6:
            return r.choice(['0#101', '0#000000101', "'x'", "''''", '#NIL', '0 0 DIVIDE', self.ataddress()])
        if k == 7:
            return "'abcdef' [2 3]"
        if k == 8:
            return '(1 2 3 4 5 6 7 8) [2 2 2]'
        if k == 9:
            return '`' + self.vector(1) + '`'
        if k == 10:
            return self.function()
        if k == 11:
            # a function is not read inside a vector
            first = r.choice(["'a''b'", "'''b'", "'`0#1`'", "'a'", self.text(3), self.collectable()])
            return 'MARK %s %s COLLECT' % (first, self.collectable())
        return self.vector(0)


def units(lines, per):
    return ''.join(' '.join(lines[i:i + per]) + ' .\n' for i in range(0, len(lines), per))


def run(binary, text, cwd):
    p = subprocess.run([binary, '-q'], input=text.encode('latin-1'), capture_output=True, cwd=cwd, timeout=HANG)
    return p.stdout, p.stderr


def chunks(saved):
    """The bindings of a saved-state text, without its unit ends and its mark."""
    lines = [l for l in saved.split(b'\n')[2:] if l != b'.']
    return collections.Counter(c.strip(b'\n') for c in b'\n'.join(lines).split(b' SET'))


def probe(count, f):
    """Writes the depth and shape of the values named b0, b1 ... to the file f: the saved text
    alone would not show a value that loads back with another depth or shape (an empty one)."""
    return ''.join("b%d DEPTH '%s' APPEND DISCARD b%d SHAPE '%s' APPEND DISCARD .\n" % (i, f, i, f)
                   for i in range(count))


def check(binary, seed, values, names, scoped, extra='', built=40, atnames=30):
    g = Gen(random.Random(seed))
    build = [g.value() for _ in range(values)]
    bind = ['%s @n%d SET' % (g.value(), i) for i in range(names)]
    bind += ['%s @b%d SET' % (g.built(exact=True), i) for i in range(built)]
    taken = set()
    bind += ['%s %s SET' % (g.value(), g.atname(taken)) for _ in range(atnames)]
    # a function body holds 1024 records: there the values are literals, of one record
    context = ' '.join(['%s @$s%d SET' % (g.value(False), i) for i in range(scoped)] +
                       ['%s %s SET' % (g.value(False), g.atname(taken)) for _ in range(min(scoped, 20))])
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, 'rt.dat'), 'w').close()  # the file that file elements open
        # Each value is a unit of its own: a drawn value may hold an error.
        text = units(build, 1) + extra + units(bind, 100)
        text += ": NEW CONTEXT %s 'n1' REMEMBER ; EXECUTE .\n" % context
        text += "'d1' DUMPSTACK 's1' SAVE .\n" + probe(built, 'p1')
        run(binary, text, d)
        _, err2 = run(binary, "'s1' LOAD . 'd2' DUMPSTACK 's2' SAVE .\n" + probe(built, 'p2') +
                      "'n1' LOAD . 'n2' REMEMBER .\n", d)
        s1, s2, d1, d2, n1, n2, p1, p2 = (open(os.path.join(d, f), 'rb').read()
                                          for f in ('s1', 's2', 'd1', 'd2', 'n1', 'n2', 'p1', 'p2'))
    what = 'seed %d, %d values, %d names, %d in a context' % (seed, values, names, scoped)
    failures = []
    if err2:
        failures.append('loading wrote on standard error: %r' % err2[:300])
    if s1 != s2:
        a, b = s1.split(b'\n'), s2.split(b'\n')
        i = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
        failures.append('saved again differs at line %d: %r / %r' % (i, a[i][:300] if i < len(a) else b'',
                                                                     b[i][:300] if i < len(b) else b''))
    if d1 != d2:
        failures.append('DUMPSTACK text differs')
    if p1 != p2:
        failures.append('depths or ranks differ: %r / %r' % (p1[:300], p2[:300]))
    if chunks(n1) != chunks(n2):
        failures.append('the names differ: %r' % [c[:300] for c in (chunks(n1) - chunks(n2))][:3])
    for f in failures:
        print('%s: %s' % (what, f))
    return not failures


# ---- every kind of value, written by each writer, reads back as itself --------

# Scalars of every element type, form and tag, as literals and words make
# them: numbers at the integer bounds and beyond, signed zeros, infinities and
# NaNs of both signs, tags by BINARY, NUMBER, LOGICAL, BOOLEAN, POLAR,
# CARTESIAN and DEG, the r and d prefixes, forms a word computes (a root's,
# a comparison's, a complemented truth value's), characters plain, binary and
# tagged, and values set by a word marked ?Y or ?N.
ATOMS = ['0', '-7', '2147483647', '-2147483647', 'T', 'F', '#SIN', '5 BINARY', '5 BINARY NEGATIVE', '5 BINARY NOT',
         '0#10000000000000000000000000000000', '0#10000000000000000000000000000000 NUMBER',
         '0#11111111111111111111111111111111', '0#11111111111111111111111111111111 NOT', '1 2 LESS', '3 4 EQUAL',
         '0.5 LOGICAL FLOOR', '1 LOGICAL', '4 SQRT', '1i0 1 ADD',
         '0.1', '-2.5', '-0.0', '0.0', 'Inf', '-Inf', 'NaN', '0 0 DIVIDE', '2147483648', '-2147483648',
         '2147483647.0', '9007199254740992', '9223372036854775808', '1e300', '5e-324', '100000.0', '0.75 LOGICAL',
         '0.75 BINARY', '-0.0 BINARY', '2.5 BINARY', '3 SQRT', '#PI', '-#pi', '1 3 DIVIDE', '0.25 BOOLEAN',
         "'a'", "''''", "'`'", '0#1100001', '10 ENASCII', '0 ENASCII', '255 ENASCII', "'a' T MULTIPLY",
         '1i2', '#1i2', 'r1i2', '1i-0', '-0i-0', 'NaNi1', 'Infi-Inf', '1i0', '2p1', 'd2p90', 'dr2p1', 'r2p0',
         '1i2 POLAR', '#1i2 POLAR', '#1i2 CARTESIAN', '1i2 DEG', '#3i4 POLAR DEG', '-4 SQRT', '0.25i0.5 NOT',
         '1i2j3k4', '#1i2j3k4 POLAR', 'r1i2j3k4 DEG', '2p0.5q0.25r1', '2i0j0', '1i-0j0kNaN',
         '1i2j3k4l5m6n7o8', '#1i2j3k4l5m6n7o8 CARTESIAN', '#1i2j3k4l5m6n7o8 POLAR', 'r1i2j3k4l5m6n7o-0',
         '2p0.5t0.25', 'd1p0.5s0.25', '1i2j3k4l5m6n7o8 DEG',
         '1 CHECK 7 ?Y', "1 CHECK 'yes' ?Y", '0 CHECK 2.5 ?N', '1 CHECK 1i2 POLAR ?Y']

# What tells one kind of value from another: each is applied to the value
# and to what was read back, and the two results must match exactly (an error
# on both counts as a match); so must the values, and their listings.
KINDS = ['ISBOOLEAN', 'ISLOGICAL', 'ISBINARY', 'ISNUMBER', 'ISCARTESIAN', 'ISPOLAR', 'DEPTH', 'RANK', 'SHAPE',
         'RECIPROCAL', 'NUMBER']


def collected(*parts):
    return 'MARK %s COLLECT' % ' '.join(parts)


# Nested values as words make them, whose depth and flags come from their
# elements whichever word made them: backquoted literals, ATOM's record and
# the scalar FIRST takes of it, REDUCE over nested vectors, EACH and MASK
# whose calls give plain or nested results, a dyadic word beside a nested
# operand on either side (CIRCULAR too), RESHAPE cutting the nested
# elements away or repeating them; strings of plain characters whose text,
# inside a vector, would begin like a character element, or holds a
# backquote that would open a character in binary digits; chains of ATOM
# and enclosed empty values, which the backquoted literal does not hold; and
# signed zeros and whole reals beside other kinds.
NESTED = ['`(1 2 3)`', "`('ab' 3)`", '`(`(1)` 2)`', '(4 6) ATOM', "'ab' ATOM", '`(4 6)` FIRST', '((1 2) 3) FIRST',
          '(((1 2) 3) 4) FIRST DISCLOSE', '((1 2) (3 4)) ADD REDUCE', '((1 2) 3 4 5)[2 2] ADD REDUCE',
          "('ab' 'cd') CATENATE REDUCE", '((1 2) (3 4)) MONADIC SUM ; EACH', '((1 2) (3 4)) MONADIC ENCLOSE ; EACH',
          '((1 2) 3) MONADIC DISCARD ; EACH', '(1 2 3 4) (1 1 1) MONADIC SUM ; MASK', '(1 2 3 4) (1 1 1) MONADIC ; MASK',
          '((1 2) 3) (10 20) ADD', '(10 20) ((1 2) 3) ADD', '((1 2) 3) FIRST (10 20) ADD', '(((1 2) 3) 4) (10 20) ADD',
          '((1.5 2) 3) 2 POWER', '((0.5 0.25) 0.5) (1 2) CIRCULAR', "((1 2) 'ab') 5 RESHAPE", '((1 2) 3) (1) RESHAPE',
          '(3 (1 2)) (1) RESHAPE', '((1 2) 3) ENCLOSE ENCLOSE', "MARK MARK 'a' '''' COLLECT 1 COLLECT",
          "MARK 2 MARK '''' 'b' 0#1100001 COLLECT COLLECT", "'a`0#00011011`' ATOM", "'a' 10 ENASCII CATENATE ATOM",
          '(96 48 35 49 96) ENASCII', '(96 48 35 49 96 48 35 49 96) ENASCII', '(96 96 48 35 49 96 65) ENASCII ATOM',
          "'x' (96 48 35 49 49) ENASCII 0#01100000 CATENATE CATENATE", '(1 2) ATOM ATOM', '(1 2) ATOM ATOM ATOM',
          '(5) ATOM ATOM', "'' ATOM", "'' ATOM ATOM", '() ATOM', '1 (0 3) RESHAPE ATOM', "'a' REST ATOM",
          "MARK 'q' 4 SQRT COLLECT ATOM", "MARK 'x' -0.0i-0.0 COLLECT", "MARK 'a' -0.0 1 -0.0j0 COLLECT",
          '8.0 ENCLOSE 8.0 CATENATE', "MARK 8.0 (8.0 8.0) 'a' COLLECT"]


def kindvalues(r, extra):
    """The table: every atom alone and twice in a vector, neighbours mixed, in
    matrices, nested and deep, enclosed, beside empty values of every shape;
    `extra` random combinations more."""
    a = ATOMS
    n = len(a)
    table = list(a) + [collected(x, x) for x in a]
    table += [collected(a[i], a[(i + 1) % n]) for i in range(n)] + [collected(a[i], a[(i + 29) % n]) for i in range(n)]
    table += [collected(a[i], a[(i + 1) % n], a[(i + 2) % n], a[(i + 3) % n]) + ' (2 2) RESHAPE'
              for i in range(0, n, 5)]
    table += [collected(collected(a[i], a[(i + 3) % n]), a[(i + 11) % n]) for i in range(0, n, 3)]
    table += [collected(collected(collected(a[i], a[(i + 5) % n]), a[(i + 2) % n]), a[(i + 7) % n])
              for i in range(0, n, 4)]
    table += [collected(a[i], a[(i + 13) % n]) + ' ENCLOSE' for i in range(0, n, 6)]
    table += EMPTIES + [collected(e, a[i % n]) for i, e in enumerate(EMPTIES)]
    table += NESTED + [collected(x, a[i * 7 % n]) for i, x in enumerate(NESTED)]
    table += [collected(collected(x, NESTED[(i + 1) % len(NESTED)]), a[i * 5 % n]) for i, x in enumerate(NESTED)]

    def part(depth):
        if depth > 3 or r.random() < 0.5:
            return r.choice(a if r.random() < 0.8 else NESTED)
        return collected(*[part(depth + 1) for _ in range(r.randint(1, 4))])
    table += [part(0) for _ in range(extra)]
    return table


# Each writer: the units that write the value named x and name what is read
# back y; SAVE and REMEMBER write in one run and load in the next. No unit
# leaves x on top, whose listing would narrow its whole reals after the write.
WRITERS = {
    'DISASSEMBLE': 'x DISASSEMBLE EXECUTE @y SET .',
    'WRITE': "x 'w' WRITE DISCARD . CLEAR 'w' READ @y SET .",
    'DUMPSTACK': "CLEAR x 'd' DUMPSTACK CLEAR . 'd' READ @y SET .",
}


def compared(i):
    """Units that compare y with x: each prints a marker, then T or F."""
    units = ["'@@%d:value' . x y EXACT MATCH ." % i]
    for k in KINDS:
        units.append("#NIL @a SET #NIL @b SET . x %s @a SET . y %s @b SET . '@@%d:%s' . a b EXACT MATCH ."
                     % (k, k, i, k))
    units.append("'@@%d:listing' . x TEXTFORM y TEXTFORM EXACT MATCH ." % i)
    return '\n'.join(units) + '\n'


MARKED = re.compile(rb'\n\n@@(\d+):(\w+)\n\n ([TF])(?=\n)')


def verdicts(out, table, writer):
    """The comparisons that failed, or gave no verdict at all."""
    seen = {}
    for m in MARKED.finditer(out):
        seen[(int(m.group(1)), m.group(2).decode())] = m.group(3) == b'T'
    failures = []
    for i, v in enumerate(table):
        wrong = [what for what in ['value'] + KINDS + ['listing'] if not seen.get((i, what), False)]
        if wrong:
            failures.append('%s: %r reads back otherwise: %s' % (writer, v, ', '.join(wrong)))
    return failures


LISTED = re.compile(rb'\n\n@@(\d+):([abc])\n')


def listings(binary, table, d):
    """Listings are for people: none holds a rebuilding word, and a value
    listed twice is listed the same (what the first listing narrows in place
    shows as it did)."""
    text = ''.join("CLEAR #NIL @x SET .\nCLEAR %s @x SET .\nCLEAR '@@%d:a' .\nx .\n'@@%d:b' .\nx .\nCLEAR '@@%d:c' .\n"
                   % (v, i, i, i) for i, v in enumerate(table))
    out, _ = run(binary, text, d)
    parts = LISTED.split(out)
    shown = {(int(parts[k]), parts[k + 1]): parts[k + 2] for k in range(1, len(parts) - 3, 3)}
    failures = []
    for i, v in enumerate(table):
        first, second = shown.get((i, b'a')), shown.get((i, b'b'))
        if first is None or b'::' in first or first != second:
            failures.append('listing: %r is listed as %r, then %r' % (v, first, second))
    return failures


def kinds(binary, extra=0, seed=7):
    table = kindvalues(random.Random(seed), extra)
    failures = []
    # every write of a file is synced: in memory where the system has a place for it
    with tempfile.TemporaryDirectory(dir='/dev/shm' if os.path.isdir('/dev/shm') else None) as d:
        failures += listings(binary, table, d)
        for writer, units in WRITERS.items():
            text = ''.join('CLEAR %s @x SET .\n%s\n' % (v, units) + compared(i) for i, v in enumerate(table))
            out, _ = run(binary, text, d)
            failures += verdicts(out, table, writer)
        # saved in one run, loaded in a fresh one, compared with the value rebuilt there as the write leaves it
        for writer, name in (('SAVE', 's'), ('REMEMBER', 'r')):
            text = ''.join('CLEAR %s @kept%d SET .\n' % (v, i) for i, v in enumerate(table))
            run(binary, text + "'%s' %s .\n" % (name, writer), d)
            text = "'%s' LOAD .\n" % name
            text += ''.join('CLEAR %s @x SET x DISASSEMBLE DISCARD kept%d @y SET .\n' % (v, i) + compared(i)
                            for i, v in enumerate(table))
            out, _ = run(binary, text, d)
            failures += verdicts(out, table, writer)
    for f in failures[:40]:
        print(f)
    if len(failures) > 40:
        print('... %d more' % (len(failures) - 40))
    return not failures


def main():
    binary = os.path.abspath(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else 'quick'
    if mode == 'kinds':
        return 0 if kinds(binary) else 1
    ok = True
    for seed in range(8):
        ok &= check(binary, seed, 60, 40, 20)
    # the names of a context are SET in one function body, which holds 1024
    # records: 250 values of three records or a few more each
    ok &= check(binary, 100, 3000, 7000, 250)
    # names that only AT makes fill whole units (each unit holds fewer of them)
    ok &= check(binary, 104, 10, 10, 10, atnames=1500)
    if mode == 'big':
        ok &= kinds(binary, extra=3000, seed=11)
        # 100,000 values: a full stack and the rest as names.
        ok &= check(binary, 103, 16000, 84000, 250)
        # a small value over the large one: every unit after it prints the top
        ok &= check(binary, 101, 3000, 97000, 250, extra='1000000 INTERVAL 0.5 ADD 0 .\n')
        ok &= check(binary, 102, 10, 10, 10, extra="MARK 1000000 INTERVAL 'ab' COLLECT 0 .\n")
        for seed in range(200, 230):
            ok &= check(binary, seed, 200, 200, 100)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
