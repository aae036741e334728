#!/usr/bin/python3
"""Writes the walker fuzz target's seeds of damaged configurations, fuzz/corpus/walker/damaged_*.conf.

Each seed is a configuration of every stanza kind, written the way the device writes it, with
one stanza's body damaged the way hand edits damage it: the same generator as the property test
qarn/tests/test_damaged_stanzas.py. The seeds are committed; rerun this script only to refresh
them:

    tools/gen_walker_seeds.py [--count N]
"""

import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "qarn", "tests"))
from stanza_damage import case, damage, render  # noqa: E402

MAX_BYTES = 8192  # the fuzz runs' -max_len


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--count", type=int, default=12)
    args = ap.parse_args()
    out = os.path.join(ROOT, "fuzz", "corpus", "walker")
    written, seed = 0, 0
    while written < args.count:
        stanzas, damaged, rng, end = case(seed)
        seed += 1
        text = render(stanzas, end, replaced={damaged: damage(rng, stanzas[damaged])})
        if len(text.encode()) > MAX_BYTES:
            continue
        with open(os.path.join(out, f"damaged_{written:02d}.conf"), "w", newline="") as f:
            f.write(text)
        written += 1


if __name__ == "__main__":
    main()
