#!/usr/bin/env python3
"""Files that fail as they are written, and saved states cut short.

usage: tests/savedfiles.py BINARY INJECTOR [writes] [allocs] [cuts] [changes] [reads] [signals] [full] [JOBS]

Each part named runs (all of them when none is); `full` changes every byte
and sends 200 signal storms; JOBS runs at once (default the processors it
may use).

- Every word that writes a file, with the disk full at each write in turn
  (the injector fails the Nth stdio write with ENOSPC) and with a file-size
  limit (ulimit -f) at several sizes: the file that was there stays byte for
  byte, "103 - file can't be written to." is reported naming the word (and the
  limit's signal ends nothing), no temporary file is left, and the next input
  runs. A write that succeeds replaces the file and keeps its mode and its
  owner, and writes through a link to the file it leads to. A file the user
  may not write (mode 0444; a run as root drops to nobody for it) is refused
  by each word that replaces a file with its code, and stays as it was. An
  APPEND that fails while another process appends to the same file keeps
  every line of the other's.
- An allocation failed at each call in turn during APPEND and TEXTAPPEND of
  a nested value, whose writing allocates as it goes: the file holds what it
  held, or that and the whole addition, and the run ends as it should.
- A varied saved state cut at every byte: LOAD (and READ, at every fifth
  byte from the first on) either refuses it with 105, the stack and the
  names as they were, or loads it whole.
- The same state with one byte changed, three ways, at a fixed sample of its
  bytes (`full`: at every byte): LOAD and READ either refuse it with 105, the
  state as it was, or load it as written.
- A read failed at each call in turn (the injector fails the Nth read with
  EIO) during LOAD, READ and TEXTREAD of a saved state larger than one read:
  105, the state as it was, and the next input runs; on standard input: 105,
  exit status 1, and nothing of the input being read runs.
- A storm of signals that end the run (SIGTERM, SIGHUP, SIGPIPE, one to
  three of them close together) at a random moment of a run that SAVEs,
  WRITEs and TEXTWRITEs a large value over and over: the run ends by one
  of them (or had ended), and the file is left whole, as it was or as
  one of the words writes it, with no other file beside it (30 storms; 200
  with `full`).
- SIGTERM and SIGHUP at a random moment of an APPEND and a TEXTAPPEND of a
  10 MB addition leave the old text, or it and the whole addition; SIGUSR1,
  SIGXCPU and SIGKILL during a SAVE of a million elements leave the old
  file or the new one, and no other file (2 runs of each; 10 with `full`).
"""
import concurrent.futures
import os
import random
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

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
    # Standard input is a file, so that its reads are the same in every run
    # (a pipe's follow when its writer writes) and the Nth read is always one.
    with tempfile.TemporaryFile() as given:
        given.write(text)
        given.seek(0)
        p = subprocess.run([binary, '-q'], stdin=given, capture_output=True, cwd=d, timeout=HANG, env=env,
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


def sharedappends(binary, injector):
    """An APPEND that fails late, while another process appends its own lines
    to the same file: every line of the other writer is kept, and so is the
    old text (the failed append cuts back only what it added itself, and
    nothing once the other's text came among its own)."""
    failures = []
    program = BIGAPPEND % b'APPEND'
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'f')
        with open(path, 'wb') as f:
            f.write(OLD)
        total = writes(binary, injector, d, program)
        for at in (total // 2, total):
            with open(path, 'wb') as f:
                f.write(OLD)
            lines = [b'the other writer, line %d\n' % n for n in range(600)]
            given = tempfile.TemporaryFile()
            given.write(program)
            given.seek(0)
            env = dict(os.environ, LD_PRELOAD=injector, FAILWRITE_AT=str(at), ASAN_OPTIONS='verify_asan_link_order=0')
            p = subprocess.Popen([binary, '-q'], stdin=given, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 cwd=d, env=env)
            given.close()
            fd = os.open(path, os.O_WRONLY | os.O_APPEND)
            for line in lines:  # as long as the run lasts, and then the rest
                os.write(fd, line)
                if p.poll() is None:
                    time.sleep(0.002)
            os.close(fd)
            _, err = p.communicate(timeout=HANG)
            text = open(path, 'rb').read()
            lost = [l for l in lines if l not in text]
            if FAILED not in err or not text.startswith(OLD) or lost:
                failures.append('APPEND failed at write %d of %d beside another writer: %s, %d of its %d lines lost'
                                % (at, total, '103 said' if FAILED in err else 'no 103', len(lost), len(lines)))
    return failures


# A value whose text the writer makes as it goes, and where the appends begin.
APPENDED = b"3000 INTERVAL (1) 30 MONADIC ENCLOSE ; REPEAT 2 COLLECT @v SET .\n"
APPENDS = b"'failalloc-mark' TEXTREAD DISCARD v 'f' %s DISCARD .\n"


def appendfailures(binary, injector, pool):
    def attempt(word, n):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'f'), 'wb') as f:
                f.write(OLD)
            open(os.path.join(d, 'failalloc-mark'), 'w').close()
            log = os.path.join(d, '.log')
            env = {'LD_PRELOAD': injector, 'FAILALLOC_LOG': log, 'FAILALLOC_AT': str(n)}
            status, out, _ = run(binary, d, APPENDED + APPENDS % word, env)
            counted, _, marked = (int(x) for x in open(log).read().split()[:3])
            return status, out, open(os.path.join(d, 'f'), 'rb').read(), counted, marked

    def failures(word):
        _, _, whole, counted, marked = attempt(word, 0)
        found = []
        for n, (status, out, text, _, _) in zip(range(marked + 1, counted + 1),
                                                pool.map(lambda n: attempt(word, n), range(marked + 1, counted + 1))):
            what = '%s, allocation %d of %d..%d failed' % (word.decode(), n, marked + 1, counted)
            if text not in (OLD, whole):
                found.append('%s: the file holds %d bytes, neither the old %d nor %d' % (what, len(text), len(OLD),
                                                                                       len(whole)))
            if status != 0:
                found.append('%s: exit status %r: %r' % (what, status, out[-200:]))
        return found
    return [f for word in (b'APPEND', b'TEXTAPPEND') for f in failures(word)]


