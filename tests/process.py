#!/usr/bin/env python3
"""What the case files cannot set up: the environment and the output device.

usage: tests/process.py BINARY

- EDIT removes its temporary file on every path: the editor (a script named by
  EDITOR) writes a text that ends in an error that jumps, or leaves the text
  as it was, and notes the file's name; afterwards no such file is left.
- A failed write to standard output (a full device) is reported once on
  standard error and the run's exit status is not 0; a run that writes its
  output has status 0 and says nothing of it. Error reports that cannot be
  written (standard error full or closed) are said once on standard output,
  with status 1, and a file the run opens never takes the closed stream's
  place. A stack limit too small for any work is named in the 27 it gives.
- Out of memory (an address-space limit), a half-made value is given up and
  the run ends at end of input, serially and with coprocessors alike (not
  under a sanitizer, whose shadow memory needs the address space); a string
  literal that does not fit is given up once, its rest only read; octonions
  made in place or copied until storage fails are given back, and the next
  input runs under the same limit.
- An interrupt (Ctrl-C) stops a long run (SLEEP, an endless JUMP, DEAL, a
  listing), serially and with coprocessors: the notice once, a value the input
  made given up, the values earlier inputs left kept, and the next input runs;
  also when a second one follows close behind, or one comes just before or
  after an input runs. It ends as well a wait on a pipe that nobody writes to
  (TEXTREAD, LOAD, EDIT's reading back) or reads from (SAVE). A long word
  ends first, and its result is what is given up, also when the input began
  with CLEAR below what earlier inputs left; an interrupted LOOP leaves its
  running value below it. At the step prompt an interrupt does nothing. After
  a listing is interrupted, every writer writes source text that reads back
  as the value written. An interrupt early in a run with many coprocessor
  threads is the session's, not the end of the process.
- Pipes and reads that fail: READ, LOAD and TEXTREAD of a pipe give what they
  give of a file; standard input that cannot be read (a directory) ends the
  run with 105 and a status that is not 0; EDIT and TEXTEDIT of what the
  editor left as a directory report 105, the value staying, and nothing of
  it is left behind.
- A signal that ends the run (SIGTERM, SIGHUP) while the editor runs ends it
  by that signal, and EDIT's temporary file goes with it.
- Units far past their bound of records (2,000,000 records, a line of 20,000
  numbers, a function body, an EXECUTEd text, a unit INPUT reads): each is
  refused with one 807 that tells how many records it had, and the next
  input runs.

Every wait is for an event (an output, the run's end, its input read), with a
limit that only a run that hangs reaches: a loaded machine makes the test
slower, never wrong.
"""
import array
import fcntl
import os
import re
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import threading
import time

from limits import HANG

EDITOR = '''#!/bin/sh
echo "$1" >> "%s"
printf '%%s\\n' '%s' > "$1"
'''

FAILED = b'\nError: the standard output could not be written.\n'


# An editor that leaves the file as something else: a directory, a pipe.
REPLACING = '''#!/bin/sh
echo "$1" >> "%s"
rm -f "$1"
%s "$1"
'''


def editor(d, script):
    path = os.path.join(d, 'editor')
    with open(path, 'w') as f:
        f.write(script)
    os.chmod(path, stat.S_IRWXU)
    return dict(os.environ, EDITOR=path)


def edit(binary, d, text, program, script=EDITOR):
    names = os.path.join(d, 'names')
    env = editor(d, script % (names, text))
    p = subprocess.run([binary, '-q'], input=program, capture_output=True, cwd=d, env=env, timeout=HANG)
    edited = open(names).read().split()
    os.remove(names)
    return p, edited


def sanitized(binary):
    data = open(binary, 'rb').read()
    return b'__asan_init' in data or b'__tsan_init' in data


def limited():
    resource.setrlimit(resource.RLIMIT_AS, (600_000_000, 600_000_000))


