#!/usr/bin/env python3
"""Writes a deterministic configuration shaped like a large estate's, for the memory figures.

Where gen_config.py mixes the stanza kinds through the text, this one writes them the way a
device saves them: one run of stanzas per kind (partitions, data groups, monitors, nodes,
pools, profiles, rules, snat pools, virtual servers), with many nodes, monitors, profiles and
rules beside the virtual servers and pools that the parser reads. Each list that the parser
builds then grows in one stretch of the text, and the stanzas it skips weigh as much as the
ones it reads. At the default scale the text is about 34 MB: 17,000 virtual servers, 12,000
pools and 33,000 nodes.

The same seed and scale always give the same bytes.
"""

import argparse
import os
import random
import sys

PARTITIONS = ["Common", "Prod", "Stage", "Edge"]
PROFILE_KINDS = ["http", "tcp", "client-ssl", "server-ssl", "one-connect", "fastl4"]
MONITOR_KINDS = ["http", "https", "tcp", "gateway-icmp"]
SERVICES = ["80", "443", "8080", "8443", "22", "25", "53", "389", "636", "3306"]
WORDS = ["amber", "birch", "cedar", "dune", "ember", "fjord", "grove", "heath", "inlet",
         "juniper", "knoll", "larch", "marsh", "nettle", "oak", "pine", "quarry", "reed"]

# Counts at scale 1.
COUNTS = {"data_groups": 900, "monitors": 6_000, "nodes": 33_000, "pools": 12_000,
          "profiles": 9_000, "rules": 4_000, "snat_pools": 1_500, "virtuals": 17_000}