# Another user, for what root may do to a file and another user may not.
NOBODY = 65534


def replacements(binary):
    """A write that succeeds takes the old file's place, its mode, its owner
    (of another user, when the run is root's), and a link's target."""
    failures = []
    with tempfile.TemporaryDirectory() as d:
        target = os.path.join(d, 'real')
        with open(target, 'wb') as f:
            f.write(OLD)
        os.chmod(target, 0o640)
        owner = (NOBODY, NOBODY) if os.geteuid() == 0 else (os.getuid(), os.getgid())
        os.chown(target, *owner)
        os.symlink('real', os.path.join(d, 'f'))
        for word, adds in WORDS:
            status, _, err = run(binary, d, SMALL + word + b'\n')
            now = open(target, 'rb').read()
            if status or err or now == OLD or adds != now.startswith(OLD):
                failures.append('%s: status %r, %r, the file %r' % (word.decode(), status, err[:200], now[:100]))
            kept = os.stat(target)
            if not os.path.islink(os.path.join(d, 'f')) or kept.st_mode & 0o7777 != 0o640:
                failures.append('%s: the link or the mode was not kept' % word.decode())
            if (kept.st_uid, kept.st_gid) != owner:
                failures.append('%s: the owner %r became %r' % (word.decode(), owner, (kept.st_uid, kept.st_gid)))
            if sorted(os.listdir(d)) != ['f', 'real']:
                failures.append('%s: left behind: %s' % (word.decode(), os.listdir(d)))
            with open(target, 'wb') as f:
                f.write(OLD)
            os.chown(target, *owner)
            os.chmod(target, 0o640)
    return failures


# The words that replace a file, and the code each refuses one with that the
# user may not write.
REPLACING = [(b"'f' SAVE .", 713), (b"'f' REMEMBER .", 726), (b"'f' DUMPSTACK .", 723),
             (b"'f' WRITE .", 711), (b"'f' TEXTWRITE .", 712)]


def unprivileged():
    """A preexec_fn that runs the binary as another user than root, or None
    when this one cannot make it so (it is not root and is that user already)."""
    if os.geteuid() != 0:
        return None

    def drop():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
    return drop


