#!/usr/bin/env python3
"""Deep values on a small C stack, which a case cannot set up.

usage: tests/smallstacks.py BINARY [DEPTH ...]

With hard stack limits of 8 MB and of 1 MB, every word that walks the levels
of a value nested DEPTH deep (by default 100, 2600, 21000 and 32767, as deep
as the depth field holds) either does its work or refuses with "27 - out of
main storage." (and the line that names the stack's limit) and abandons the input: no crash, the value is kept and the
next input runs. A value a hundred levels deep is walked by every word
without a refusal. A shared array of nested values gives the same output
with coprocessors as serially, whether the slices or the serial run find the
nesting too deep.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile

from limits import HANG

# Each word on v, as an input of its own that prints 0 when the word is done.
WORDS = [
    'v DUP DISCARD', 'v PRINT', 'v DISASSEMBLE', 'v FORMTEXT', "v 'w.ost' WRITE", "v 't.txt' TEXTWRITE",
    "v 'd.ost' DUMPSTACK", "'s.sav' SAVE", 'v NEGATIVE', 'v 1 ADD', 'v v ADD', 'v ADD REDUCE', 'v ENLIST',
    'v v MATCH', 'v v EXACT MATCH', 'v ENASCII', 'v DEASCII', 'v ENCAPSULATE', 'v DECAPSULATE', 'v AT',
    'v (2) RESHAPE', 'v MONADIC ; EACH', 'v FIRST', 'v DISCLOSE', 'v v CATENATE', 'v ATOM', 'v RAVEL',
]

# A refusal: the C stack has no room (27); a scalar word's nesting has no
# value stack slot left (806); a value at the bound nests no deeper (994).
REFUSED = (b'27 - out of main storage.', b'806 - stack full.', b'994 - implementation restriction.')
SPENT = re.compile(rb'--- Spent: [0-9:.]+ ---\n')


def limit(kb):
    def set_limit():
        resource.setrlimit(resource.RLIMIT_STACK, (kb * 1024, kb * 1024))
    return set_limit


def run(binary, d, kb, program, opts=()):
    p = subprocess.run([binary, '-q'] + list(opts), input=program, capture_output=True, cwd=d,
                       preexec_fn=limit(kb), timeout=HANG)
    return p.returncode, SPENT.sub(b'', p.stdout), p.stderr


# The line after a 27 for the C stack, which names its limit.
STACKLINE = re.compile(rb'^The C stack is used up: its limit \(ulimit -s\) is \d+ KB\.$')


def numbered(err):
    """The numbered messages of standard error, and whether anything else is there but their
    instruction lines and the line that names the stack's limit (a crash, a sanitizer's report)."""
    lines = [l for l in err.split(b'\n') if l.strip()]
    codes = [l for l in lines if re.match(rb'^\d+ - ', l)]
    other = [l for l in lines if l not in codes and l != b'Instruction:' and not l.startswith(b' . OPERATOR:')
             and not STACKLINE.match(l)]
    return codes, other


def words(binary, d, kb, depth):
    """Every word on a value `depth` levels deep; the failures, and how many refused."""
    program = b'(1) %d MONADIC ENCLOSE ; REPEAT @v SET CLEAR 0 .\n' % (depth - 1)
    for w in WORDS:
        program += b'CLEAR %s CLEAR 0 .\n' % w.encode()
    # the value echoed as the input's result, then the value kept and the next input
    program += b'CLEAR v .\nCLEAR v DEPTH .\nCLEAR 1 2 ADD .\n'
    status, out, err = run(binary, d, kb, program)
    what = '%d levels, %d KB' % (depth, kb)
    codes, other = numbered(err)
    done = len(re.findall(rb'(?m)^ 0(?: |$)', out)) - 1  # PRINT's text follows on the line
    failures = []
    if status != 0 or other:
        failures.append('%s: status %d, stderr %r' % (what, status, err[-600:]))
    if any(c not in REFUSED for c in codes) or not 0 <= len(codes) - (len(WORDS) - done) <= 1:
        failures.append('%s: %d words done, refused %r' % (what, done, codes))
    if out.split(b'\n')[-5:] != [b' %d' % depth, b'', b' 3', b'', b'']:
        failures.append('%s: the value or the next input lost: %r' % (what, out[-200:]))
    return failures, len(codes)


def shared(binary, d, kb):
    """Scalar words on 12 values nested 300 deep, serially and shared by -c3: the same."""
    program = b'1 SERIAL (1) 299 MONADIC ENCLOSE ; REPEAT 12 RESHAPE @w SET 0 .\n'
    for w in (b'w NEGATIVE', b'w w ADD', b'w 1 SUBTRACT', b'1 w MULTIPLY'):
        program += b'CLEAR %s 3 RESHAPE DEPTH .\n' % w
    program += b'CLEAR w DEPTH .\n'
    serial, sharing = run(binary, d, kb, program), run(binary, d, kb, program, ['-c3'])
    if serial != sharing or serial[0] != 0:
        return ['shared at %d KB: serial %r, -c3 %r' % (kb, serial, sharing)]
    return []


def main():
    binary = os.path.abspath(sys.argv[1])
    depths = [int(a) for a in sys.argv[2:]] or [100, 2600, 21000, 32767]
    failures = []
    with tempfile.TemporaryDirectory() as d:
        for kb in (8192, 1024):
            for depth in depths:
                f, refused = words(binary, d, kb, depth)
                failures += f
                if depth == 100 and refused:
                    failures.append('%d levels, %d KB: %d words refused' % (depth, kb, refused))
            failures += shared(binary, d, kb)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