# A grid that does not fit, which is given up as it is made, and a literal
# that does not, whose input is given up as it is translated: once its
# storage has failed, the rest of the literal is only read, not grown again.
NOFIT = [(b'4i4j4k4l20000 INTERVAL DISCARD 4.\n5.\n',
          b'\nException processing:...\n-- - Discarding the bad TOS value...\n\n\n 5\n\n\n'),
         (b"'" + b'a. ' * 12_000_000 + b"' SHAPE DISCARD 4.\n5.\n", b'\n\n 5\n\n\n')]


def outofmemory(binary, d):
    """The failures of what does not fit, serially and with -c3."""
    failures = []
    for program, printed in NOFIT:
        runs = []
        for opts in ([], ['-c3']):
            try:
                p = subprocess.run([binary, '-q'] + opts, input=program, capture_output=True, cwd=d,
                                   preexec_fn=limited, timeout=HANG)
            except subprocess.TimeoutExpired:
                return ['out of memory, %s: the run did not end' % ' '.join(opts)]
            runs.append((re.sub(rb'--- Spent: [0-9:.]+ ---', b'', p.stdout), p.stderr, p.returncode))
        if runs[0] != runs[1]:
            failures.append('out of memory: serial %r, -c3 %r' % (runs[0], runs[1]))
        if runs[0][0] != printed or runs[0][1].count(b'27 - ') != 1:
            failures.append('out of memory: the next input did not run alone, or 27 not said once: %r'
                            % ((runs[0][0][:300], runs[0][1][:300], runs[0][2]),))
    return failures


# Octonions worked where they are, or copied, each with a component block of
# its own, until storage fails: what the abandoned word made is given back,
# so that the next input runs under the same limit, with coprocessors too;
# serially, a value that needs nearly all of the address space fits again.
OCTONIONS = [b'5000000 INTERVAL 1i2j3k4l5m6n7o8 ADD SHAPE .\n', b'5000000 INTERVAL 1i2j3k4l5m6n7o8 MULTIPLY SHAPE .\n',
             b'1i2j3k4l5m6n7o8 8000000 RESHAPE SHAPE .\n', b'1i2j3k4l5m6n7o8 2 RESHAPE 6000000 RESHAPE SHAPE .\n']
OCTONIONSAFTER = [([], b"CLEAR 'after' .\nCLEAR 9000000 INTERVAL SHAPE .\n", b'\n\nafter\n\n 9000000'),
                  (['-c3'], b"CLEAR 'after' .\n", b'\n\nafter'), (['-c7', '-th2'], b"CLEAR 'after' .\n", b'\n\nafter')]


def octonionsfail(binary, d):
    failures = []
    for program in OCTONIONS:
        for opts, after, printed in OCTONIONSAFTER:
            try:
                p = subprocess.run([binary, '-q'] + opts, input=program + after, capture_output=True, cwd=d,
                                   preexec_fn=limited, timeout=HANG)
            except subprocess.TimeoutExpired:
                return ['octonions out of memory, %s: the run did not end' % ' '.join(opts)]
            out = re.sub(rb'\n--- Spent: [0-9:.]+ ---\n\n', b'', p.stdout)
            if out != b'\nException processing:...\n-- - Discarding the bad TOS value...\n' + printed or \
                    p.stderr.count(b'27 - ') != 1:
                failures.append('octonions out of memory, %s: %r gives back nothing: %r %r'
                                % (' '.join(opts), program, out[:300], p.stderr[:300]))
    return failures


NOTICE = b'** User interrupt. **'
DISCARDED = b'-- - Discarding the bad TOS value...'


