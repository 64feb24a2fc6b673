#!/usr/bin/env python3
"""What the case files cannot set up: the environment and the output device.

usage: tests/process.py BINARY

- EDIT removes its temporary file on every path: the editor (a script named by
  EDITOR) writes a text that ends in an error that jumps, or leaves the text
  as it was, and notes the file's name; afterwards no such file is left.
- A failed write to standard output (a full device) is reported once on
  standard error and the run's exit status is not 0; a run that writes its
  output has status 0 and says nothing of it.
- Out of memory (an address-space limit), a half-made value is given up and
  the run ends at end of input, serially and with coprocessors alike (not
  under a sanitizer, whose shadow memory needs the address space).
- An interrupt (Ctrl-C) stops a long run (a SLEEP), serially and with
  coprocessors: the notice, the top value given up, and the next input runs.
"""
import os
import re
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

EDITOR = '''#!/bin/sh
echo "$1" >> "%s"
printf '%%s\\n' '%s' > "$1"
'''

FAILED = b'\nError: the standard output could not be written.\n'


def edit(binary, d, text, program):
    names = os.path.join(d, 'names')
    editor = os.path.join(d, 'editor')
    with open(editor, 'w') as f:
        f.write(EDITOR % (names, text))
    os.chmod(editor, stat.S_IRWXU)
    env = dict(os.environ, EDITOR=editor)
    p = subprocess.run([binary, '-q'], input=program, capture_output=True, cwd=d, env=env, timeout=60)
    edited = open(names).read().split()
    os.remove(names)
    return p, edited


def sanitized(binary):
    data = open(binary, 'rb').read()
    return b'__asan_init' in data or b'__tsan_init' in data


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (600_000_000, 600_000_000))


def outofmemory(binary, d):
    """The failures of a grid that does not fit, serially and with -c3."""
    program = b'4i4j4k4l20000 INTERVAL DISCARD 4.\n5.\n'
    runs = []
    for opts in ([], ['-c3']):
        try:
            p = subprocess.run([binary, '-q'] + opts, input=program, capture_output=True, cwd=d,
                               preexec_fn=limited, timeout=60)
        except subprocess.TimeoutExpired:
            return ['out of memory, %s: the run did not end' % ' '.join(opts)]
        runs.append((re.sub(rb'--- Spent: [0-9:.]+ ---', b'', p.stdout), p.stderr, p.returncode))
    failures = []
    if runs[0] != runs[1]:
        failures.append('out of memory: serial %r, -c3 %r' % (runs[0], runs[1]))
    if b' 5' not in runs[0][0] or runs[0][1].count(b'27 - ') != 1:
        failures.append('out of memory: the next input did not run, or 27 not said once: %r' % (runs[0],))
    return failures


def interrupt(binary, d, opts):
    """Ctrl-C during a long SLEEP, then one more input. An interrupt that comes
    while the input is still read is ignored, so it is sent again after a while."""
    p = subprocess.Popen([binary, '-q'] + opts, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, cwd=d)
    out = bytearray()
    reader = threading.Thread(target=lambda: [out.extend(c) for c in iter(lambda: os.read(p.stdout.fileno(), 4096), b'')])
    reader.start()

    def send(text, until, poke=None):
        p.stdin.write(text)
        p.stdin.flush()
        for tick in range(300):
            if until in out or p.poll() is not None:
                break
            time.sleep(0.1)
            if poke and tick % 20 == 2:
                p.send_signal(poke)

    try:
        send(b"'kept' .\n", b'kept')  # from here on the prompt loop handles interrupts
        send(b'60 SLEEP .\n', b'** User interrupt. **', signal.SIGINT)
        p.stdin.write(b'1 2 ADD .\n')
        p.stdin.close()
        p.wait(timeout=30)
    except (BrokenPipeError, subprocess.TimeoutExpired):
        p.kill()
        p.wait()
    reader.join()
    p.stdout.close()
    err = p.stderr.read()
    p.stderr.close()
    if p.returncode != 0 or b'-- - Discarding the bad TOS value...' not in out or b'\n\n 3\n' not in out:
        return ['an interrupt, %s: status %r, stdout %r, stderr %r'
                % (' '.join(opts) or 'serial', p.returncode, bytes(out[-300:]), err[:3000])]
    return []


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as d:
        for what, text, program in [
            ('an error that jumps', '(1 2) (1 2 3) ADD 4', b'5 EDIT . 7 .\n'),
            ('a text that runs', '2 3 ADD', b'5 EDIT . 7 .\n'),
            ('read back as text', 'abc', b'5 TEXTEDIT .\n'),
            ('an empty stack', '1', b'EDIT .\n'),
        ]:
            p, edited = edit(binary, d, text, program)
            if not edited:
                failures.append('EDIT, %s: the editor did not run: %r' % (what, p.stderr[:200]))
            left = [n for n in edited if os.path.exists(n)]
            if left:
                failures.append('EDIT, %s: the temporary file is left behind: %s' % (what, left))
                for n in left:
                    os.remove(n)
        with open('/dev/full', 'wb') as full:
            for program in (b'1 2 ADD .\n', b"(1000 INTERVAL) '' DUMPSTACK .\n"):
                p = subprocess.run([binary, '-q'], input=program, stdout=full, stderr=subprocess.PIPE, cwd=d)
                if p.returncode == 0 or p.stderr.count(FAILED) != 1:
                    failures.append('output to a full device: status %d, stderr %r' % (p.returncode, p.stderr))
        p = subprocess.run([binary, '-q'], input=b'1 2 ADD .\n', capture_output=True, cwd=d)
        if p.returncode != 0 or p.stderr:
            failures.append('a plain run: status %d, stderr %r' % (p.returncode, p.stderr))
        for opts in ([], ['-c3']):
            failures += interrupt(binary, d, opts)
        if not sanitized(binary):
            failures += outofmemory(binary, d)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
