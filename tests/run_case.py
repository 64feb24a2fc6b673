#!/usr/bin/env python3
"""Run one case file against the interpreter binary.

A case file is a sequence of sections, each begun by a line "--- NAME":
  options   command-line arguments, split on blanks (default: -q)
  stdin     bytes fed to standard input
  stdout    expected standard output
  inline    standard input whose inputs carry the value each prints, in place
            of stdin and stdout (below)
  stderr    expected standard error
  status    expected exit status (default 0)
Lines before the first section are comments. A section's text ends at the
newline that precedes the next marker line. In expected texts "{{*}}" stands
for any run of characters within one line. A missing stdout or stderr section
is not checked. The case runs in a fresh scratch directory.

In an inline section every input that ends on a line is followed there by a
comment in double quotes holding what it prints, as the README guide writes
its examples: `2 3 ADD.    " 5 "`. The comment's text less the blank before
its closing quote is the printed value; a value of several lines continues
the comment on the next lines, each indented to stand under the first
character after the opening quote. The expected standard output is each
value after a blank line, as the printer puts it, then the run's time line.
"""
import os
import re
import subprocess
import sys
import tempfile

from limits import HANG


def parse(path):
    data = open(path, 'rb').read()
    sections = {}
    name = None
    buf = []
    for line in data.split(b'\n'):
        m = re.match(rb'^--- ([a-z]+)\s*$', line)
        if m:
            if name is not None:
                sections[name] = b'\n'.join(buf)
            name = m.group(1).decode()
            buf = []
        elif name is not None:
            buf.append(line)
    if name is not None:
        text = b'\n'.join(buf)
        if text.endswith(b'\n'):
            text = text[:-1]
        sections[name] = text
    if 'inline' in sections:
        sections['stdin'] = sections['inline']
        sections['stdout'] = inlineoutput(sections.pop('inline'))
    return sections


TIMELINE = b'\n--- Spent: {{*}} ---\n\n'


def inlineoutput(text):
    """The standard output that an inline section's comments say the run prints."""
    out = b''
    lines = text.split(b'\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        column = line.find(b'"')
        if column < 0:
            continue  # an input that goes on over the next line, or a blank line
        value = [line[column + 1:]]
        while b'"' not in value[-1]:
            more = lines[i]
            i += 1
            if more[:column + 1].strip():
                sys.exit('inline comment continued out of its column: %r' % more)
            value.append(more[column + 1:])
        value[-1] = value[-1][:value[-1].index(b'"')]
        text = b'\n'.join(value)
        if not text.endswith(b' '):
            sys.exit('inline comment without its closing blank: %r' % line)
        out += b'\n\n' + text[:-1]
    return out + TIMELINE


def matches(expected, actual):
    parts = expected.split(b'{{*}}')
    pattern = b'[^\n]*'.join(re.escape(p) for p in parts)
    return re.fullmatch(pattern, actual, re.S) is not None


def main():
    binary, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    s = parse(case)
    opts = s.get('options', b'-q').split()
    with tempfile.TemporaryDirectory() as scratch:
        try:
            # Stale stack slots would hide blocks that nothing owns any more.
            env = dict(os.environ)
            env.setdefault('LSAN_OPTIONS', 'use_stacks=0:use_registers=0')
            p = subprocess.run([binary] + [o.decode() for o in opts], input=s.get('stdin', b''),
                               capture_output=True, cwd=scratch, timeout=HANG, env=env)
        except subprocess.TimeoutExpired:
            print('timed out')
            return 1
    ok = True
    want_status = int(s.get('status', b'0').strip() or b'0')
    if p.returncode != want_status:
        print('exit status %d, expected %d' % (p.returncode, want_status))
        ok = False
    for stream, got in (('stdout', p.stdout), ('stderr', p.stderr)):
        if stream in s and not matches(s[stream], got):
            ok = False
            print('--- %s expected:\n%r\n--- %s got:\n%r' % (stream, s[stream], stream, got))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