class session:
    """The interpreter fed one input at a time, its output read as it comes."""

    def __init__(self, binary, d, opts, env=None):
        self.p = subprocess.Popen([binary, '-q'] + opts, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, cwd=d, env=env)
        self.out = bytearray()
        self.ended = False
        self.printed = threading.Condition()
        self.reader = threading.Thread(target=self.read)
        self.reader.start()

    def read(self):
        for c in iter(lambda: os.read(self.p.stdout.fileno(), 4096), b''):
            with self.printed:
                self.out.extend(c)
                self.printed.notify_all()
        with self.printed:
            self.ended = True
            self.printed.notify_all()

    def waitfor(self, text, start, again=False):
        """Waits until `text` is printed after `start` or the output ends; with
        `again`, sends Ctrl-C every 2 s meanwhile. True when it was printed."""
        end = poked = time.monotonic()
        end += HANG
        seen = start  # where the search goes on: a listing prints megabytes
        with self.printed:
            while True:
                if self.out.find(text, seen) >= 0:
                    return True
                seen = max(start, len(self.out) - len(text))
                now = time.monotonic()
                if self.ended or now >= end:
                    return False
                if again and now >= poked + 2:
                    self.interrupt()
                    poked = now
                self.printed.wait(min(end, poked + 2) - now if again else end - now)

    def consumed(self):
        """Waits until the run has read all that was written to it: a pipe
        tells no one when it is emptied, so it is looked at every millisecond."""
        unread = array.array('i', [0])
        end = time.monotonic() + HANG
        while self.p.poll() is None and time.monotonic() < end:
            fcntl.ioctl(self.p.stdin.fileno(), termios.FIONREAD, unread)
            if not unread[0]:
                return
            time.sleep(0.001)

    def waiting(self):
        """Waits until the run sleeps, as it does in a read of its standard input
        and nowhere else while it shows a prompt (seen asleep twice, 5 ms apart):
        an interrupt then comes while the run ignores it, not as it gets there."""
        end = time.monotonic() + HANG
        asleep = 0
        while asleep < 2 and self.p.poll() is None and time.monotonic() < end:
            try:
                with open('/proc/%d/stat' % self.p.pid) as f:
                    state = f.read().rsplit(')', 1)[1].split()[0]
            except OSError:
                return
            asleep = asleep + 1 if state == 'S' else 0
            time.sleep(0.005)

    def interrupt(self):
        if self.p.poll() is None:
            self.p.send_signal(signal.SIGINT)

    def send(self, text, until=None, pokes=(), again=False, after=None):
        """Writes an input and sends Ctrl-C at each of `pokes` seconds after the
        run has read it (or, with `after`, after that is printed), then, with
        `again`, every 2 s until `until` is printed. An interrupt that comes
        while an input is still read is ignored: `again` sends another."""
        start = len(self.out)
        try:
            self.p.stdin.write(text)
            self.p.stdin.flush()
        except BrokenPipeError:  # the run is over: close() says how
            return b''
        if after:
            self.waitfor(after, start)
        else:
            self.consumed()
        began = time.monotonic()
        for delay in pokes:
            time.sleep(max(0.0, began + delay - time.monotonic()))
            self.interrupt()
        if until:
            self.waitfor(until, start, again)
        return bytes(self.out[start:])

    def close(self):
        """(status, or None when the run did not end; all of standard output; standard error)."""
        status = None
        try:
            self.p.stdin.close()
            status = self.p.wait(timeout=HANG)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.p.kill()
            self.p.wait()
        self.reader.join()
        self.p.stdout.close()
        err = self.p.stderr.read()
        self.p.stderr.close()
        return status, bytes(self.out), err


def interrupted(what, s, checks):
    """The failures of an interrupted session: it must end by itself with status
    0, print nothing on standard error (a sanitizer's report), and pass `checks`."""
    status, out, err = s.close()
    bad = [c for c, ok in checks(out) if not ok]
    if status != 0 or err or bad:
        return ['an interrupt, %s: status %r, failed %s, stdout %r, stderr %r'
                % (what, status, bad, out[-400:], err[:3000])]
    return []


def sleeping(binary, d, opts):
    """Ctrl-C during a SLEEP that only the interrupt ends, then one more input.
    SLEEP's argument is the input's own value: it is given up."""
    s = session(binary, d, opts)
    s.send(b"'kept' .\n", b'kept')
    s.send(b'3600 SLEEP .\n', NOTICE, pokes=(0.2,), again=True)
    s.send(b'1 2 ADD .\n', b'\n\n 3')
    return interrupted('SLEEP, %s' % (' '.join(opts) or 'serial'), s, lambda out: [
        ('notice and discard', out.count(NOTICE) == 1 and DISCARDED in out),
        ('next input', b'\n\n 3\n' in out)])


