#!/usr/bin/env python3
"""Make the fuzzer's seed corpus and dictionary.

  prepare.py CASES_DIR SCANNER_RULES OUT_DIR

OUT_DIR/seeds gets the "--- stdin" section of every case twice, behind the
first byte "0" (one processor) and "1" (-c3); OUT_DIR/ostrel.dict gets every
quoted text of the scanner's rule patterns, the words and symbols of the
language, in libFuzzer's dictionary form (the escapes of the rules are its own).
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from run_case import parse  # noqa: E402


def seeds(cases, out):
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(cases)):
        if not name.endswith('.case'):
            continue
        text = parse(os.path.join(cases, name)).get('stdin')
        if text is None:
            continue
        for first in (b'0', b'1'):
            with open(os.path.join(out, name[:-5] + '-' + first.decode()), 'wb') as f:
                f.write(first + text)


def dictionary(rules, out):
    source = open(rules, 'rb').read().decode('latin-1')
    section = source.split('\n%%\n')[1]
    texts = set()
    for line in section.split('\n'):
        pattern = re.split(r'\t|\s\{', line, maxsplit=1)[0]
        texts.update(re.findall(r'"((?:[^"\\]|\\.)+)"', pattern))
    texts.update([' ', '.', '\\n', ';', ':'])
    with open(out, 'w', encoding='latin-1') as f:
        for t in sorted({dictform(t) for t in texts}):
            f.write('"%s"\n' % t)


def dictform(text):
    """A rule's escapes in the dictionary's: only \\\\, \\" and \\xNN are known there."""
    def one(m):
        c = m.group(1)
        if c in '\\"' or c.startswith('x'):
            return m.group(0)
        return '\\x%02X' % ord({'n': '\n', 't': '\t', 'r': '\r'}.get(c, c))
    return re.sub(r'\\(x[0-9A-Fa-f]{2}|.)', one, text)


def main():
    cases, rules, out = sys.argv[1:4]
    seeds(cases, os.path.join(out, 'seeds'))
    dictionary(rules, os.path.join(out, 'ostrel.dict'))


if __name__ == '__main__':
    main()