def readonly(binary):
    """A file the user may not write (mode 0444) in a directory he may write
    to is refused by every word that replaces a file, with its code, and
    stays as it was, with nothing beside it."""
    failures = []
    drop = unprivileged()
    for word, code in REPLACING:
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'f')
            with open(path, 'wb') as f:
                f.write(OLD)
            os.chmod(path, 0o444)
            if drop:
                os.chown(d, NOBODY, NOBODY)
                os.chown(path, NOBODY, NOBODY)
            with tempfile.TemporaryFile() as given:
                given.write(SMALL + word + b'\n')
                given.seek(0)
                p = subprocess.run([binary, '-q'], stdin=given, capture_output=True, cwd=d, timeout=HANG,
                                   preexec_fn=drop)
            wrong = []
            if b'\n%d - ' % code not in p.stderr:
                wrong.append('no %d: %r' % (code, p.stderr[-200:]))
            if open(path, 'rb').read() != OLD or os.stat(path).st_mode & 0o777 != 0o444:
                wrong.append('the file changed')
            if os.listdir(d) != ['f']:
                wrong.append('left behind: %s' % os.listdir(d))
            if wrong:
                failures.append('%s of a file of mode 0444: %s' % (word.decode(), '; '.join(wrong)))
    return failures


STATE = (b"(1 2 3) @a SET 2.5 @b SET 'some text' @c SET ((1 2) 'ab' 3i4 (5 (6 7))) @d SET "
         b"MONADIC 1 ADD ; @inc SET (1 2 3 4 5 6) [2 3] @m SET "
         b"7 'seven' (0.5 1.5) 1i2j3k4l5m6n7o8 's' SAVE .\n")
SENTINEL = b"CLEAR 'before' @keep SET 11 22 "
SHOW = b" . '' DUMPSTACK . 'n' REMEMBER 'n' TEXTREAD .\n"


def loaded(binary, word, data):
    """LOAD or READ, after a state of our own, of a file that holds `data` (or
    of none): the status, what was printed, and whether 105 was said."""
    with tempfile.TemporaryDirectory() as e:
        if data is not None:
            with open(os.path.join(e, 'f'), 'wb') as f:
                f.write(data)
        status, out, err = run(binary, e, SENTINEL + b"'f' " + word + SHOW)
        return status, out, b'105 - ' in err


def sweep(binary, word, saved, variants):
    """LOAD or READ of each (label, data) variant of a saved state either refuses
    it with 105, the state as it is when there is no file at all, or loads it as
    it loads the state itself."""
    whole = loaded(binary, word, saved)[1]
    refused = loaded(binary, word, None)[1]
    failures = []
    for (label, _), (status, out, said) in zip(variants, pool.map(lambda v: loaded(binary, word, v[1]), variants)):
        if status != 0 or not ((said and out == refused) or (not said and out == whole)):
            failures.append('%s of the state %s: status %r, 105 %s, %r' % (
                word.decode(), label, status, 'said' if said else 'not said', out[-300:]))
    return failures


def savedstate(binary):
    with tempfile.TemporaryDirectory() as d:
        run(binary, d, STATE)
        return open(os.path.join(d, 's'), 'rb').read()


def cuts(binary):
    saved = savedstate(binary)
    failures = []
    # READ of a file cut at byte 0, an empty one, runs nothing (files-read-empty.case)
    for word, first, step in ((b'LOAD', 0, 1), (b'READ', 1, 5)):
        failures += sweep(binary, word, saved, [('cut at byte %d of %d' % (c, len(saved)), saved[:c])
                                                for c in range(first, len(saved), step)])
    return failures[:20]


# One byte of a saved state changed, three ways.
CHANGES = (lambda b: (b + 1) & 0xFF, lambda b: b ^ 0x20, lambda b: 0x31 if b == 0x30 else 0x30)


def changes(binary, full):
    """One byte of the saved state changed at each position (at a fixed sample
    of them unless `full`), three ways: LOAD, and READ at some, refuse it with
    105 and the state as it was, or load it as written."""
    saved = savedstate(binary)
    # the sample: bytes of the mark's two lines and of the body
    mark = saved.index(b'\n', saved.index(b'\n') + 1) + 1
    sample = random.Random(35)
    positions = range(len(saved)) if full else sorted(sample.sample(range(mark), 12) +
                                                      sample.sample(range(mark, len(saved)), 8))
    failures = []
    for word, every in ((b'LOAD', 1), (b'READ', 1 if full else 3)):
        variants = []
        for at in positions[::every]:
            for change in CHANGES:
                data = bytearray(saved)
                data[at] = change(data[at])
                variants.append(('with byte %d of %d changed (%r to %r)' % (
                    at, len(saved), saved[at:at + 1], bytes(data[at:at + 1])), bytes(data)))
        failures += sweep(binary, word, saved, variants)
    return failures[:20]


# The first input is longer than two reads of standard input: should one of
# them fail, nothing of it runs, and the marker file is not written.
PAD = b'"' + b'x' * 12000 + b"\" 'ran' 'marker' TEXTWRITE .\n"
BIG = STATE.replace(b"'s' SAVE", b"12000 INTERVAL @big SET 's' SAVE")
NOREAD = b"105 - file can't be read from."


