#!/usr/bin/env python3
"""Random programs over the element-wise words, for the differential test.

Each program is a few inputs that build arrays of every element type (empty,
nested, characters mixed in so that errors happen) and apply the scalar words,
INTERVAL, RESHAPE, REDUCE (also of large values), EACH and MASK to them, ending with COUNTSTACK and
a DUMPSTACK of the whole stack. Some inputs (and the functions EACH applies)
begin with a CHECK and mark words with ?Y or ?N, mostly so that they run: a
marked word runs from a copy of its record, which its shared work must not
outlive. The scalar words come from words.py, made
from the list of scalar words; those that draw random numbers are left out:
their values depend on the processor that draws them.

A second kind of program holds only large reductions, which every run must
also count alike (the operations and floating-point operations of each word).

usage: gen.py SEED [COUNT]   prints COUNT programs separated by lines "#####"
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from words import DYADIC, MONADIC  # noqa: E402  (made from the list of scalar words)

# Words whose slices most often fail or nest, weighted up.
COMMON = 'ADD MULTIPLY MAXIMUM DIVIDE POWER LESS AND'.split()

ATOMS = {
    'integer': ['0', '1', '2', '3', '-1', '-3', '7', '12', '100', '2147483647', '-2147483647', '0#101'],
    'real': ['0.5', '-2.25', '0.1', '3.75', '1e10', '-0.0', '2.5', '1.0'],
    'complex': ['1i2', '-0.5i3', '0i0', '2i-1', '1p0.5'],
    'quaternion': ['1i2j3k4', '0i0j1k0', '-1i0j0k2'],
    'octonion': ['1i2j3k4l5m6n7o8', '0i0j0k0l1m0n0o0'],
    'character': ["'a'", "'z'", "' '", "'0'"],
    'truth': ['T', 'F', '0.25', '0.75'],
}
KINDS = list(ATOMS)
# Mostly lengths that conform with each other and with the intervals and
# reshapes below; all above the split threshold of 15 processors.
LENGTHS = [0, 1, 3, 20, 20, 20, 24, 24, 24, 31]


def atom(r, kind):
    return r.choice(ATOMS[kind])


def vector(r, depth=0):
    """A parenthesised literal: mostly of one kind, sometimes with a stranger."""
    n = r.choice(LENGTHS)
    kind = r.choice(KINDS)
    items = [atom(r, kind) for _ in range(n)]
    if n and r.random() < 0.45:
        other = r.choice(KINDS + ['nested'])
        at = r.randrange(n)
        items[at] = vector(r, depth + 1) if other == 'nested' and depth < 2 else atom(r, other if other != 'nested' else 'character')
    if n and depth < 2 and r.random() < 0.15:
        items = ['(%s)' % ' '.join(atom(r, kind) for _ in range(r.randrange(1, 4))) for _ in range(n)]
    return '(' + ' '.join(items) + ')'


def interval(r):
    return r.choice([
        '%d INTERVAL' % r.choice([0, 1, 20, 24, 24, 100, 250]),
        '(0 %s 0.1) INTERVAL' % r.choice(['1.9', '2.3', '10']),
        '(%s %s %s) INTERVAL' % (r.choice(['0', '1', '-3', '0.5']), r.choice(['7', '20', '40']),
                                 r.choice(['1', '0.25', '0.3', '3'])),
        '(1i1 %di%d) INTERVAL' % r.choice([(4, 5), (4, 6), (6, 4), (10, 10)]),
        '(1i1j1k1 2i3j2k4) INTERVAL',
        '(0.5i0.1 1.5i0.4 0.1i0.1) INTERVAL',
        "('a' 'z') INTERVAL",
    ])


def value(r):
    c = r.random()
    if c < 0.5:
        return vector(r)
    if c < 0.75:
        return interval(r)
    if c < 0.85:
        return '%s %s RESHAPE' % (vector(r), r.choice(['(4 5)', '(4 6)', '(2 3 4)', '20', '24', '(0 3)', '(3)']))
    return atom(r, r.choice(KINDS))


# Large values whose folds the coprocessors may share, cycled from patterns
# that hold what decides whether they may and what they give: NaN, signed
# zeros and infinities among reals, truth values of several forms, products
# within and past the exact integers.
PATTERNS = ['(3 1 4 1 5 9 2 6)', '(-7 0 2147483647 -2147483647 12)', '(0.5 -0.0 0.0 -2.25 3.75 0.5)',
            '((0 1 -1) 0 DIVIDE) (2.5 -0.0 1) CATENATE', '(0.0 -0.0)', '(T F F T)', '(0 1 1 0 1)', '(T 0 1 F)',
            '(1 1 1 1 1 1 1 1)', '(2 1 1 1 1 1 1 1 -1 1)', '(3 1 1 1 -1 1 1 1 1 1 1 1 0 1)', '(0.5 1 0.25)',
            "(1 2 'a' 3)", '(1 2 3.5 4)']
SHARED = 'MAXIMUM MINIMUM AND OR ADD MULTIPLY'.split()


def bigreduce(r):
    n = r.choice([1000, 2000, 5000, 20000, 50000])
    shape = r.choice(['%d' % n, '(%d 3)' % (n // 3), '(3 %d)' % (n // 3)])
    word = r.choice(SHARED + SHARED + ['SUBTRACT', 'LESS', 'GREATER', 'STRONGOR'])
    axis = 'REDUCELASTAXIS' if r.random() < 0.3 else 'REDUCE'
    return '%s %s RESHAPE %s %s' % (r.choice(PATTERNS), shape, word, axis)


def operation(r):
    c = r.random()
    if c < 0.3:
        return r.choice(MONADIC)
    if c < 0.7:
        word = r.choice(COMMON) if r.random() < 0.4 else r.choice(DYADIC)
        operand = atom(r, r.choice(KINDS)) if r.random() < 0.4 else value(r)
        return '%s %s' % (operand, word)
    if c < 0.76:
        return '%s REDUCE' % r.choice(COMMON + DYADIC[:7])
    if c < 0.78:
        return bigreduce(r)
    if c < 0.85:
        return 'MONADIC %s ; EACH' % r.choice(['1 ADD', 'NEGATIVE', "'a' MULTIPLY", 'DUP MULTIPLY', '2 POWER'])
    if c < 0.9:
        return '%s MONADIC ; %sMASK' % (r.choice(['(0 1 0)', '(1 2 1)', "('x' ' ' 'y')", '(0.5 1 0.5)', '(1i1 1 0)']),
                                       r.choice(['', 'WRAP ']))
    return r.choice(['DUP', 'DUP', 'SWAP', 'DISCARD', 'DUP ADD', 'DUP MULTIPLY'])


def checked(m, words):
    """The words after a CHECK of T or F, about half of them marked (nine
    marks in ten run their word, the others skip it), and the functions that
    EACH applies checked and marked alike."""
    truth = m.choice(['T', 'F'])
    runs, skips = ('?Y', '?N') if truth == 'T' else ('?N', '?Y')

    def mark(w):
        if w.endswith(' ; EACH') and m.random() < 0.5:
            w = w.replace('MONADIC ', 'MONADIC %s CHECK ' % truth, 1).replace(' ; EACH', ' %s ; EACH' % runs)
        return '%s %s' % (w, runs if m.random() < 0.9 else skips) if m.random() < 0.5 else w
    return ['%s CHECK' % truth] + [mark(w) for w in words]


def program(r):
    # The marks draw from a generator of their own, so that the words of a
    # program stay those of its seed.
    m = random.Random(repr(r.getstate()))
    inputs = ['1 SERIAL.']
    for _ in range(r.randrange(2, 7)):
        words = [value(r)] if r.random() < 0.85 else []
        words += [operation(r) for _ in range(r.randrange(1, 4))]
        if m.random() < 0.3:
            words = checked(m, words)
        if r.random() < 0.3:
            words.append(str(r.randrange(10)))  # pushed after the words: gone if one of them fails
        inputs.append(' '.join(words) + '.')
    inputs.append('COUNTSTACK.')
    inputs.append("'' DUMPSTACK.")
    return '\n'.join(inputs) + '\n'


def counting(r):
    """A program of large reductions alone, whose counts are compared too:
    its first input sets the threshold, low or as it starts with -c7."""
    inputs = ['%d SERIAL.' % r.choice([1, 8008])]
    inputs += [bigreduce(r) + '.' for _ in range(r.randrange(1, 4))]
    return '\n'.join(inputs) + '\n'


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    # one generator a program, as the runner makes them
    print('\n#####\n'.join(program(random.Random(seed * 1000003 + i)) for i in range(count)))


if __name__ == '__main__':
    main()
