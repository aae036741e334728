"""Writes the pools of a configuration as CSV, one row per pool member, to standard output.

Usage: python3 export_pools_csv.py [CONFIG] > members.csv    (CONFIG defaults to example.conf)

The module writes one record per CSV text and refuses a record that holds a list or a nested
record. A pool holds its list of members, so each member is written instead, with its pool's
name in front; a member's fqdn block is nested, so it goes into two columns of its own. A pool
without members still gets a row. An empty cell is a field at its default: priority group 0,
ratio 1, no session, state, monitor or fqdn.
"""
import csv
import io
import sys
from pathlib import Path

import qarn

# The CSV keys of a pool member, in the order in which the module writes them.
MEMBER_COLUMNS = ["name", "destination", "priority-group", "session", "state", "monitor", "ratio"]
COLUMNS = ["pool", *MEMBER_COLUMNS, "fqdn-autopopulate", "fqdn-name"]
NO_FQDN = qarn.MemberFqdn("none")  # the default block: autopopulate disabled, name none


def member_row(pool, member):
    fqdn = member.fqdn
    # member is a copy that the pool handed out, so clearing its fqdn block changes nothing else.
    member.fqdn = NO_FQDN
    header, values = csv.reader(io.StringIO(member.try_to_csv()))
    row = {"pool": pool.name.val(), **dict(zip(header, values))}
    if (fqdn.autopopulate, fqdn.name) != (NO_FQDN.autopopulate, NO_FQDN.name):
        row["fqdn-autopopulate"], row["fqdn-name"] = fqdn.autopopulate, fqdn.name
    return row


path = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "example.conf"
config = qarn.LTM(path.read_text())

# A column that this script does not know fails the write rather than being dropped.
writer = csv.DictWriter(sys.stdout, COLUMNS, lineterminator="\n")
writer.writeheader()
for pool in config.pools:
    members = pool.members
    if not members:
        writer.writerow({"pool": pool.name.val()})
    for member in members:
        writer.writerow(member_row(pool, member))
