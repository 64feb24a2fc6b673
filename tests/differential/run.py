#!/usr/bin/env python3
"""Differential test: random programs give the same result with coprocessors.

Every program from gen.py runs serially and with -c3 and -c7 -th2 (each
program lowers the split threshold with 1 SERIAL first); standard output
(less the run's time line), standard error and the exit status must agree.
The programs of large reductions run with -p and -if, and must also agree
in their counts: each input's operations, and each word's operations and
floating-point operations.
The programs run a batch at a time, CLEAR between them: a sanitizer's build
spends more on starting and ending a run than on a program. A batch that
differs is run again a program at a time to find the program that differs;
when none does alone, the batch is reported as a whole. The first programs
that differ are written to the report directory.

usage: run.py BINARY [--seed S] [--count N] [--batch B] [--jobs J] [--report DIR]
"""
import argparse
import concurrent.futures
import difflib
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(1, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import gen  # noqa: E402
from limits import HANG  # noqa: E402

RUNS = ([], ['-c3'], ['-c7', '-th2'])
SPENT = re.compile(rb'--- Spent: [0-9:.]+ ---')
BETWEEN = 'CLEAR.\n'


def outcome(binary, opts, text, cwd, quiet=True):
    env = dict(os.environ)
    env.setdefault('LSAN_OPTIONS', 'use_stacks=0:use_registers=0')
    try:
        p = subprocess.run([binary] + (['-q'] if quiet else []) + opts, input=text.encode('latin-1'), capture_output=True,
                           cwd=cwd, timeout=HANG, env=env)
    except subprocess.TimeoutExpired:
        return (b'', b'timed out', None)
    return (SPENT.sub(b'--- Spent ---', p.stdout), p.stderr, p.returncode)


# What -p and -if print that does not depend on the time (nor, as the banner
# does, on the processors): the results, each input's count of operations,
# each word's counts, and the main thread's floating-point operations (a
# ratio to all operations). A reduction's parts count nothing of their own.
BANNER = re.compile(rb'\A.*?(?=Ostrel \[0\]>)', re.S)
RATES = re.compile(rb'-->\tPerformance:.*?operations/sec\.', re.S)
COUNT = re.compile(rb'^[A-Z#][^:\n]*:|[-+0-9.a-z]+\s+[KMG]?(?:ops|fp/op|op/fp|fpops)\b|n=\d+', re.M)


def plain(binary, opts, programs, cwd):
    return outcome(binary, opts, BETWEEN.join(programs), cwd)


def counted(binary, opts, programs, cwd):
    """The results, errors and counts of a run with -p and -if. The serial
    one runs with coprocessors that get no work (each program's first input
    sets the threshold), since only then is the main thread's count printed."""
    if not opts:
        opts, programs = ['-c3'], ['2147483647 SERIAL.' + p[p.index('\n'):] for p in programs]
    out, err, status = outcome(binary, ['-p', '-if'] + opts, BETWEEN.join(programs), cwd, quiet=False)
    out = RATES.sub(b'', BANNER.sub(b'', out))
    results, _, summary = out.partition(b'Execution timing per operation:')
    return (results + b'\n'.join(COUNT.findall(summary)), err, status)


def check(binary, programs, run):
    """None when every run of the programs agrees with the serial one, else a description."""
    with tempfile.TemporaryDirectory() as cwd:
        results = [run(binary, opts, programs, cwd) for opts in RUNS]
    serial = results[0]
    for opts, got in zip(RUNS[1:], results[1:]):
        for name, a, b in zip(('stdout', 'stderr', 'status'), serial, got):
            if a != b:
                return '%s differs with %s:\n%s' % (name, ' '.join(opts), difference(a, b, ' '.join(opts)))
    if serial[2] != 0:
        return 'exit status %r serially:\n%s\n' % (serial[2], show(serial[1]))
    return None


def difference(a, b, label):
    if not isinstance(a, bytes) or not isinstance(b, bytes):
        return 'serial %r, %s %r\n' % (a, label, b)
    lines = difflib.unified_diff(a.decode('latin-1').splitlines(), b.decode('latin-1').splitlines(),
                                 'serial', label, n=1, lineterm='')
    return '\n'.join(l if len(l) < 300 else l[:300] + '[...]' for l in lines) + '\n'


def show(v):
    if isinstance(v, bytes):
        v = v.decode('latin-1')
        return v if len(v) < 4000 else v[:4000] + '\n[...]'
    return repr(v)


def batch(binary, programs, run, numbers):
    """[(numbers, why)] for what differs among the numbered programs: those
    that differ alone, or all of them when only the batch does."""
    why = check(binary, programs, run)
    if why is None or len(programs) == 1:
        return [(numbers, why)] if why else []
    alone = [([n], w) for n, p in zip(numbers, programs) for w in [check(binary, [p], run)] if w]
    return alone or [(numbers, 'only the batch differs, no program of it alone: %s' % why)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--count', type=int, default=300)
    ap.add_argument('--batch', type=int, default=10)
    ap.add_argument('--jobs', type=int, default=len(os.sched_getaffinity(0)))
    ap.add_argument('--report', default=None)
    a = ap.parse_args()
    binary = os.path.abspath(a.binary)
    programs = [gen.program(gen.random.Random(a.seed * 1000003 + i)) for i in range(a.count)]
    # one program of large reductions, counted, for every four
    counting = [gen.counting(gen.random.Random(a.seed * 1000003 + a.count + i)) for i in range(a.count // 4)]
    runs = [plain] * len(programs) + [counted] * len(counting)
    programs += counting
    batches = []
    for first, end in ((0, a.count), (a.count, len(programs))):  # the plain programs, then the counted
        batches += [range(i, min(i + a.batch, end)) for i in range(first, end, a.batch)]
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        failures = [f for found in pool.map(lambda b: batch(binary, [programs[n] for n in b], runs[b[0]], list(b)),
                                            batches) for f in found]
    for numbers, why in failures[:5]:
        text = BETWEEN.join(programs[n] for n in numbers)
        print('=== program %s (seed %d):\n%s\n%s' % (' to '.join(map(str, sorted({numbers[0], numbers[-1]}))),
                                                   a.seed, text, why))
        if a.report:
            os.makedirs(a.report, exist_ok=True)
            with open(os.path.join(a.report, 'program-%d-%d.txt' % (a.seed, numbers[0])), 'w',
                      encoding='latin-1') as f:
                f.write(text)
    print('%d of %d programs differ (%d of them counted)' % (sum(map(len, (n for n, _ in failures))), len(programs),
                                                            len(counting)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