def stopped(binary, d, opts, program, pokes, tidy=b'', env=None, after=None):
    """Ctrl-C (once, or twice close together) during a long run: the record or
    the step of a word in the middle of which it lands ends whole. The next
    input (after `tidy`) runs, and 'kept', which an earlier input left, is
    still at the bottom of the stack. An interrupt is taken or ignored before
    the run reads on, so the next input is sent at once."""
    s = session(binary, d, opts, env)
    s.send(b"'kept' .\n", b'kept')
    s.send(program, NOTICE, pokes=pokes, again=True, after=after)
    s.send(tidy + b'1 2 ADD .\n', b'\n\n 3')
    dumped = s.send(b"'' DUMPSTACK .\n", b'\n.\n')
    return interrupted('%r, %s, signals at %s' % (program, ' '.join(opts) or 'serial', pokes), s, lambda out: [
        ('one notice', out.count(NOTICE) == 1),
        ('next input', b'\n\n 3\n' in out),
        ('kept stays', dumped.lstrip().startswith(b"'kept'\n"))])


def givenup(binary, d, opts, program, below):
    """Ctrl-C during a long word or a LOOP: the value on top when the interrupt is
    taken is given up for the empty vector, and what the input put below it stays
    (`below` tells those values from the dump's lines), above 'kept'."""
    s = session(binary, d, opts)
    s.send(b"'kept' .\n", b'kept')
    s.send(program, NOTICE, pokes=(0.05,), again=True)
    lines = [l.strip() for l in s.send(b"'' DUMPSTACK .\n", b'\n.\n').split(b'\n') if l.strip()]
    stack = lines[:lines.index(b'.')] if b'.' in lines else lines  # a value a line, up to the dump's end
    return interrupted('%r, %s, the values left' % (program, ' '.join(opts) or 'serial'), s, lambda out: [
        ('one notice', out.count(NOTICE) == 1),
        ('kept, what the input left, the empty vector',
         stack[:1] == [b"'kept'"] and stack[-1:] == [b'#NIL'] and below(stack[1:-1]))])


def cleared(binary, d):
    """Ctrl-C during a long word of an input that begins with CLEAR, below which
    earlier inputs had left more values than it makes: what it took is its
    own, and the value on top is given up all the same."""
    s = session(binary, d, [])
    s.send(b"'a' 'b' 'c' 'd' .\n", b'd')
    s.send(b'CLEAR 7 1000000 INTERVAL 1.5 BINOMIAL SUM DISCARD 3600 SLEEP .\n', NOTICE, pokes=(0.05,), again=True)
    dumped = s.send(b"'' DUMPSTACK .\n", b'\n.\n')
    return interrupted('a long word after CLEAR', s, lambda out: [
        ('one notice', out.count(NOTICE) == 1),
        ('7 and the empty vector', dumped.split()[:3] == [b'7', b'#NIL', b'.'])])


# Values whose source form differs from their listing, and the literal each reads back as.
WRITTEN = [(b'one', b"'a' RAVEL"), (b'holes', b"(1 '' 2)"), (b'strs', b"('ab' 'c')")]


