"""Lists every virtual server of a configuration with the members of its pool.

Usage: python3 list_virtual_servers.py [CONFIG]    (CONFIG defaults to example.conf beside this script)
"""
import sys
from pathlib import Path

import qarn

path = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).parent / "example.conf"
config = qarn.LTM(path.read_text())

# A pool may be referred to without its partition; it then lives in the virtual server's own
# partition, and a name without any partition lives in /Common.
pools = {pool.get_full_path("Common"): pool for pool in config.pools}

for vs in config.virtual_servers:
    partition = vs.name.partition("Common")
    state = "disabled" if vs.disabled else "enabled"
    print(f"{vs.name.val()}  {vs.destination.val()}  ({state})")
    if not vs.pool.val():
        print("    no pool")
        continue
    pool = pools.get(vs.pool.full_path(partition))
    if pool is None:
        print(f"    pool {vs.pool.val()}: not in this configuration")
        continue
    print(f"    pool {pool.name.val()}, {pool.lb_mode}, {len(pool.members)} member(s)")
    for member in pool.members:
        # A member with an fqdn block has no address of its own: DNS resolves its name.
        where = f"address {member.get_dest_ip()}" if member.get_dest_ip() else f"fqdn {member.fqdn.name}"
        notes = [f"priority group {member.priority_group}"] if member.priority_group else []
        notes += [f"ratio {member.ratio}"] if member.ratio != 1 else []
        notes += [text for text in (member.session, member.state) if text]
        print(f"        {member.name.val()}  {where}" + (f"  ({', '.join(notes)})" if notes else ""))
