"""The cores of a shared machine differ in speed, and each from minute to
minute: on this kind of machine one core ran a scalar loop in 30 ms while
another took 60, the host's other work sharing it. So a timed process and
the reference it is compared with run on one core, the one found fastest at
that moment by a short spin on each."""
import os
import time


def spin():
    t0 = time.perf_counter()
    s = 0
    for i in range(100000):
        s += i
    return time.perf_counter() - t0


def fastest():
    """The core that spins fastest now (best of three spins on each), or
    None where a process cannot be held to a core."""
    if not hasattr(os, 'sched_setaffinity'):
        return None
    cores = sorted(os.sched_getaffinity(0))
    best, at = float('inf'), None
    try:
        for core in cores:
            os.sched_setaffinity(0, {core})
            t = min(spin() for _ in range(3))
            if t < best:
                best, at = t, core
    finally:
        os.sched_setaffinity(0, set(cores))
    return at


def on(core):
    """What a child runs before it starts, to hold it to the core (None: any core)."""
    if core is None:
        return None
    return lambda: os.sched_setaffinity(0, {core})


class held:
    """This process held to the core while the block runs."""

    def __init__(self, core):
        self.core = core

    def __enter__(self):
        self.cores = os.sched_getaffinity(0)
        if self.core is not None:
            os.sched_setaffinity(0, {self.core})

    def __exit__(self, *_):
        os.sched_setaffinity(0, self.cores)