def writersafterlisting(binary, d):
    """Ctrl-C while a value is listed, then each writer: SAVE, REMEMBER and
    DUMPSTACK of the values, WRITE and DISASSEMBLE of each. What each wrote
    reads back, in a new run or at once, as the value it wrote."""
    s = session(binary, d, [])
    s.send(b''.join(b'%s @%s SET ' % (value, name) for name, value in WRITTEN) + b'.\n', b'\n-\n')
    s.send(b'600000 INTERVAL .\n', NOTICE, pokes=(0,), again=True, after=b' 1 2 3 4 5 ')
    names = b' '.join(name for name, _ in WRITTEN)
    s.send(b"CLEAR 'w.sav' REMEMBER %s 's.sav' SAVE 'd.txt' DUMPSTACK CLEAR .\n" % names, b'\n-\n')
    s.send(b' '.join(b"%s '%s.txt' WRITE DISCARD" % (name, name) for name, _ in WRITTEN) + b' .\n', b'\n-\n')
    each = b' '.join(b'%s %s EXACT MATCH' % (name, value) for name, value in WRITTEN)
    read = s.send(b'MARK ' + b' '.join(b'%s DISASSEMBLE EXECUTE %s EXACT MATCH' % (n, v) for n, v in WRITTEN) +
                  b" COLLECT . 'end' .\n", b'end')
    failures = interrupted('writers after a listing', s, lambda out: [
        ('one notice', out.count(NOTICE) == 1), ('DISASSEMBLE', b' T T T\n' in read)])
    values = b' '.join(value for _, value in WRITTEN)
    checks = [b"'w.sav' LOAD . MARK %s" % each, b"'s.sav' LOAD . MARK %s" % each,
              b"MARK MARK 'd.txt' READ COLLECT MARK %s COLLECT EXACT MATCH T T" % values,
              b'MARK ' + b' '.join(b"'%s.txt' READ %s EXACT MATCH" % (n, v) for n, v in WRITTEN)]
    for check in checks:
        p = subprocess.run([binary, '-q'], input=b'CLEAR ' + check + b" COLLECT .\n", capture_output=True,
                           cwd=d, timeout=HANG)
        if b' T T T\n' not in p.stdout or p.stderr:
            failures.append('after an interrupted listing, %r: %r %r' % (check, p.stdout[-300:], p.stderr[-300:]))
    return failures


