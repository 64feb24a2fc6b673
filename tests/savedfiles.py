#!/usr/bin/env python3
"""Files that fail as they are written, and saved states cut short.

usage: tests/savedfiles.py BINARY INJECTOR [JOBS]   (JOBS: runs at once, default
       the processors it may use)

- Every word that writes a file, with the disk full at each write in turn
  (the injector fails the Nth stdio write with ENOSPC) and with a file-size
  limit (ulimit -f) at several sizes: the file that was there stays byte for
  byte, "103 - file can't be written to." is reported naming the word (and the
  limit's signal ends nothing), no temporary file is left, and the next input
  runs. A write that succeeds replaces the file and keeps its mode, and writes
  through a link to the file it leads to.
- A varied saved state cut at every byte: LOAD (and READ, at every fifth
  byte) either refuses it with 105, the stack and the names as they were,
  or loads it whole.
"""
import concurrent.futures
import os
import re
import resource
import subprocess
import sys
import tempfile

from limits import HANG

SPENT = re.compile(rb'--- Spent: [0-9:.]+ ---')
FAILED = b"103 - file can't be written to."
OLD = b'the file as it was\n' * 40
NEXT = b' 1 2 ADD .\n'

SMALL = b"(1 2 3) @x SET 'text' @y SET 4.5 "
LARGE = SMALL + b'2000 INTERVAL @big SET 2000 INTERVAL '
# The word, what it writes from, and whether it adds to the file.
WORDS = [
    (b"'f' SAVE .", False),
    (b"'f' REMEMBER .", False),
    (b"'f' DUMPSTACK .", False),
    (b"'f' WRITE .", False),
    (b"'f' TEXTWRITE .", False),
    (b"'f' APPEND .", True),
    (b"'f' TEXTAPPEND .", True),
]


def run(binary, d, text, env=None, limit=None):
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    env = dict(os.environ, **(env or {}))
    env.setdefault('ASAN_OPTIONS', 'verify_asan_link_order=0') # the injector comes first
    env.setdefault('LSAN_OPTIONS', 'use_stacks=0:use_registers=0')
    p = subprocess.run([binary, '-q'], input=text, capture_output=True, cwd=d, timeout=HANG, env=env,
                       preexec_fn=limited if limit else None)
    return p.returncode, SPENT.sub(b'', p.stdout), p.stderr


def writes(binary, injector, d, text):
    log = os.path.join(d, '.log')
    run(binary, d, text, {'LD_PRELOAD': injector, 'FAILALLOC_LOG': log})
    n = int(open(log).read().split()[3])
    os.remove(log)
    return n


def failedwrite(binary, d, text, what, env=None, limit=None):
    """What is wrong with a run whose write fails, or None."""
    path = os.path.join(d, 'f')
    with open(path, 'wb') as f:
        f.write(OLD)
    status, out, err = run(binary, d, text + NEXT, env, limit)
    wrong = []
    if status != 0:
        wrong.append('exit status %r' % status)
    name = text.split()[-2]  # the word that writes: the report names it
    if FAILED + b'\n\nInstruction:\n . OPERATOR:\t\t' + name not in err:
        wrong.append('no 103 naming %s reported: %r' % (name.decode(), err[-300:]))
    if not out.rstrip().endswith(b' 3'):
        wrong.append('the next input did not run: %r' % out[-200:])
    if open(path, 'rb').read() != OLD:
        wrong.append('the old file changed')
    left = sorted(set(os.listdir(d)) - {'f'})
    if left:
        wrong.append('left behind: %s' % left)
        for n in left:
            os.remove(os.path.join(d, n))
    return '%s: %s' % (what, '; '.join(wrong)) if wrong else None


def writefailures(binary, injector, pool):
    def failures(word):  # a word at a time, each in a directory of its own
        found = []
        with tempfile.TemporaryDirectory() as d:
            text = SMALL + word
            for k in range(1, writes(binary, injector, d, text) + 1):
                found.append(failedwrite(binary, d, text, '%s, write %d failed' % (word.decode(), k),
                                         {'LD_PRELOAD': injector, 'FAILWRITE_AT': str(k)}))
            for limit in (1, 700, 4096):
                found.append(failedwrite(binary, d, LARGE + word, '%s, ulimit -f %d bytes' % (word.decode(), limit),
                                         limit=limit))
        return found
    return [f for found in pool.map(failures, [word for word, _ in WORDS]) for f in found if f]


def replacements(binary):
    """A write that succeeds takes the old file's place, its mode, and a link's target."""
    failures = []
    with tempfile.TemporaryDirectory() as d:
        target = os.path.join(d, 'real')
        with open(target, 'wb') as f:
            f.write(OLD)
        os.chmod(target, 0o640)
        os.symlink('real', os.path.join(d, 'f'))
        for word, adds in WORDS:
            status, _, err = run(binary, d, SMALL + word + b'\n')
            now = open(target, 'rb').read()
            if status or err or now == OLD or adds != now.startswith(OLD):
                failures.append('%s: status %r, %r, the file %r' % (word.decode(), status, err[:200], now[:100]))
            if not os.path.islink(os.path.join(d, 'f')) or os.stat(target).st_mode & 0o777 != 0o640:
                failures.append('%s: the link or the mode was not kept' % word.decode())
            if sorted(os.listdir(d)) != ['f', 'real']:
                failures.append('%s: left behind: %s' % (word.decode(), os.listdir(d)))
            with open(target, 'wb') as f:
                f.write(OLD)
    return failures


STATE = (b"(1 2 3) @a SET 2.5 @b SET 'some text' @c SET ((1 2) 'ab' 3i4 (5 (6 7))) @d SET "
         b"MONADIC 1 ADD ; @inc SET (1 2 3 4 5 6) [2 3] @m SET "
         b"7 'seven' (0.5 1.5) 1i2j3k4l5m6n7o8 's' SAVE .\n")
SENTINEL = b"CLEAR 'before' @keep SET 11 22 "
SHOW = b" . '' DUMPSTACK . 'n' REMEMBER 'n' TEXTREAD .\n"


def cuts(binary, pool):
    failures = []
    with tempfile.TemporaryDirectory() as d:
        run(binary, d, STATE)
        saved = open(os.path.join(d, 's'), 'rb').read()

        def state(word, cut):
            with tempfile.TemporaryDirectory() as e:
                with open(os.path.join(e, 'cut'), 'wb') as f:
                    f.write(saved[:cut])
                status, out, err = run(binary, e, SENTINEL + b"'cut' " + word + SHOW)
                return status, out, b'105 - ' in err

        for word, step in ((b'LOAD', 1), (b'READ', 5)):
            whole = state(word, len(saved))[1]
            with tempfile.TemporaryDirectory() as e: # no file to load: refused as a cut one is
                refused = run(binary, e, SENTINEL + b"'cut' " + word + SHOW)[1]
            results = pool.map(lambda c: (c, state(word, c)), range(0, len(saved), step))
            for c, (status, out, said) in results:
                if status != 0 or not ((said and out == refused) or (not said and out == whole)):
                    failures.append('%s of the state cut at byte %d of %d: status %r, 105 %s, %r' % (
                        word.decode(), c, len(saved), status, 'said' if said else 'not said', out[-300:]))
    return failures[:20]


def main():
    binary, injector = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else len(os.sched_getaffinity(0))
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        failures = writefailures(binary, injector, pool) + replacements(binary) + cuts(binary, pool)
    for f in failures[:40]:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