def readfailures(binary, injector):
    """A read failed at each call in turn, during LOAD, READ and TEXTREAD of a
    saved state larger than one read and on standard input. A file's read
    reports 105 and leaves the stack and the names as they were, and the
    next input runs; standard input's ends the run with 105 and status 1,
    and nothing of the input it was reading runs."""
    failures = []
    with tempfile.TemporaryDirectory() as d:
        run(binary, d, BIG)
        saved = open(os.path.join(d, 's'), 'rb').read()
        show = b" . '' DUMPSTACK . keep . a . big SUM .\n"
        for word in (b'LOAD', b'READ', b'TEXTREAD'):
            program = PAD + SENTINEL + b"'s' " + word + show

            def attempt(env):
                with tempfile.TemporaryDirectory() as e:
                    with open(os.path.join(e, 's'), 'wb') as f:
                        f.write(saved)
                    log = os.path.join(e, '.log')
                    status, out, err = run(binary, e, program, dict(env, LD_PRELOAD=injector, FAILALLOC_LOG=log))
                    reads = int(open(log).read().split()[4])
                    return status, out, err, os.path.exists(os.path.join(e, 'marker')), reads

            whole = attempt({})
            with tempfile.TemporaryDirectory() as e:  # no file to read: refused as a failed read is
                refused = run(binary, e, PAD + SENTINEL + b"'s' " + word + show)[1]
            tried = list(pool.map(lambda n: (n, attempt({'FAILREAD_AT': str(n)})), range(1, whole[4] + 1)))
            for n, (status, out, err, marked, _) in tried:
                what = '%s, read %d of %d failed' % (word.decode(), n, whole[4])
                if status == 1:  # standard input's read: what ran before it, and nothing after
                    out = out[:-3] if out.endswith(b'\n\n\n') else out  # the run's last lines
                    if err.count(NOREAD) != 1 or not whole[1].startswith(out) or (n <= 2 and (marked or out)):
                        failures.append('%s: the run went on or ran a part: %r, %r, marker %r' % (
                            what, out[-200:], err[-200:], marked))
                elif status != 0 or err.count(NOREAD) != 1 or out != refused:
                    failures.append('%s: status %r, %r, stdout %r' % (what, status, err[-200:], out[-300:]))
    return failures


# The words that replace 'f', each writing a value of 200,000 elements.
STORMED = [b"'f' SAVE .", b"big 'f' WRITE DISCARD .", b"big 'f' TEXTWRITE DISCARD ."]
STORMSTART = b"CLEAR 200000 INTERVAL @big SET 'storm' @y SET .\n"
STORMS = [signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE]


def stormed(binary, d, text):
    """A run of text with standard input a file, as a Popen."""
    given = tempfile.TemporaryFile()
    given.write(text)
    given.seek(0)
    env = dict(os.environ, ASAN_OPTIONS='verify_asan_link_order=0')
    # a signal whose default action dumps core (SIGXCPU) leaves no core file beside the file
    p = subprocess.Popen([binary, '-q'], stdin=given, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=d, env=env,
                         preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0)))
    given.close()
    return p


def signals(binary, count):
    """The failures of `count` signal storms during writes that replace a file."""
    whole = {OLD}
    with tempfile.TemporaryDirectory() as d:  # what each word leaves, and how long the runs take
        for word in STORMED:
            if run(binary, d, STORMSTART + word + b'\n')[0] != 0:
                return ['%s did not run' % word.decode()]
            whole.add(open(os.path.join(d, 'f'), 'rb').read())
        program = STORMSTART + b'\n'.join(STORMED) * 12 + b'\n'
        began = time.monotonic()
        p = stormed(binary, d, program)
        p.communicate(timeout=HANG)
        span = time.monotonic() - began
    chosen = random.Random(46)
    storms = [(chosen.uniform(0, 0.9 * span), [STORMS[(k + i) % 3] for i in range(1 + chosen.randrange(3))])
              for k in range(count)]

    def storm(plan):
        delay, sent = plan
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'f'), 'wb') as f:
                f.write(OLD)
            p = stormed(binary, d, program)
            time.sleep(delay)
            for sig in sent:
                if p.poll() is None:
                    p.send_signal(sig)
                time.sleep(0.001)
            _, err = p.communicate(timeout=HANG)
            wrong = []
            if p.returncode not in [0] + [-s for s in sent] or (p.returncode == 0 and err):
                wrong.append('status %r, %r' % (p.returncode, err[-300:]))
            left = sorted(os.listdir(d))
            if left != ['f']:
                wrong.append('left behind: %s' % left)
            elif open(os.path.join(d, 'f'), 'rb').read() not in whole:
                wrong.append('the file is not whole')
            return '%s after %.3f s: %s' % ('+'.join(signal.Signals(s).name for s in sent), delay,
                                            '; '.join(wrong)) if wrong else None
    return [f for f in pool.map(storm, storms) if f]