def coprocessorsstarting(binary, d):
    """Ctrl-C as the first coprocessor threads of a run with many of them are
    started, and a few milliseconds later: it is ignored as while an input is
    read, and the run goes on."""
    failures = []
    for delay in (0, 0.001, 0.002, 0.005) * 3:
        p = subprocess.Popen([binary, '-q', '-c7', '-th2'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, cwd=d)
        end = time.monotonic() + HANG
        while p.poll() is None and time.monotonic() < end:
            try:
                if len(os.listdir('/proc/%d/task' % p.pid)) > 1:
                    break
            except OSError:
                break
        time.sleep(delay)
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(b'1 2 ADD .\n', timeout=HANG)
        if p.returncode != 0 or b'\n\n 3\n' not in out or err:
            failures.append('an interrupt %g s after the first thread: status %r, %r, %r' % (delay, p.returncode,
                                                                                           out, err))
    return failures


def stepinterrupted(binary, d):
    """Ctrl-C at the step prompt does nothing: the stepped function runs on when
    the next lines come, and its result is printed."""
    s = session(binary, d, [])
    s.send(b'MONADIC STEP 10 ADD ; @f SET .\n', b'\n-\n')
    s.send(b'5 f EXECUTE .\n', b'Inspect [1]: ')
    s.waiting()
    s.interrupt()
    s.send(b'\n\n\n', b'\n\n 15')
    s.send(b'1 2 ADD .\n', b'\n\n 3')
    return interrupted('at the step prompt', s, lambda out: [
        ('no notice', NOTICE not in out),
        ('the function ran on', b'\n\n 15\n' in out),
        ('next input', b'\n\n 3\n' in out)])


def around(binary, d, opts):
    """Ctrl-C just before, during or just after short inputs: each either ends
    its input or comes to nothing, and the session goes on."""
    s = session(binary, d, opts)
    s.send(b"'kept' .\n", b'kept')
    for k in range(12):
        s.send(b'CLEAR 1 2 ADD .\n', pokes=(0.0005 * k,))
    s.send(b"CLEAR 'done' .\n", b'done')
    return interrupted('around inputs, %s' % (' '.join(opts) or 'serial'), s, lambda out: [
        ('the last input', out.rstrip().rsplit(b'\n', 1)[0].endswith(b'\n\ndone'))])


def feed(path, data):
    """A writer that opens the pipe, writes the data and closes it."""
    def write():
        try:
            with open(path, 'wb') as f:
                f.write(data)
        except BrokenPipeError:
            pass
    t = threading.Thread(target=write)
    t.start()
    return t


def unfeed(path, t):
    """The writer ends: should the interpreter never have opened the pipe, it
    is opened here for reading."""
    t.join(30)
    if t.is_alive():
        os.close(os.open(path, os.O_RDONLY | os.O_NONBLOCK))
        t.join()


def pipes(binary, d):
    """READ, LOAD and TEXTREAD of a pipe give what they give of a file: of
    program text, whose first bytes count, and of a saved state, each larger
    than a pipe holds at once and than one read."""
    failures = []
    text = b"'first' " + b' '.join(b'%d' % i for i in range(1, 21)) + b' COUNTSTACK @n SET (' + \
        b' '.join(b'%d' % i for i in range(20000)) + b") @big SET 'last' .\n"
    with open(os.path.join(d, 't'), 'wb') as f:
        f.write(text)
    subprocess.run([binary, '-q'], input=b"CLEAR 't' READ 's' SAVE .\n", capture_output=True, cwd=d, timeout=HANG)
    fifo = os.path.join(d, 'p')
    for what in (b't', b's'):
        data = open(os.path.join(d, what.decode()), 'rb').read()
        for word in (b'READ', b'LOAD', b'TEXTREAD'):
            outs = []
            for name in (what, b'p'):
                t = feed(fifo, data) if name == b'p' else None
                p = subprocess.run([binary, '-q'], input=b"CLEAR '" + name + b"' " + word +
                                   b" . '' DUMPSTACK . n . big SUM .\n", capture_output=True, cwd=d, timeout=HANG)
                if t:
                    unfeed(fifo, t)
                outs.append((p.returncode, re.sub(rb'--- Spent: [0-9:.]+ ---', b'', p.stdout), p.stderr))
            if outs[0] != outs[1] or outs[0][0] != 0:
                failures.append('%s of a pipe: %r, of a file: %r' % (word.decode(), outs[1][1][:300], outs[0][1][:300]))
    return failures


def unreadable(binary, d):
    """Standard input that cannot be read; EDIT and TEXTEDIT of a directory."""
    failures = []
    fd = os.open(d, os.O_RDONLY)
    try:
        p = subprocess.run([binary, '-q'], stdin=fd, capture_output=True, cwd=d, timeout=HANG)
    finally:
        os.close(fd)
    if p.returncode == 0 or b"105 - file can't be read from." not in p.stderr:
        failures.append('standard input a directory: status %r, stderr %r' % (p.returncode, p.stderr))
    for program in (b'5 EDIT 7 .\nCOUNTSTACK .\n', b'5 TEXTEDIT 7 .\nCOUNTSTACK .\n'):
        p, edited = edit(binary, d, 'mkdir', program, REPLACING)
        said = p.stderr.count(b"105 - file can't be read from.") == 1
        if not said or p.returncode != 0 or not p.stdout.startswith(b'\n\n 1\n'):
            failures.append('%r of a directory: status %r, %r, %r' % (program, p.returncode, p.stdout, p.stderr))
        for n in edited:
            if os.path.exists(n):
                failures.append('%r of a directory: %s is left behind' % (program, n))
                os.rmdir(n)
    return failures


# An editor that waits until its file is removed (or 10 s have passed).
WAITING = '''#!/bin/sh
echo "$1" >> "%s"
for i in $(seq 200); do [ -e "$1" ] || exit 0; sleep 0.05; done
'''


def endedediting(binary, d):
    """A signal that ends the run while the editor runs removes EDIT's file."""
    failures = []
    names = os.path.join(d, 'names')
    for sig in (signal.SIGTERM, signal.SIGHUP):
        p = subprocess.Popen([binary, '-q'], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, cwd=d, env=editor(d, WAITING % names))
        p.stdin.write(b"'the text' EDIT .\n")
        p.stdin.flush()
        end = time.monotonic() + HANG
        while not (os.path.exists(names) and open(names).read().endswith('\n')) and time.monotonic() < end:
            time.sleep(0.01)
        p.send_signal(sig)
        p.stdin.close()
        status = p.wait(timeout=HANG)
        edited = open(names).read().split() if os.path.exists(names) else []
        left = [n for n in edited if os.path.exists(n)]
        if status != -sig or not edited or left:
            failures.append('%s while editing: status %r, edited %s, left behind %s'
                            % (signal.Signals(sig).name, status, edited, left))
        for n in left:
            os.remove(n)
        if os.path.exists(names):
            os.remove(names)
    return failures


# Units past the bound, each followed by one that runs: the unit, and the
# number of records its 807 tells.
LONGUNITS = [(b'1 ' * 2_000_000 + b'.\n', 2_000_000),
             (b' '.join(b'%d' % i for i in range(20_000)) + b' .\n', 20_000),
             (b': ' + b'1 ADD ' * 1_000 + b'; .\n', 2_002),  # the FUNCTION point and FUNCTIONEND as well
             (b"'" + b'1 ' * 5_000 + b"' EXECUTE .\n", 5_000),
             (b'CLEAR INPUT .\n' + b'2 ' * 3_000 + b'\n', 3_000)]


def longunits(binary, d):
    """One 807 a unit, with its count of records, however long the unit."""
    failures = []
    for unit, records in LONGUNITS:
        p = subprocess.run([binary, '-q'], input=unit + b'2 3 ADD .\n', capture_output=True, cwd=d, timeout=HANG)
        said = b"\n807 - programme storage full.\na unit of %d records\n\n" % records
        if p.returncode != 0 or p.stderr != said or b'\n\n 5\n' not in p.stdout:
            failures.append('a unit of %d records: status %r, stdout %r, stderr %r'
                            % (records, p.returncode, p.stdout[-200:], p.stderr[:300]))
    return failures


def processorrate(binary, d):
    """-pp alone gives the rate of the run it measured: a few operations in well
    under a second at 1 MHz are more than one a MHz, not the 1e-9 of a time
    taken from no start."""
    p = subprocess.run([binary, '-q', '-pp1'], input=b'1 2 ADD .\n', capture_output=True, cwd=d, timeout=HANG)
    m = re.search(rb'Processor performance: (\S+) Ostrel operations per Mhz', p.stdout)
    if p.returncode != 0 or not m or not float(m.group(1)) > 1:
        return ['-pp alone: status %d, stdout %r' % (p.returncode, p.stdout[-300:])]
    return []


UNWRITTEN = b'\nError: the standard error could not be written.\n'


def errorsunwritten(binary, d):
    """Error reports that cannot be written (standard error full, or closed)
    are said once on standard output and the status is 1; a file the run
    opens never takes a closed stream's place. Standard output closed is
    said on standard error."""
    failures = []
    # the file OPEN holds open would take the number of a closed standard error
    program = b"'x' 's' TEXTWRITE DISCARD 's' 5 OPEN @h SET .\n1 ADD .\n'o' 5 OPEN .\n's' TEXTREAD .\n"
    for what, err in (('full', '/dev/full'), ('closed', None)):
        def closed():
            os.close(2)
        with open(err or os.devnull, 'wb') as device:
            p = subprocess.run([binary, '-q'], input=program, stdout=subprocess.PIPE, stderr=device, cwd=d,
                               timeout=HANG, preexec_fn=None if err else closed)
        if p.returncode != 1 or p.stdout.count(UNWRITTEN) != 1 or b'800 - ' in p.stdout:
            failures.append('standard error %s: status %d, stdout %r' % (what, p.returncode, p.stdout[-300:]))
    p = subprocess.run([binary, '-q'], input=b'1 2 ADD .\n', stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=d,
                       timeout=HANG, preexec_fn=lambda: os.close(1))
    if p.returncode != 1 or p.stderr.count(FAILED) != 1:
        failures.append('standard output closed: status %d, stderr %r' % (p.returncode, p.stderr))
    return failures


def stacklimit(binary, d):
    """A stack limit too small for the work (ulimit -s 64) is named in the
    report of the storage that ran out."""
    if sanitized(binary):
        return []  # the sanitizers' own frames need more than such a stack
    def small():
        resource.setrlimit(resource.RLIMIT_STACK, (64 << 10, 64 << 10))
    p = subprocess.run([binary, '-q'], input=b"1 2 ADD .\n", capture_output=True, cwd=d, timeout=HANG,
                       preexec_fn=small)
    if b'27 - out of main storage.\nThe C stack is used up: its limit (ulimit -s) is 64 KB.\n' not in p.stderr:
        return ['ulimit -s 64: status %d, stderr %r' % (p.returncode, p.stderr[-300:])]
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
                p = subprocess.run([binary, '-q'], input=program, stdout=full, stderr=subprocess.PIPE, cwd=d,
                                   timeout=HANG)
                if p.returncode == 0 or p.stderr.count(FAILED) != 1:
                    failures.append('output to a full device: status %d, stderr %r' % (p.returncode, p.stderr))
        failures += errorsunwritten(binary, d)
        p = subprocess.run([binary, '-q'], input=b'1 2 ADD .\n', capture_output=True, cwd=d, timeout=HANG)
        if p.returncode != 0 or p.stderr:
            failures.append('a plain run: status %d, stderr %r' % (p.returncode, p.stderr))
        failures += stacklimit(binary, d)
        failures += processorrate(binary, d)
        for opts in ([], ['-c3']):
            failures += sleeping(binary, d, opts)
            failures += around(binary, d, opts)
        for run in range(3 if sanitized(binary) else 10):
            failures += stopped(binary, d, [], b'T JUMP .\n', (0.2,))
            failures += stopped(binary, d, [], b'T JUMP .\n', (0.2, 0.2 + 0.001 * run))
        failures += stopped(binary, d, ['-c3'], b'T JUMP .\n', (0.2, 0.2))
        # a deal of seconds, whose storage stays small however late the interrupt comes
        failures += stopped(binary, d, [], b'3000000 3000000 DEAL .\n', (0.3,))
        # long words, then a SLEEP that an interrupt coming late lands in: either way the
        # value on top is given up, and there is nothing below it
        failures += givenup(binary, d, [], b'1000000 INTERVAL 1.5 BINOMIAL SUM DISCARD 3600 SLEEP .\n',
                            lambda left: left == [])
        # each turn of the LOOP takes long, the running value on top only between two
        failures += givenup(binary, d, [], b'0 1000 DYADIC ADD 1000000 INTERVAL 1.5 BINOMIAL SUM DISCARD ; LOOP .\n',
                            lambda left: len(left) == 1 and left[0].isdigit())
        failures += cleared(binary, d)
        failures += stepinterrupted(binary, d)
        failures += writersafterlisting(binary, d)
        failures += coprocessorsstarting(binary, d)
        # while it is listed, which leaves it on the stack; the listing has begun when its first
        # numbers are read, and cannot end before the megabytes after them are
        failures += stopped(binary, d, [], b'1000000 INTERVAL .\n', (0,), b'DISCARD ', after=b' 1 2 3 4 5 ')
        # waits on a pipe nobody writes to, or reads from
        os.mkfifo(os.path.join(d, 'p'))
        for opts in ([], ['-c3']):
            failures += stopped(binary, d, opts, b"'p' TEXTREAD .\n", (0.2,))
        failures += stopped(binary, d, [], b"'p' LOAD .\n", (0.2,))
        failures += stopped(binary, d, [], b"5 'p' SAVE .\n", (0.2,))
        names = os.path.join(d, 'names')
        failures += stopped(binary, d, [], b'5 EDIT .\n', (0.2,), env=editor(d, REPLACING % (names, 'mkfifo')))
        left = [n for n in open(names).read().split() if os.path.exists(n)]
        if left:
            failures.append('EDIT of a pipe, interrupted: left behind: %s' % left)
        os.remove(names)
        failures += pipes(binary, d)
        failures += unreadable(binary, d)
        failures += longunits(binary, d)
        failures += endedediting(binary, d)
        if not sanitized(binary):
            failures += outofmemory(binary, d)
            failures += octonionsfail(binary, d)

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
