#!/usr/bin/env python3
"""Times two commands run in turn, A B A B ..., each started and waited for as a whole process
(its start-up included), its output thrown away. Prints the median wall-clock seconds of each and
the median of the pairwise ratios A/B: taken pair by pair, the ratio holds while the machine's
speed drifts. One warm-up run of each is not counted.

usage: paired_runs.py RUNS 'COMMAND A' 'COMMAND B'   (each command split as a shell splits words)
"""
import shlex
import statistics
import subprocess
import sys
import time


def wall(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[-1])
    runs = int(sys.argv[1])
    a, b = shlex.split(sys.argv[2]), shlex.split(sys.argv[3])
    wall(a)
    wall(b)
    times_a, times_b = [], []
    for _ in range(runs):
        times_a.append(wall(a))
        times_b.append(wall(b))
    ratios = [x / y for x, y in zip(times_a, times_b)]
    print(f"{statistics.median(times_a):.5f} {statistics.median(times_b):.5f} "
          f"{statistics.median(ratios):.2f}")


if __name__ == "__main__":
    main()
