#!/usr/bin/env python3
"""Throughput of the module against plain-Python baselines, side by side in one run.

Each comparison runs the module's call and its baseline on the same input, a few times each,
and reports the best time of each and their ratio; `make bench` runs it. The inputs are the JSON,
YAML and TOML forms of the generated benchmark configuration (bench/data/ltm_config.txt, about
50 MB, made by gen_config.py on first use). The YAML baseline builds Python objects for the whole
text and takes half a minute or more, so it runs once.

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
    "LTM.from_json against json.loads": 1.5,
    "LTM.from_yaml against yaml.load with CSafeLoader": 3.0,
    "LTM.from_toml against tomllib.loads": 5.0,
}


def toml_key(key):
    return key if key and all(c.isascii() and (c.isalnum() or c in "-_") for c in key) else json.dumps(key)


def toml_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, str)):
        return json.dumps(value, ensure_ascii=False)
    if isinstance(value, (list, tuple)):
        return "[" + ", ".join(toml_value(v) for v in value) + "]"
    return "{" + ", ".join(f"{toml_key(k)} = {toml_value(v)}" for k, v in value.items()) + "}"


def toml_text(record, path=(), out=None):
    """The dict form as TOML in the layout that to_toml writes: plain values first, then a
    section for each nested record and a run of [[...]] sections for each list of records.
    It stands in for LTM.to_toml until the module writes TOML itself."""
    out = [] if out is None else out
    nested = []
    for key, value in record.items():
        if isinstance(value, dict) and key != "records":
            nested.append((key, [value], "[{}]"))
        elif isinstance(value, list) and value and all(isinstance(v, dict) for v in value):
            nested.append((key, value, "[[{}]]"))
        else:
            out.append(f"{toml_key(key)} = {toml_value(value)}\n")
    for key, values, header in nested:
        inner = path + (toml_key(key),)
        for value in values:
            out.append("\n" + header.format(".".join(inner)) + "\n")
            toml_text(value, inner, out)
    return out


def best_of(repeat, call):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--repeat", type=int, default=5)
    ap.add_argument("--config", default=os.path.join(HERE, "data", "ltm_config.txt"))
    args = ap.parse_args()

    if not os.path.exists(args.config):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_config.py"), "--out", args.config], check=True)
    with open(args.config, encoding="utf-8") as f:
        ltm = qarn.LTM(f.read())
    # The JSON form as the module reads it back; json.dumps of the dict form is the same
    # record in compact JSON.
    text = json.dumps(ltm.to_dict(), separators=(",", ":"), ensure_ascii=False)
    print(f"input: {len(text.encode()) / 1e6:.1f} MB of JSON")
    # The YAML form as to_yaml writes it; the same libyaml parses it on both sides.
    yaml_text = ltm.to_yaml()
    print(f"input: {len(yaml_text.encode()) / 1e6:.1f} MB of YAML")
    if hasattr(ltm, "to_toml"):
        toml = ltm.to_toml()
    else:
        toml = "".join(toml_text(ltm.to_dict()))
    print(f"input: {len(toml.encode()) / 1e6:.1f} MB of TOML")

    # name: (our call, the baseline, how often the baseline runs)
    comparisons = {
        "LTM.from_json against json.loads": (lambda: qarn.LTM.from_json(text), lambda: json.loads(text),
                                             args.repeat),
        "LTM.from_yaml against yaml.load with CSafeLoader": (
            lambda: qarn.LTM.from_yaml(yaml_text), lambda: yaml.load(yaml_text, Loader=yaml.CSafeLoader), 1),
        "LTM.from_toml against tomllib.loads": (lambda: qarn.LTM.from_toml(toml), lambda: tomllib.loads(toml),
                                                args.repeat),
    }
    missed = 0
    for name, (ours, baseline, baseline_repeat) in comparisons.items():
        ours_time, base_time = best_of(args.repeat, ours), best_of(baseline_repeat, baseline)
        ratio = base_time / ours_time
        verdict = "ok" if ratio >= TARGETS[name] else "BELOW TARGET"
        print(f"{name}: {ours_time * 1e3:.0f} ms against {base_time * 1e3:.0f} ms, "
              f"{ratio:.2f}x (target {TARGETS[name]}x) {verdict}")
        missed += ratio < TARGETS[name]
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
