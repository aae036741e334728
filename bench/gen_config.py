#!/usr/bin/env python3
"""Writes a large, deterministic LTM configuration for the benchmarks.

The same seed and size always give the same bytes, so figures from different runs and machines
measure the same input. The text mixes every stanza kind the parser reads with the kinds it
skips, in proportions close to a busy device's configuration: virtual servers with profiles,
persistence, address translation, vlans, rules and nested metadata; pools with members, fqdn
blocks and attributes the grammar ignores; snat pools; data groups with and without record
data; partitions; monitors, nodes, profiles, vlans and rules full of braces.

Sizes are in megabytes of 10^6 bytes. A smaller configuration is a prefix (to a whole stanza) of
a larger one of the same seed, so the sizes of a scaling run differ in length only.
"""

import argparse
import os
import random
import sys

PARTITIONS = ["Common", "Tenant_A", "Tenant_B", "Shared", "DMZ"]
PROFILES = ["/Common/http", "/Common/tcp", "/Common/tcp-lan-optimized", "/Common/tcp-wan-optimized",
            "/Common/clientssl", "/Common/serverssl", "/Common/oneconnect", "/Common/websecurity",
            "/Common/http2", "/Common/analytics"]
CONTEXTS = ["clientside", "serverside", "all"]
PERSIST = ["/Common/cookie", "/Common/source_addr", "/Common/ssl", "/Common/universal"]
LB_MODES = ["round-robin", "least-connections-member", "ratio-member", "observed-member",
            "predictive-node", "fastest-app-response"]
MONITORS = ["/Common/http", "/Common/https", "/Common/tcp", "/Common/gateway_icmp",
            "/Common/http and /Common/tcp", "min 1 of { /Common/http /Common/tcp }"]