# A 10 MB addition, and a SAVE of a million elements, each signalled at a
# random moment of its writing.
BIGAPPEND = b"CLEAR 1400000 INTERVAL @big SET .\nbig 'f' %s DISCARD .\n"
BIGSAVE = b"CLEAR 1000000 INTERVAL @big SET .\n'f' SAVE .\n"


def signalled(binary, count):
    """`count` runs for each word and signal: SIGTERM and SIGHUP during APPEND
    and TEXTAPPEND leave the old text, or it and the whole addition; SIGUSR1,
    SIGXCPU and SIGKILL during SAVE leave the old file or the new one, and
    no other file."""
    plans = []
    for word, program, sent in (('APPEND', BIGAPPEND % b'APPEND', (signal.SIGTERM, signal.SIGHUP)),
                                ('TEXTAPPEND', BIGAPPEND % b'TEXTAPPEND', (signal.SIGTERM, signal.SIGHUP)),
                                ('SAVE', BIGSAVE, (signal.SIGUSR1, signal.SIGXCPU, signal.SIGKILL))):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'f'), 'wb') as f:
                f.write(OLD)
            began = time.monotonic()
            if run(binary, d, program)[0] != 0:
                return ['%r did not run' % program]
            span = time.monotonic() - began
            whole = open(os.path.join(d, 'f'), 'rb').read()
        chosen = random.Random(len(program))
        plans += [(word, program, sig, chosen.uniform(0.2 * span, 1.1 * span), whole)
                  for sig in sent for _ in range(count)]

    def attempt(plan):
        word, program, sig, delay, whole = plan
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'f'), 'wb') as f:
                f.write(OLD)
            p = stormed(binary, d, program)
            time.sleep(delay)
            if p.poll() is None:
                p.send_signal(sig)
            _, err = p.communicate(timeout=HANG)
            wrong = []
            if p.returncode not in (0, -sig):
                wrong.append('status %r, %r' % (p.returncode, err[-300:]))
            left = sorted(os.listdir(d))
            if left != ['f']:
                wrong.append('left behind: %s' % left)
            else:
                text = open(os.path.join(d, 'f'), 'rb').read()
                if text not in (OLD, whole):
                    wrong.append('the file holds %d bytes, neither the old %d nor %d' % (len(text), len(OLD),
                                                                                         len(whole)))
            return '%s during %s after %.3f s: %s' % (signal.Signals(sig).name, word, delay,
                                                      '; '.join(wrong)) if wrong else None
    # each run holds a large value: up to 370 MB under the thread sanitizer
    with concurrent.futures.ThreadPoolExecutor(min(jobcount, BIGRUNS)) as few:
        return [f for f in few.map(attempt, plans) if f]


# The runs of the binary, several at once; at most BIGRUNS of the large ones,
# so that the test stays within its memory bound on any number of cores.
pool = None
jobcount = 1
BIGRUNS = 3


def main():
    global pool, jobcount
    binary, injector = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    jobs = [int(a) for a in sys.argv[3:] if a.isdigit()]
    named = set(a for a in sys.argv[3:] if not a.isdigit())
    parts = named - {'full'} or {'writes', 'allocs', 'cuts', 'changes', 'reads', 'signals'}
    full = 'full' in named
    jobcount = jobs[0] if jobs else len(os.sched_getaffinity(0))
    pool = concurrent.futures.ThreadPoolExecutor(jobcount)
    failures = []
    if 'writes' in parts:
        failures += writefailures(binary, injector, pool) + replacements(binary) + readonly(binary)
        failures += sharedappends(binary, injector)
    if 'allocs' in parts:
        failures += appendfailures(binary, injector, pool)
    if 'cuts' in parts:
        failures += cuts(binary)
    if 'changes' in parts:
        failures += changes(binary, full)
    if 'reads' in parts:
        failures += readfailures(binary, injector)
    if 'signals' in parts:
        failures += signals(binary, 200 if full else 30) + signalled(binary, 10 if full else 2)
    for f in failures[:40]:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
