#!/usr/bin/env python3
"""Allocation failures, one at a time, in the inputs of the suite's cases; or
failed reads, or failed thread creations.

usage: run.py BINARY INJECTOR [--fail alloc|read|thread] [--persistent] [--cases FILE]
              [--all-up-to K] [--sample S] [--jobs J] [--report DIR] [CASE ...]

Each case's standard input is followed by three inputs of our own: one that
empties the stack and opens the file "failalloc-mark" (the injector notes how
many allocations came before it), one that ends in an error (17) with a
value below, and CLEAR 1 2 ADD. The case runs once without a failure and
then once for each chosen N with the Nth allocation failed (the injector,
preloaded, counts from the first read of standard input): every N for a case
of at most K allocations, S of them spread evenly over the rest. Cases that
print times, or whose inputs are read by the step prompt within a run, are
left out.

The runs are not quiet, so that the prompts divide what each input printed
(standard error and output go to one pipe, the injector leaves standard
output unbuffered). A run fails when it crashes, hangs, or a sanitizer
reports (leaks included); when the failed allocation changed what was
printed without a "27 - out of main storage." report; when anything printed
before the 27 differs from the run without a failure, or the input that met
the 27 prints more than the notices of an abandoned input after it; and,
when the failure came before the mark, when our last two inputs do not print
what they print without a failure. The inputs of a case named faults-*
stand alone: there every input after the one that met the 27 must print
what it prints without a failure.

With --fail read the Nth read of a stream fails (EIO) instead, and the same
holds of "105 - file can't be read from." in place of the 27, and of the
report that follows it: a file's read ends the input that met it, and our
last two inputs print what they print without a failure; a read of the
standard input ends the run there with exit status 1, nothing after it
printed. With --fail thread the Nth coprocessor thread cannot be created:
a run of a case with coprocessors then prints what it prints without a
failure, but for the notes that fewer threads were started.

With --persistent every allocation from the Nth on fails, as in a heap that
stays full: then each input from the one that met the first 27 on may print
a 27 of its own, once, and nothing else but the notices of an abandoned
input, or (an input after that one, which needs no storage) what it prints
without a failure; and the run must still end by itself as it ends without a
failure.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from limits import HANG  # noqa: E402
from run_case import parse  # noqa: E402

TAIL = b"\nCLEAR 'failalloc-mark' TEXTREAD DISCARD .\n'keep' (1 2) (1 2 3) ADD .\nCLEAR 1 2 ADD .\n"
CHECKED = 3  # what the last two inputs print, and the end of the run
PROMPT = re.compile(rb'\n\nOstrel \[\d+\]> ')
SPENT = re.compile(rb'--- Spent: [0-9:.]+ ---')
NOMEMORY = b'\n27 - out of main storage.\n'
NOREAD = b"\n105 - file can't be read from.\n"
# What an abandoned input may still print after its 27, or after its 105 (the
# word that failed).
ABANDONED = re.compile(rb'(\nException processing:\.\.\.|\n-- - Discarding the bad TOS value\.\.\.\n|\n)*')
UNREAD = re.compile(rb'\nInstruction:\n[^\n]*(\nTop of stack:\n[^\n]*)?\n*')
# The notes of thread creations that failed.
FEWER = re.compile(rb', Succeeded to start \d+ threads\.|\nWarning: only \d+ of the \d+ coprocessor threads could be '
                   rb'started\.\n')
# Where each kind of failure is asked for, and which field of the log counts the calls.
KINDS = {'alloc': ('FAILALLOC_AT', 0), 'read': ('FAILREAD_AT', 4), 'thread': ('FAILTHREAD_AT', 5)}
# What an input may print while every allocation fails: one 27, the notices
# (the discard's empty vector cannot be had either, which it reports), and at
# the end of the input the good-bye.
LATER = re.compile(rb'(\n27 - out of main storage\.\n)?'
                   rb'(\nException processing:\.\.\.|\n-- - Discarding the bad TOS value\.\.\.\n'
                   rb'(\n27 - out of main storage\.\n)?|\n)*'
                   rb'(--- Good bye\. \(999\) ---\n\n--- Spent ---\n\n)?')
SANITIZER = re.compile(rb'ERROR: (Address|Leak)Sanitizer|runtime error:|UndefinedBehaviorSanitizer|'
                       rb'terminate called|SERIOUS INTERNAL ERROR')


class Case:
    def __init__(self, path):
        self.path = path
        self.name = os.path.basename(path)[:-len('.case')]
        s = parse(path)
        self.stdin = s.get('stdin', b'') + TAIL
        opts = s.get('options', b'-q').split()
        # Quiet mode is dropped for the prompts; runs that print times cannot be compared.
        timed = any(o in (b'-t', b'-p') or o.startswith((b'-pp', b'-i')) for o in opts)
        # The step prompt reads inputs of its own within a run: its units end alone.
        self.usable = (all(b'q' not in o or o == b'-q' for o in opts) and not timed
                       and not self.name.startswith(('main-', 'trace-')))
        self.opts = [o.decode() for o in opts if o != b'-q']
        self.standalone = self.name.startswith('faults-')
        self.parallel = any(o.startswith(b'-c') for o in opts)


def run(binary, injector, case, n, kind='alloc', persistent=False):
    """(status or None on a hang, output with its time lines blanked, counted, failed, marked)."""
    variable, field = KINDS[kind]
    with tempfile.TemporaryDirectory() as d:
        open(os.path.join(d, 'failalloc-mark'), 'w').close()
        log = os.path.join(d, '.failalloc')
        env = dict(os.environ, LD_PRELOAD=injector, FAILALLOC_LOG=log, EDITOR='true')
        env[variable] = str(n)
        if persistent:
            env['FAILALLOC_PERSIST'] = '1'
        env['ASAN_OPTIONS'] = 'verify_asan_link_order=0:allocator_may_return_null=1:detect_leaks=1'
        env.setdefault('LSAN_OPTIONS', 'use_stacks=0:use_registers=0')
        # Standard input is a file, so that its reads are the same in every
        # run (a pipe's follow when its writer writes) and so the Nth call is.
        given = os.path.join(d, '.stdin')
        with open(given, 'wb') as f:
            f.write(case.stdin)
        try:
            with open(given, 'rb') as f:
                p = subprocess.run([binary] + case.opts, stdin=f, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, cwd=d, timeout=HANG, env=env)
        except subprocess.TimeoutExpired:
            return None, b'', 0, False, -1
        counted, failed, marked = 0, False, -1
        if os.path.exists(log):
            fields = open(log).read().split()
            counted, marked = int(fields[field]), int(fields[2])
            failed = fields[1] == '1' if kind == 'alloc' else 0 < n <= counted
        return p.returncode, SPENT.sub(b'--- Spent ---', p.stdout), counted, failed, marked


def segments(output):
    return PROMPT.split(output)


def firstfailure(normal, got):
    """(what is wrong or None, the inputs printed, the first that met a 27, where in it)."""
    status, out, _, failed, _ = got
    if status is None:
        return 'hang', None, None, None
    m = SANITIZER.search(out)
    if m:
        at = out.rfind(b'\n', 0, max(0, m.start() - 200)) + 1
        return 'sanitizer or abort: %r' % out[at:m.start() + 300], None, None, None
    if status != normal[0]:
        return 'exit status %r' % status, None, None, None
    if not failed or out == normal[1]:
        return None, None, None, None
    want, have = segments(normal[1]), segments(out)
    first = next((i for i, s in enumerate(have) if NOMEMORY in s), None)
    if first is None:
        return 'the failure changed the output without a 27', None, None, None
    if have[:first] != want[:first]:
        i = next(i for i in range(first) if i >= len(want) or have[i] != want[i])
        return 'input %d printed %r before the 27, without a failure %r' % (
            i, have[i][:300], want[i][:300] if i < len(want) else None), None, None, None
    at = have[first].index(NOMEMORY)
    if first < len(want) and not want[first].startswith(have[first][:at]):
        return 'input %d printed %r before its 27, without a failure %r' % (
            first, have[first][:300], want[first][:300]), None, None, None
    return None, have, first, at


def persistentverdict(normal, got):
    """None when a run whose allocations fail from the Nth on is sound, else what is wrong."""
    wrong, have, first, at = firstfailure(normal, got)
    if wrong or have is None:
        return wrong
    want = segments(normal[1])
    rest = [have[first][at + len(NOMEMORY):]] + have[first + 1:]
    for i, printed in enumerate(rest, first):
        if i > first and i < len(want) and printed == want[i]:
            continue  # an input that needs no storage (names, addresses, the stack's count) works
        m = LATER.fullmatch(printed)
        if not m or (i == first and m.group(1)):
            return 'input %d printed %r while no storage could be had' % (i, printed[:300])
    return None


def verdict(normal, got, before_mark, standalone):
    """None when the run with a failure is sound, else what is wrong."""
    wrong, have, first, at = firstfailure(normal, got)
    if wrong or have is None:
        return wrong
    want = segments(normal[1])
    rest = have[first][at + len(NOMEMORY):]
    if not ABANDONED.fullmatch(rest) and first < len(have) - 1:
        return 'input %d went on after its 27: %r' % (first, rest[:300])
    if standalone and have[first + 1:] != want[first + 1:]:
        i = next((i for i in range(first + 1, len(have)) if i >= len(want) or have[i] != want[i]), len(have))
        return 'input %d after the 27 printed %r, without a failure %r' % (
            i, have[i][:300] if i < len(have) else None, want[i][:300] if i < len(want) else None)
    if before_mark and have[-CHECKED:] != want[-CHECKED:]:
        return 'the inputs after the case printed %r, without a failure %r' % (
            b'|'.join(have[-CHECKED:])[:400], b'|'.join(want[-CHECKED:])[:400])
    return None


def readverdict(normal, got):
    """None when the run with a failed read is sound, else what is wrong."""
    status, out, _, failed, _ = got
    want, have = segments(normal[1]), segments(out)
    first = next((i for i, s in enumerate(have) if NOREAD in s), None)
    if not failed or (first is None and status == normal[0] and out == normal[1]):
        return None  # the read failed at the very end, or did not matter
    if first is None:
        return 'the failure changed the output without a 105'
    if have[:first] != want[:first]:
        return 'input %d printed %r before the 105, without a failure %r' % (
            first - 1, have[first - 1][:300], want[first - 1][:300] if first - 1 < len(want) else None)
    at = have[first].index(NOREAD)
    if first < len(want) and not want[first].startswith(have[first][:at]):
        return 'input %d printed %r before its 105, without a failure %r' % (first, have[first][:300], want[first][:300])
    rest = have[first][at + len(NOREAD):]
    if status == 1:  # standard input: the run ends there, with at most a prompt more
        after = b''.join([rest] + have[first + 1:]).replace(b'\n--- Good bye. (999) ---\n', b'')
        if after.replace(b'--- Spent ---', b'').strip():
            return 'the run went on after standard input failed: %r' % b'|'.join(have[first:])[:400]
        return None
    if status != normal[0]:
        return 'exit status %r' % status
    if not UNREAD.fullmatch(rest) and first < len(have) - 1:
        return 'input %d went on after its 105: %r' % (first, rest[:300])
    if first < len(have) - CHECKED and have[-CHECKED:] != want[-CHECKED:]:
        return 'the inputs after the case printed %r, without a failure %r' % (
            b'|'.join(have[-CHECKED:])[:400], b'|'.join(want[-CHECKED:])[:400])
    return None


def threadverdict(normal, got):
    """None when a run that started fewer threads printed what it prints with all."""
    status, out = got[0], got[1]
    if status != normal[0] or FEWER.sub(b'', out) != normal[1]:
        return 'with fewer threads: status %r, %r' % (status, FEWER.sub(b'', out)[:400])
    return None


def chosen(counted, all_up_to, sample):
    if counted <= all_up_to:
        return list(range(1, counted + 1))
    step = counted / sample
    return sorted({max(1, min(counted, int(step * k + step / 2))) for k in range(sample)})


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('injector')
    ap.add_argument('cases', nargs='*')
    ap.add_argument('--cases', dest='listfile')
    ap.add_argument('--all-up-to', type=int, default=400)
    ap.add_argument('--sample', type=int, default=150)
    ap.add_argument('--persistent', action='store_true', help='fail every allocation from the Nth on')
    ap.add_argument('--jobs', type=int, default=len(os.sched_getaffinity(0)))
    ap.add_argument('--report')
    ap.add_argument('--fail', choices=sorted(KINDS), default='alloc')
    a = ap.parse_args()
    binary, injector = os.path.abspath(a.binary), os.path.abspath(a.injector)
    here = os.path.dirname(os.path.abspath(__file__))
    paths = list(a.cases)
    if a.listfile:
        for line in open(a.listfile):
            line = line.split('#')[0].strip()
            if line:
                paths.append(os.path.join(here, '..', 'cases', line + '.case'))
    cases = [Case(p) for p in paths]
    counts = {'runs': 0, 'failed': 0, 'hang': 0, 'crash': 0, 'sanitizer': 0, 'wrong': 0}
    problems = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for case in cases:
            if not case.usable or (a.fail == 'thread' and not case.parallel):
                print('%s: skipped (its options)' % case.name)
                continue
            normal = run(binary, injector, case, 0, a.fail)
            if normal[0] is None or normal[4] < 0 or not segments(normal[1])[-2].endswith(b'\n\n 3'):
                print('%s: skipped (without a failure, the inputs after it do not run)' % case.name)
                continue
            ns = chosen(normal[2], a.all_up_to, a.sample)
            results = pool.map(lambda n: (n, run(binary, injector, case, n, a.fail, a.persistent)), ns)
            bad = 0
            for n, got in results:
                counts['runs'] += 1
                counts['failed'] += got[3]
                if got[0] is not None and SANITIZER.search(got[1]) is None and a.fail != 'alloc':
                    v = (readverdict if a.fail == 'read' else threadverdict)(normal, got)
                elif a.persistent:
                    v = persistentverdict(normal, got)
                else:
                    v = verdict(normal, got, got[3] and n <= normal[4], case.standalone)
                if v:
                    bad += 1
                    kind = ('hang' if v == 'hang' else 'sanitizer' if v.startswith('sanitizer') else
                            'crash' if v.startswith('exit') else 'wrong')
                    counts[kind] += 1
                    problems.append((case.name, n, v))
                    if a.report:
                        os.makedirs(a.report, exist_ok=True)
                        with open(os.path.join(a.report, '%s-%d.out' % (case.name, n)), 'wb') as f:
                            f.write(got[1])
            print('%s: %d %s calls, %d runs, %d unsound' % (case.name, normal[2], a.fail, len(ns), bad), flush=True)
    for name, n, v in problems[:200]:
        print('%s N=%d: %s' % (name, n, v))
    print('runs %%(runs)d, %s calls failed %%(failed)d: %%(crash)d crashes, %%(hang)d hangs, '
          '%%(sanitizer)d sanitizer reports or aborts, %%(wrong)d wrong outputs' % a.fail % counts)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
