"""Converts a configuration to YAML, reads the YAML back and checks that nothing was lost.

Usage: python3 yaml_round_trip.py [CONFIG] > config.yaml    (CONFIG defaults to example.conf)

The YAML goes to standard output and the outcome of the check to standard error; the exit
status is 1 when the object read back differs from the one written.
"""
import sys
from pathlib import Path

import qarn

path = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "example.conf"
config = qarn.LTM(path.read_text())

text = config.to_yaml()
sys.stdout.write(text)

# The records have no equality of their own; their dict forms do, field by field.
back = qarn.LTM.from_yaml(text)
if back.to_dict() != config.to_dict():
    print("the YAML read back differs from the configuration", file=sys.stderr)
    sys.exit(1)
print(f"read back from {len(text.splitlines())} lines of YAML: {back}", file=sys.stderr)
