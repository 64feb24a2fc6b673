#!/usr/bin/env python3
"""File names that lead through symbolic links, which a case cannot make.

usage: tests/filenames.py BINARY

Every word that reads or writes a file by name is given, in a working
directory, names that lead outside it (a link to a file, to a directory, an
absolute link, a link to a link, a link to the parent, a link that leads to
no file yet) and names that lead inside it (the same kinds), with and
without -u:

- Without -u, a name that leads outside is refused with 720, the word named,
  and nothing outside is read, made or changed; a name that leads inside
  works as a plain name does. With -u every name works.
- A word that writes leaves every link a link: it replaces (or adds to) the
  file the link leads to, and a link that leads to no file yet makes that
  file.
- OPEN of a file value checks its name again: a link changed meanwhile to
  lead outside is refused with 720.
- A directory swapped for another while a SAVE writes into it leaves no
  temporary file in either, with -u as without.
"""
import os
import select
import subprocess
import sys
import tempfile
import time

from limits import HANG

OLD = b'11 22 .\n'  # program text, so that READ and LOAD run it
REFUSED = b'720 - the access to files in this directory is not allowed.'

# The word, the input that uses the file it names, whether it writes, whether
# it adds to the file, and the code it reports for a file it cannot open.
WORDS = [
    (b'SAVE', b"5 '%s' SAVE 99 .", True, False, None),
    (b'REMEMBER', b"5 @v SET '%s' REMEMBER 99 .", True, False, None),
    (b'DUMPSTACK', b"5 '%s' DUMPSTACK 99 .", True, False, None),
    (b'WRITE', b"5 '%s' WRITE 99 .", True, False, None),
    (b'TEXTWRITE', b"5 '%s' TEXTWRITE 99 .", True, False, None),
    (b'APPEND', b"5 '%s' APPEND 99 .", True, True, None),
    (b'TEXTAPPEND', b"5 '%s' TEXTAPPEND 99 .", True, True, None),
    (b'READ', b"'%s' READ 99 .", False, False, b'710'),
    (b'TEXTREAD', b"'%s' TEXTREAD 99 .", False, False, b'710'),
    (b'LOAD', b"'%s' LOAD 99 .", False, False, b'714'),
    (b'OPEN', b"'%s' 5 OPEN CLOSE 99 .", False, False, b'712'),
]

# The name, the file it leads to (relative to the directory that holds the
# working directory), and whether that lies inside the working directory.
NAMES = [
    ('plain', 'work/plain', True),
    ('li', 'work/in/i', True),              # li -> in/i
    ('ldi/i', 'work/in/i', True),           # ldi -> in
    ('lai', 'work/in/i', True),             # an absolute link to in/i
    ('chainin', 'work/in/i', True),         # -> li -> in/i
    ('dangin', 'work/in/new', True),        # -> in/new, no file yet
    ('../outside/o', 'outside/o', False),   # says it leads outside
    ('lo', 'outside/o', False),             # lo -> ../outside/o
    ('ldo/o', 'outside/odir/o', False),     # ldo -> ../outside/odir
    ('lao', 'outside/o', False),            # an absolute link to outside/o
    ('chainout', 'outside/o', False),       # -> lo -> ../outside/o
    ('lup/outside/o', 'outside/o', False),  # lup -> ..
    ('in/lback', 'outside/o', False),       # in/lback -> ../../outside/o
    ('dangout', 'outside/new', False),      # -> ../outside/new, no file yet
]


def tree(root):
    """The directories and links the names lead through; the working directory."""
    work = os.path.join(root, 'work')
    for d in ('outside/odir', 'work/in'):
        os.makedirs(os.path.join(root, d))
    for f in ('outside/o', 'outside/odir/o', 'work/in/i', 'work/plain'):
        with open(os.path.join(root, f), 'wb') as out:
            out.write(OLD)
    links = {'li': 'in/i', 'ldi': 'in', 'lai': os.path.join(work, 'in/i'), 'chainin': 'li', 'dangin': 'in/new',
             'lo': '../outside/o', 'ldo': '../outside/odir', 'lao': os.path.join(root, 'outside/o'),
             'chainout': 'lo', 'lup': '..', 'in/lback': '../../outside/o', 'dangout': '../outside/new'}
    for name, to in links.items():
        os.symlink(to, os.path.join(work, name))
    return work


def snapshot(root):
    """Every file's bytes and every link's text under root."""
    seen = {}
    for d, dirs, files in os.walk(root):
        for n in dirs + files:
            p = os.path.join(d, n)
            rel = os.path.relpath(p, root)
            if os.path.islink(p):
                seen[rel] = ('link', os.readlink(p))
            elif os.path.isfile(p):
                seen[rel] = ('file', open(p, 'rb').read())
    return seen