class Estate:
    def __init__(self, seed, scale):
        self.r = random.Random(seed)
        self.counts = {k: max(1, int(v * scale)) for k, v in COUNTS.items()}
        self.nodes = [self.address(i) for i in range(self.counts["nodes"])]

    def address(self, i):
        return f"10.{40 + i // 65_024}.{i // 254 % 256}.{i % 254 + 1}"

    def word(self):
        return self.r.choice(WORDS)

    def partition(self):
        return "Common" if self.r.random() < 0.6 else self.r.choice(PARTITIONS[1:])

    def stamp(self):
        r = self.r
        return (f"{r.randrange(2016, 2025)}-{r.randrange(1, 13):02d}-{r.randrange(1, 29):02d}"
                f":{r.randrange(24):02d}:{r.randrange(60):02d}:{r.randrange(60):02d}")

    # --- one run per kind, in the order the device writes them ----------------------------

    def partitions(self):
        for name in PARTITIONS[1:]:
            yield [f"auth partition {name} {{",
                   f"    default-route-domain {self.r.randrange(1, 50)}",
                   f"    description \"{name} tenancy\"", "}"]

    def data_groups(self):
        for i in range(self.counts["data_groups"]):
            out = [f"ltm data-group internal /{self.partition()}/dg_{self.word()}_{i} {{",
                   "    records {"]
            for k in range(self.r.randrange(3, 40)):
                out += [f"        \"/{self.word()}/{k}\" {{",
                        f"            data \"pool_{self.word()}_{k}\"", "        }"]
            out += ["    }", "    type string", "}"]
            yield out

    def monitors(self):
        for i in range(self.counts["monitors"]):
            kind = self.r.choice(MONITOR_KINDS)
            out = [f"ltm monitor {kind} /{self.partition()}/mon_{self.word()}_{i} {{",
                   f"    defaults-from /Common/{kind}",
                   f"    interval {self.r.randrange(5, 31)}",
                   "    time-until-up 0",
                   f"    timeout {self.r.randrange(16, 92)}"]
            if kind.startswith("http"):
                out += ["    recv \"HTTP/1.[01] 200\"",
                        f"    send \"GET /{self.word()}/health HTTP/1.1\\r\\nHost: "
                        f"{self.word()}.example.test\\r\\nConnection: close\\r\\n\\r\\n\""]
            out.append("}")
            yield out

    def node_stanzas(self):
        for address in self.nodes:
            yield [f"ltm node /Common/{address} {{", f"    address {address}",
                   f"    description \"{self.word()} host\"", "    monitor /Common/icmp", "}"]

    def pools(self):
        r = self.r
        for i in range(self.counts["pools"]):
            p = self.partition()
            out = [f"ltm pool /{p}/pool_{self.word()}_{i} {{",
                   f"    load-balancing-mode {r.choice(['round-robin', 'least-connections-member'])}",
                   "    members {"]
            port = r.choice(SERVICES)
            for _ in range(r.randrange(2, 7)):
                address = r.choice(self.nodes)
                out += [f"        /Common/{address}:{port} {{", f"            address {address}"]
                if r.random() < 0.3:
                    out.append(f"            priority-group {r.randrange(1, 5)}")
                out += ["            session monitor-enabled", "            state up",
                        "        }"]
            out += ["    }", f"    monitor /Common/mon_{self.word()}_{r.randrange(1000)}",
                    f"    service-down-action {r.choice(['none', 'reset'])}", "}"]
            yield out

    def profiles(self):
        for i in range(self.counts["profiles"]):
            kind = self.r.choice(PROFILE_KINDS)
            out = [f"ltm profile {kind} /{self.partition()}/prof_{self.word()}_{i} {{",
                   "    app-service none", f"    defaults-from /Common/{kind}"]
            if kind == "http":
                out += ["    enforcement {", "        max-header-count 96", "    }",
                        "    insert-xforwarded-for enabled"]
            elif kind.endswith("ssl"):
                out += ["    cert-key-chain {", f"        {self.word()}_chain {{",
                        f"            cert /Common/{self.word()}.crt",
                        f"            key /Common/{self.word()}.key", "        }", "    }",
                        "    ciphers DEFAULT:!RC4"]
            else:
                out += [f"    idle-timeout {self.r.randrange(60, 3600)}"]
            out.append("}")
            yield out

    def rules(self):
        for i in range(self.counts["rules"]):
            w = self.word()
            yield [f"ltm rule /{self.partition()}/rule_{w}_{i} {{",
                   "when HTTP_REQUEST {",
                   f"    if {{ [HTTP::path] starts_with \"/{w}\" }} {{",
                   f"        pool /Common/pool_{w}_{i}",
                   "    } else {",
                   "        set key [string tolower [HTTP::host]]",
                   "        if { [class match $key equals dg_hosts] } { pool [class match -value $key equals dg_hosts] }",
                   "    }",
                   "}",
                   "}"]

    def snat_pools(self):
        for i in range(self.counts["snat_pools"]):
            out = [f"ltm snatpool /{self.partition()}/snat_{self.word()}_{i} {{", "    members {"]
            out += [f"        /Common/{self.r.choice(self.nodes)}" for _ in range(self.r.randrange(1, 4))]
            out += ["    }", "}"]
            yield out

    def virtuals(self):
        r = self.r
        for i in range(self.counts["virtuals"]):
            p = self.partition()
            out = [f"ltm virtual /{p}/vs_{self.word()}_{i} {{",
                   f"    creation-time {self.stamp()}",
                   f"    description \"{self.word()} {self.word()} front end\"",
                   f"    destination /{p}/172.{16 + i // 65_024}.{i // 254 % 256}.{i % 254 + 1}:"
                   f"{r.choice(SERVICES)}",
                   "    ip-protocol tcp",
                   f"    last-modified-time {self.stamp()}",
                   "    mask 255.255.255.255",
                   "    persist {", "        /Common/cookie {", "            default yes",
                   "        }", "    }",
                   f"    pool /{p}/pool_{self.word()}_{r.randrange(self.counts['pools'])}",
                   "    profiles {"]
            for k in range(r.randrange(2, 6)):
                out += [f"        /Common/prof_{self.word()}_{k} {{",
                        f"            context {r.choice(['all', 'clientside', 'serverside'])}",
                        "        }"]
            out.append("    }")
            if r.random() < 0.6:
                out.append("    rules {")
                out += [f"        /Common/rule_{self.word()}_{r.randrange(4000)}"
                        for _ in range(r.randrange(1, 4))]
                out.append("    }")
            out += ["    serverssl-use-sni disabled", "    source 0.0.0.0/0",
                    "    source-address-translation {", "        type automap", "    }",
                    "    translate-address enabled", "    translate-port enabled",
                    "    vlans {", f"        /Common/vlan_{r.randrange(2, 4000)}", "    }",
                    "    vlans-enabled", f"    vs-index {i + 2}", "}"]
            yield out

    def stanzas(self):
        for run in (self.partitions, self.data_groups, self.monitors, self.node_stanzas,
                    self.pools, self.profiles, self.rules, self.snat_pools, self.virtuals):
            yield from run()


def write_estate(path, scale=1.0, seed=20240715):
    """Writes the estate at `scale` (1 = about 34 MB) to `path`; returns its length in bytes."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    written = 0
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("# an estate written for the memory figures\n")
        for stanza in Estate(seed, scale).stanzas():
            chunk = "\n".join(stanza) + "\n"
            f.write(chunk)
            written += len(chunk)
    os.replace(tmp, path)
    return written


def cached_estate(scale=1.0, data_dir=None):
    data_dir = data_dir or os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
    path = os.path.join(data_dir, f"estate_{scale:g}.txt")
    if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(__file__):
        write_estate(path, scale)
    return path


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--scale", type=float, default=1.0)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()
    n = write_estate(args.out, args.scale)
    print(f"{args.out}: {n} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
