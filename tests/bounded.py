#!/usr/bin/env python3
"""Run one test's command within a bound on its memory.

usage: tests/bounded.py BOUND_MB LOG [NAME] -- COMMAND [ARG ...]

The command runs as a child; its whole process tree (every process it starts,
and theirs) is measured while it runs: the sum of their resident sets, taken
every few hundredths of a second, and at the end the largest resident set any
one of them had (the kernel's count, which no sampling misses). While the
tree holds more than one process, each counts its proportional share of the
pages they share, and a child that runs in its parent's memory until it
starts another program (vfork, as system() and popen start a shell) is not
counted again: a large process that starts a shell holds its pages once. A tree that
passes BOUND_MB is stopped at once, so that it cannot take the machine's
memory from the tests beside it, and the test fails saying so; one that
passed it between two samples fails when it ends. Either way the command's
own output and status are kept, the status made 1 when the bound failed.

Each run appends a line to LOG: the peak in MB, the bound, and the test's
NAME (by default the GoogleTest filter of the command), so that a build's
largest tests can be read off after the suite (`sort -n LOG`).
"""
import ctypes
import os
import resource
import signal
import subprocess
import sys
import time

PAGE = os.sysconf('SC_PAGESIZE')
MB = 1 << 20


def children(pid):
    """The processes a process started, from any of its threads."""
    found = []
    try:
        for task in os.listdir('/proc/%d/task' % pid):
            with open('/proc/%d/task/%s/children' % (pid, task)) as f:
                found += [int(c) for c in f.read().split()]
    except OSError:
        pass  # it ended between the listing and the read
    return found


def tree(root):
    pids, todo = [], [root]
    while todo:
        pid = todo.pop()
        pids.append(pid)
        todo += children(pid)
    return pids


def resident(pid):
    try:
        with open('/proc/%d/statm' % pid) as f:
            return int(f.read().split()[1]) * PAGE
    except (OSError, IndexError, ValueError):
        return 0


def proportional(pid):
    try:
        with open('/proc/%d/smaps_rollup' % pid) as f:
            for line in f:
                if line.startswith('Pss:'):
                    return int(line.split()[1]) * 1024
    except (OSError, IndexError, ValueError):
        pass
    return resident(pid)


LIBC = ctypes.CDLL(None, use_errno=True)
KCMP = {'x86_64': 312, 'aarch64': 272}.get(os.uname().machine)  # kcmp(2); where unknown, every process counts
KCMP_VM = 1


def sharesmemory(a, b):
    return KCMP is not None and LIBC.syscall(KCMP, a, b, KCMP_VM, 0, 0) == 0


def held(pids):
    if len(pids) == 1:
        return resident(pids[0])
    counted = []
    for pid in pids:
        if not any(sharesmemory(c, pid) for c in counted):
            counted.append(pid)
    return sum(proportional(p) for p in counted)


def stop(pids):
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def named(command):
    for arg in command:
        if arg.startswith('--gtest_filter='):
            return arg[len('--gtest_filter='):]
    return ' '.join(command)


def main():
    split = sys.argv.index('--')
    bound, log = int(sys.argv[1]) * MB, sys.argv[2]
    command = sys.argv[split + 1:]
    name = sys.argv[3] if split == 4 else named(command)
    child = subprocess.Popen(command)
    # ctest ends a test that runs past its limit with a signal: end the tree with it
    for s in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(s, lambda *_: (stop(tree(child.pid)), sys.exit(1)))
    peak, passed, pause = 0, False, 0.005
    while child.poll() is None:
        pids = tree(child.pid)
        now = held(pids)
        peak = max(peak, now)
        if now > bound:
            passed = True
            stop(pids)
            break
        time.sleep(pause)
        pause = min(pause * 2, 0.04)
    status = child.wait()
    peak = max(peak, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024)
    if peak > bound:
        print('memory: the test held %d MB, past its bound of %d MB%s' %
              (peak // MB, bound // MB, ' (stopped)' if passed else ''), flush=True)
        status = 1
    with open(log, 'a') as f:
        f.write('%d %d %s\n' % (peak // MB, bound // MB, name))
    return status if status >= 0 else 128 - status


if __name__ == '__main__':
    sys.exit(main())
