#!/usr/bin/env python3
"""Times the module's output methods against plain-Python baselines, side by side in one run.

On the generated benchmark configuration (bench/gen_config.py, made on first use): `LTM.to_json`
against `json.dumps(ltm.to_dict())`, `LTM.to_yaml` against `yaml.dump(ltm.to_dict(),
Dumper=yaml.CDumper)`, with `to_toml`, `to_dict` and the parse itself for scale. The targets are
a ratio of at least 3 for both comparisons. Each figure is the best of a few runs.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import yaml

import qarn

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_CONFIG = os.path.join(HERE, "data", "ltm_config.txt")


def best_of(runs, function):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--config", default=os.environ.get("QARN_BENCH_CONFIG", DEFAULT_CONFIG))
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()

    if not os.path.exists(args.config):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_config.py"), "--out", args.config],
                       check=True)
    with open(args.config, encoding="utf-8") as f:
        text = f.read()

    parse = best_of(1, lambda: qarn.LTM(text))
    ltm = qarn.LTM(text)
    print(f"configuration: {len(text) / 1e6:.1f} MB, parsed in {parse:.2f} s")

    rows = [
        ("to_json", lambda: ltm.to_json(), "json.dumps(to_dict())", lambda: json.dumps(ltm.to_dict())),
        ("to_yaml", lambda: ltm.to_yaml(), "yaml.dump(to_dict(), CDumper)",
         lambda: yaml.dump(ltm.to_dict(), Dumper=yaml.CDumper)),
    ]
    failed = False
    for name, ours, baseline_name, baseline in rows:
        mine = best_of(args.runs, ours)
        theirs = best_of(args.runs, baseline)
        ratio = theirs / mine
        failed = failed or ratio < 3
        print(f"{name:8} {mine:7.3f} s   {baseline_name:30} {theirs:7.3f} s   ratio {ratio:5.1f}"
              f"{'' if ratio >= 3 else '   (target 3)'}")
    for name, function in [("to_toml", lambda: ltm.to_toml()), ("to_dict", lambda: ltm.to_dict())]:
        print(f"{name:8} {best_of(args.runs, function):7.3f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
