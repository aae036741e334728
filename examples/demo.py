"""Reads the example configuration and shows what the module makes of it."""
from pathlib import Path

import qarn

config = qarn.LTM((Path(__file__).parent / "example.conf").read_text())
print(config)
print("partitions:", ", ".join(f"{p.name} (route domain {p.rd})" for p in config.partitions))
print()

pools = {pool.name.val(): pool for pool in config.pools}
vs = config.virtual_servers[0]
print(vs)
destination = vs.destination
print(f"    address {destination.address()} port {destination.port()} in partition {destination.partition()}")
print(f"    profiles: {', '.join(p.name for p in vs.profiles)}; persistence: {vs.persist.name}")

pool = pools[vs.pool.val()]
print(f"    pool {pool} ({pool.get_full_path()}, {len(pool.members)} members, monitor {pool.monitor})")
for member in pool.members:
    print(f"        {member}: {member.get_dest_ip()} port {member.name.port()}, ratio {member.ratio},"
          f" priority group {member.priority_group}" + (f", {member.state}" if member.state else ""))
print()
print(vs.to_yaml(), end="")
