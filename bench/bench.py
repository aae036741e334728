#!/usr/bin/env python3
"""Throughput of the module against plain-Python baselines, side by side in one run.

Each comparison runs the module's call and its baseline on the same input, a few times each,
and reports the best time of each and their ratio; `make bench` runs it. The input is the
generated benchmark configuration (bench/data/ltm_config.txt, about 50 MB, made by
gen_config.py on first use): its `LTM` for the writers, and the JSON and TOML texts that the
module writes of it for the readers.

    PYTHONPATH=build/qarn python3 bench/bench.py [--repeat N] [--config PATH]
"""

import argparse
import json
import os
import subprocess
import sys
import time
import tomllib

import yaml

import qarn

HERE = os.path.dirname(os.path.abspath(__file__))

# (what is measured, the least ratio of baseline time to our time that we aim for)
TARGETS = {
    "LTM.to_json against json.dumps(to_dict())": 3.0,
    "LTM.to_yaml against yaml.dump(to_dict(), CDumper)": 3.0,
    "LTM.from_json against json.loads": 1.5,
    "LTM.from_toml against tomllib.loads": 5.0,
}


def best_of(repeat, call):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--config", default=os.path.join(HERE, "data", "ltm_config.txt"))
    args = ap.parse_args()

    if not os.path.exists(args.config):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_config.py"), "--out", args.config], check=True)
    with open(args.config, encoding="utf-8") as f:
        ltm = qarn.LTM(f.read())
    text = ltm.to_json()
    print(f"input: {len(text.encode()) / 1e6:.1f} MB of JSON")
    toml = ltm.to_toml()
    print(f"input: {len(toml.encode()) / 1e6:.1f} MB of TOML")

    comparisons = {
        "LTM.to_json against json.dumps(to_dict())": (ltm.to_json, lambda: json.dumps(ltm.to_dict())),
        "LTM.to_yaml against yaml.dump(to_dict(), CDumper)": (
            ltm.to_yaml, lambda: yaml.dump(ltm.to_dict(), Dumper=yaml.CDumper)),
        "LTM.from_json against json.loads": (lambda: qarn.LTM.from_json(text), lambda: json.loads(text)),
        "LTM.from_toml against tomllib.loads": (lambda: qarn.LTM.from_toml(toml), lambda: tomllib.loads(toml)),
    }
    missed = 0
    for name, (ours, baseline) in comparisons.items():
        ours_time, base_time = best_of(args.repeat, ours), best_of(args.repeat, baseline)
        ratio = base_time / ours_time
        verdict = "ok" if ratio >= TARGETS[name] else "BELOW TARGET"
        print(f"{name}: {ours_time * 1e3:.0f} ms against {base_time * 1e3:.0f} ms, "
              f"{ratio:.2f}x (target {TARGETS[name]}x) {verdict}")
        missed += ratio < TARGETS[name]
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