SERVICES = ["80", "443", "8080", "8443", "http", "https", "22", "53", "25", "3306"]
WORDS = ["alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
         "juliet", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo"]


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.n = 0

    def uid(self):
        self.n += 1
        return self.n

    def word(self):
        return self.r.choice(WORDS)

    def ip(self):
        r = self.r
        return f"10.{r.randrange(256)}.{r.randrange(256)}.{r.randrange(1, 255)}"

    def part(self):
        # Most objects live in Common, as on real devices.
        return "Common" if self.r.random() < 0.7 else self.r.choice(PARTITIONS[1:])

    def stamp(self):
        r = self.r
        return (f"{r.randrange(2015, 2025)}-{r.randrange(1, 13):02d}-{r.randrange(1, 29):02d}"
                f":{r.randrange(24):02d}:{r.randrange(60):02d}:{r.randrange(60):02d}")

    # --- stanzas the parser reads -------------------------------------------------------

    def virtual(self):
        r, u, p = self.r, self.uid(), self.part()
        ip = self.ip()
        port = r.choice(SERVICES)
        out = [f"ltm virtual /{p}/vs_{self.word()}_{u} {{"]
        if r.random() < 0.2:
            out.append(f"    description \"{self.word()} {self.word()} service {u}\"")
        out.append(f"    creation-time {self.stamp()}")
        out.append(f"    destination /{p}/{ip}%{r.randrange(0, 3)}:{port}   ")
        if r.random() < 0.1:
            out.append("    disabled")
        if r.random() < 0.3:
            out.append(f"    fallback-persistence {r.choice(['/Common/source_addr', 'none'])}")
        out.append(f"    ip-protocol {r.choice(['tcp', 'udp'])}")
        out.append(f"    last-modified-time {self.stamp()}")
        out.append("    mask 255.255.255.255")
        if r.random() < 0.5:
            # Nested metadata: two levels of braces inside an attribute the grammar skips.
            out.append("    metadata {")
            for k in range(r.randrange(1, 4)):
                out.append(f"        {self.word()}_{k} {{")
                out.append(f"            value \"{self.word()}-{u}\"")
                if r.random() < 0.5:
                    out.append("            persist true")
                out.append("        }")
            out.append("    }")
        if r.random() < 0.8:
            out.append("    persist {")
            out.append(f"        {r.choice(PERSIST)} {{")
            out.append("            default yes")
            out.append("        }")
            out.append("    }")
        else:
            out.append(f"    persist {r.choice(['none', '/Common/source_addr'])}")
        if r.random() < 0.3:
            out.append("    policies {")
            for _ in range(r.randrange(1, 3)):
                out.append(f"        /{p}/policy_{self.word()} {{ }}")
            out.append("    }")
        out.append(f"    pool /{p}/pool_{self.word()}_{r.randrange(1, 100000)}")
        out.append("    profiles {")
        for name in r.sample(PROFILES, r.randrange(1, 5)):
            if r.random() < 0.5:
                out.append(f"        {name} {{ }}")
            else:
                out.append(f"        {name} {{")
                out.append(f"            context {r.choice(CONTEXTS)}")
                out.append("        }")
        out.append("    }")
        if r.random() < 0.6:
            out.append("    rules {")
            for _ in range(r.randrange(1, 4)):
                out.append(f"        /{p}/rule_{self.word()}_{r.randrange(1000)}")
            out.append("    }")
        if r.random() < 0.2:
            out.append("    security-log-profiles {")
            out.append("        \"/Common/Log all requests\"")
            out.append("    }")
            out.append(f"    fw-enforced-policy /{p}/fw_{self.word()}")
        out.append(f"    source {r.choice(['0.0.0.0/0', '10.0.0.0/8', '192.168.0.0/16'])}")
        out.append("    source-address-translation {")
        if r.random() < 0.5:
            out.append(f"        pool /{p}/snat_{self.word()}")
            out.append("        type snat")
        else:
            out.append("        type automap")
        out.append("    }")
        out.append(f"    parition {p}")
        out.append("    translate-address enabled")
        out.append("    translate-port enabled")
        out.append(f"    vs-index {u}")
        if r.random() < 0.7:
            out.append("    vlans {")
            for _ in range(r.randrange(1, 4)):
                out.append(f"        /Common/vlan_{r.randrange(4096)}")
            out.append("    }")
            out.append("    vlans-enabled")
        out.append("}")
        return out

    def pool(self):
        r, u, p = self.r, self.uid(), self.part()
        out = [f"ltm pool /{p}/pool_{self.word()}_{u} {{"]
        if r.random() < 0.3:
            out.append(f"    description \"pool {self.word()} {u}\"")
        out.append(f"    load-balancing-mode {r.choice(LB_MODES)}")
        if r.random() < 0.4:
            out.append(f"    min-active-members {r.randrange(0, 5)}")
        out.append("    members {")
        for _ in range(r.randrange(1, 9)):
            fqdn = r.random() < 0.15
            host = f"node-{self.word()}-{r.randrange(1000)}.example.test" if fqdn else self.ip()
            port = r.choice(SERVICES)
            out.append(f"        /{p}/{host}:{port} {{")
            if fqdn:
                out.append(f"            address any6")
                out.append("            fqdn {")
                out.append("                autopopulate enabled")
                out.append(f"                name {host}")
                out.append("                interval 3600")
                out.append("            }")
            else:
                out.append(f"            address {host}")
            if r.random() < 0.4:
                out.append(f"            connection-limit {r.randrange(0, 1000)}")
            if r.random() < 0.3:
                out.append(f"            priority-group {r.randrange(0, 10)}")
            if r.random() < 0.3:
                out.append(f"            ratio {r.randrange(1, 20)}")
            if r.random() < 0.2:
                out.append(f"            monitor {r.choice(MONITORS[:4])}")
            out.append(f"            session {r.choice(['monitor-enabled', 'user-disabled'])}")
            out.append(f"            state {r.choice(['up', 'down', 'checking'])}")
            if r.random() < 0.1:
                out.append("            metadata {")
                out.append("                source {")
                out.append("                    value declaration")
                out.append("                }")
                out.append("            }")
            out.append("        }")
        out.append("    }")
        out.append(f"    monitor {r.choice(MONITORS)}")
        if r.random() < 0.3:
            out.append(f"    partition {p}")
        if r.random() < 0.4:
            out.append(f"    service-down-action {r.choice(['reset', 'drop', 'none'])}")
        if r.random() < 0.3:
            out.append(f"    slow-ramp-time {r.randrange(0, 300)}")
        out.append("}")
        return out

    def snatpool(self):
        r, p = self.r, self.part()
        out = [f"ltm snatpool /{p}/snat_{self.word()}_{self.uid()} {{", "    members {"]
        for _ in range(r.randrange(1, 6)):
            out.append(f"        /{p}/{self.ip()}")
        out.append("    }")
        if r.random() < 0.3:
            out.append(f"    partition {p}")
        out.append("}")
        return out

    def data_group(self):
        r, u, p = self.r, self.uid(), self.part()
        kind = r.choice(["ip", "string", "integer"])
        out = [f"ltm data-group internal /{p}/dg_{self.word()}_{u} {{"]
        if r.random() < 0.3:
            out.append(f"    description \"{self.word()} lookup\"")
        with_data = r.random() < 0.6
        out.append("    records {")
        for k in range(r.randrange(2, 30)):
            key = {"ip": self.ip(), "string": f"{self.word()}_{k}", "integer": str(k)}[kind]
            quoted = r.random() < 0.3
            if quoted:
                key = '"' + key + '"'
            out.append(f"        {key} {{")
            if with_data:
                out.append(f"            data \"{self.word()} {r.randrange(100)}\"")
            out.append("        }")
        out.append("    }")
        out.append(f"    type {kind}")
        out.append("}")
        return out

    def partition(self, name):
        out = [f"auth partition {name} {{"]
        out.append(f"    default-route-domain {self.r.randrange(0, 100)}")
        out.append(f"    description \"{name} tenant\"")
        out.append("}")
        return out

    # --- stanzas the parser skips -------------------------------------------------------

    def rule(self):
        r, u = self.r, self.uid()
        out = [f"ltm rule /{self.part()}/rule_{self.word()}_{u} {{"]
        out.append("when HTTP_REQUEST {")
        out.append("    if { [HTTP::host] equals \"www.example.test\" } {")
        out.append(f"        pool /Common/pool_{self.word()}_{u}")
        out.append("    } elseif { [string tolower [HTTP::uri]] starts_with \"/api\" } {")
        out.append("        set target [class match -value [IP::client_addr] equals dg_map]")
        out.append("        if { $target ne \"\" } { node $target 80 }")
        out.append("    } else {")
        out.append("        HTTP::respond 302 Location \"https://[HTTP::host][HTTP::uri]\"")
        out.append("    }")
        out.append("}")
        if r.random() < 0.5:
            out.append("when HTTP_RESPONSE {")
            out.append("    HTTP::header insert X-Served-By [LB::server addr]")
            out.append("}")
        out.append("}")
        return out

    def monitor(self):
        r = self.r
        return [f"ltm monitor http /Common/mon_{self.word()}_{self.uid()} {{",
                "    adaptive disabled",
                "    defaults-from /Common/http",
                f"    interval {r.randrange(5, 30)}",
                "    recv \"200 OK\"",
                "    send \"GET /health HTTP/1.1\\r\\nHost: example.test\\r\\n\\r\\n\"",
                f"    timeout {r.randrange(16, 91)}",
                "}"]

    def node(self):
        ip = self.ip()
        return [f"ltm node /Common/{ip} {{", f"    address {ip}",
                "    monitor /Common/icmp", "}"]

    def profile(self):
        return [f"ltm profile http /Common/http_{self.word()}_{self.uid()} {{",
                "    app-service none",
                "    defaults-from /Common/http",
                "    enforcement {",
                "        max-header-count 128",
                "        unknown-method allow",
                "    }",
                "    insert-xforwarded-for enabled",
                "}"]

    def vlan(self):
        tag = self.r.randrange(1, 4095)
        return [f"net vlan /Common/vlan_{tag} {{",
                "    interfaces {",
                "        1.1 {",
                "            tagged",
                "        }",
                "    }",
                f"    tag {tag}",
                "}"]


def generate(size, seed, out):
    g = Gen(seed)
    r = g.r
    written = 0
    header = ["# configuration generated for the benchmarks", ""]
    for name in PARTITIONS:
        header += g.partition(name)
    chunk = "\n".join(header) + "\n"
    out.write(chunk)
    written += len(chunk.encode())
    kinds = [(g.virtual, 30), (g.pool, 30), (g.snatpool, 5), (g.data_group, 8), (g.rule, 8),
             (g.monitor, 7), (g.node, 5), (g.profile, 4), (g.vlan, 3)]
    makers = [m for m, _ in kinds]
    weights = [w for _, w in kinds]
    while written < size:
        # The kinds of a chunk are drawn at once; the text stops after the stanza that reaches
        # the size, so that small sizes come out close to what was asked for.
        parts = []
        for maker in r.choices(makers, weights, k=200):
            stanza = "\n".join(maker()) + "\n"
            parts.append(stanza)
            written += len(stanza.encode())
            if written >= size:
                break
        out.write("".join(parts))
    return written


DEFAULT_SEED = 20240601
DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


def write_config(path, size_mb, seed=DEFAULT_SEED):
    """Writes the configuration of `size_mb` megabytes to `path`; returns its length in bytes."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    # Written aside and renamed, so an interrupted run never leaves a short file behind that a
    # later run would take for a finished one.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        n = generate(int(size_mb * 1_000_000), seed, f)
    os.replace(tmp, path)
    return n


def cached_config(size_mb, seed=DEFAULT_SEED, data_dir=DATA_DIR):
    """The path of the configuration of this size and seed, generated only when it is missing
    or older than this generator."""
    path = os.path.join(data_dir, f"ltm_config_{size_mb:g}mb_seed{seed}.txt")
    if not os.path.exists(path) or os.path.getmtime(path) < os.path.getmtime(__file__):
        write_config(path, size_mb, seed)
    return path


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--size-mb", type=float, default=50.0, help="megabytes of 10^6 bytes")
    ap.add_argument("--out", default=os.path.join(DATA_DIR, "ltm_config.txt"))
    args = ap.parse_args()
    n = write_config(args.out, args.size_mb, args.seed)
    print(f"{args.out}: {n} bytes", file=sys.stderr)


if __name__ == "__main__":
    main()