def attempt(binary, opts, word, name, target, inside):
    """What is wrong with one word on one name, or None."""
    spelled, program, writes, adds, missing = word
    with tempfile.TemporaryDirectory() as root:
        work = tree(root)
        before = snapshot(root)
        p = subprocess.run([binary, '-q'] + opts, input=program.replace(b'%s', name.encode()) + b'\n',
                           capture_output=True, cwd=work, timeout=HANG)
        after = snapshot(root)
        what = '%s %s %s' % (spelled.decode(), name, ' '.join(opts) or 'constrained')
        allowed = inside or '-u' in opts
        wrong = []
        if p.returncode != 0:
            wrong.append('status %r' % p.returncode)
        if not allowed:
            if REFUSED + b'\n\nInstruction:\n . OPERATOR:\t\t' + spelled not in p.stderr:
                wrong.append('not refused with 720: %r' % p.stderr[:300])
            if after != before:
                wrong.append('files changed: %r' % sorted(set(after.items()) ^ set(before.items())))
            return '%s: %s' % (what, '; '.join(wrong)) if wrong else None
        exists = target in before
        if not writes and not exists:
            if b'\n' + missing + b' - ' not in p.stderr:
                wrong.append('not %s for a missing file: %r' % (missing.decode(), p.stderr[:300]))
            return '%s: %s' % (what, '; '.join(wrong)) if wrong else None
        if p.stderr or b' 99\n' not in p.stdout:
            wrong.append('it did not work: %r %r' % (p.stdout[-200:], p.stderr[:300]))
        changed = {k for k in set(before) | set(after) if before.get(k) != after.get(k)}
        if writes:
            now = after.get(target, ('none', b''))
            if now[0] != 'file' or now == before.get(target) or (adds and exists) != now[1].startswith(OLD):
                wrong.append('%s is %r' % (target, now))
            if changed - {target}:
                wrong.append('other files changed: %s' % sorted(changed - {target}))
        elif changed:
            wrong.append('files changed: %s' % sorted(changed))
        return '%s: %s' % (what, '; '.join(wrong)) if wrong else None


def awaitone(p):
    """Reads the run's output until its input's answer ` 1` has come (or the
    wait is over): what went before it has run."""
    seen, end = b'', time.monotonic() + HANG
    while b' 1' not in seen and select.select([p.stdout], [], [], max(0, end - time.monotonic()))[0]:
        more = os.read(p.stdout.fileno(), 4096)
        if not more:
            break
        seen += more


def reopened(binary, opts):
    """OPEN of a file value whose link was changed meanwhile to lead outside."""
    with tempfile.TemporaryDirectory() as root:
        work = tree(root)
        p = subprocess.Popen([binary, '-q'] + opts, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, cwd=work)
        p.stdin.write(b"'li' 5 OPEN @f SET 1 .\n")
        p.stdin.flush()
        awaitone(p)
        os.remove(os.path.join(work, 'li'))
        os.symlink('../outside/o', os.path.join(work, 'li'))
        out, err = p.communicate(b'f 6 OPEN CLOSE 99 .\n', timeout=HANG)
        refused = REFUSED + b'\n\nInstruction:\n . OPERATOR:\t\tOPEN' in err
        if p.returncode != 0 or refused == ('-u' in opts) or (b' 99\n' in out) == refused:
            return ['OPEN again through a link changed to lead outside, %s: status %r, %r, %r'
                    % (' '.join(opts) or 'constrained', p.returncode, out[-200:], err[:300])]
    return []


def swapped(binary, opts):
    """A directory renamed, and another made under its name, while a SAVE of
    a large value writes into it: the file is made whole in the directory
    the SAVE began in, or not at all, and no temporary file is left in
    either (each run swaps at another moment of the writing)."""
    failures = []
    for run in range(4):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, 'sub'))
            p = subprocess.Popen([binary, '-q'] + opts, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, cwd=root)
            p.stdin.write(b"1000000 INTERVAL @big SET 1 .\n")
            p.stdin.flush()
            awaitone(p)
            p.stdin.write(b"'sub/f' SAVE .\n")
            p.stdin.flush()
            time.sleep(0.05 * run)
            os.rename(os.path.join(root, 'sub'), os.path.join(root, 'was'))
            os.mkdir(os.path.join(root, 'sub'))
            _, err = p.communicate(timeout=HANG)
            left = {d: sorted(os.listdir(os.path.join(root, d))) for d in ('sub', 'was')}
            if p.returncode != 0 or left['sub'] not in ([], ['f']) or left['was'] not in ([], ['f']):
                failures.append('SAVE into a directory swapped after %.2f s, %s: status %r, %r, left %r' % (
                    0.05 * run, ' '.join(opts) or 'constrained', p.returncode, err[-200:], left))
    return failures


def main():
    binary = os.path.abspath(sys.argv[1])
    failures = []
    for opts in ([], ['-u']):
        for word in WORDS:
            for name, target, inside in NAMES:
                failures.append(attempt(binary, opts, word, name, target, inside))
        failures += reopened(binary, opts)
        failures += swapped(binary, opts)
    failures = [f for f in failures if f]
    for f in failures[:40]:
        print(f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
