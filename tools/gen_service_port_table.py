#!/usr/bin/python3
"""Writes tolvek/src/ltm/service_port_table.cpp, the service-name table.

The rows come from the IANA service-name registry in services(5) form that Debian's
libwireshark-data package ships. The generated file is committed, so building never needs the
package; rerun this script only to refresh the table:

    tools/gen_service_port_table.py                      # fetches the package with apt-get
    tools/gen_service_port_table.py --services FILE      # uses a services file at hand

Selection, in order:
  1. keep names of ASCII letters with single inner hyphens, 2 to 15 characters long;
  2. give each name its first port, a TCP row before any other;
  3. where several names land on one port, keep the one listed first;
  4. drop every port whose TCP and UDP names differ (512 to 514 among them), since a name
     there would stand for one protocol only;
  5. pin the well-known rows below and remove the names that paths must not resolve.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import tempfile

PACKAGE = "libwireshark-data"
SERVICES_IN_PACKAGE = "usr/share/wireshark/services"
REPO_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPO_ROOT, "tolvek/src/ltm/service_port_table.cpp")

# Rows that configurations rely on; each holds whatever the registry says.
PINNED = [
    ("tcpmux", 1), ("compressnet", 2), ("rje", 5), ("echo", 7), ("netstat", 15),
    ("ftp-data", 20), ("ftp", 21), ("ssh", 22), ("telnet", 23), ("smtp", 25),
    ("domain", 53), ("gopher", 70), ("http", 80), ("kerberos", 88), ("ntp", 123),
    ("snmp", 161), ("snmptrap", 162), ("bgp", 179), ("ldap", 389), ("https", 443),
    ("microsoft-ds", 445), ("printer", 515), ("ipp", 631), ("ldaps", 636), ("imaps", 993),
    ("ms-sql-s", 1433), ("radius", 1812), ("nfs", 2049), ("mon", 2583), ("mysql", 3306),
    ("ms-wbt-server", 3389), ("rdp", 3389), ("sip", 5060), ("postgres", 5432),
    ("webcache", 8080), ("pcsync-https", 8443), ("Mon", 9255), ("memcache", 11211),
    ("fido", 60179),
]
# Names that must answer "unknown".
ABSENT = ["any", "postgresql", "syslog", "shell", "login", "whois", "http-alt"]
# The one port that is known under two names.
SHARED_PORT = 3389

NAME_FORM = re.compile(r"[A-Za-z]+(?:-[A-Za-z]+)*\Z")


def fetch_services(workdir):
    """Downloads the package (no install) and returns the path of its services file."""
    subprocess.run(["apt-get", "download", PACKAGE], cwd=workdir, check=True,
                   stdout=subprocess.DEVNULL)
    (deb,) = glob.glob(os.path.join(workdir, PACKAGE + "_*.deb"))
    subprocess.run(["dpkg-deb", "-x", deb, os.path.join(workdir, "root")], check=True)
    version = subprocess.run(["dpkg-deb", "-f", deb, "Version"], check=True,
                             capture_output=True, text=True).stdout.strip()
    return os.path.join(workdir, "root", SERVICES_IN_PACKAGE), f"{PACKAGE} {version}"


def read_rows(path):
    """(order, name, port, protocols) for every entry; a port range counts as its first port."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for order, line in enumerate(f):
            fields = line.split("#", 1)[0].split()
            if not fields:
                continue
            if len(fields) < 2:
                sys.exit(f"{path}:{order + 1}: no port: {line.rstrip()}")
            port_text, *protocols = fields[1].split("/")
            port = int(port_text.split("-", 1)[0])
            rows.append((order, fields[0], port, frozenset(protocols)))
    return rows


def select(rows):
    rows = [r for r in rows if 2 <= len(r[1]) <= 15 and NAME_FORM.match(r[1])]

    chosen = {}  # name -> (order, port)
    for order, name, port, protocols in rows:
        best = chosen.get(name)
        is_tcp = "tcp" in protocols
        if best is None or (is_tcp and not best[2]):
            chosen[name] = (order, port, is_tcp)

    by_port = {}
    for name, (order, port, _) in sorted(chosen.items(), key=lambda item: item[1][0]):
        by_port.setdefault(port, name)

    tcp_name, udp_name = {}, {}
    for _, name, port, protocols in rows:
        if "tcp" in protocols:
            tcp_name.setdefault(port, name)
        if "udp" in protocols:
            udp_name.setdefault(port, name)
    for port in [p for p in by_port if p in tcp_name and p in udp_name
                 and tcp_name[p] != udp_name[p]]:
        del by_port[port]

    table = {name: port for port, name in by_port.items()}
    pinned_ports = {port for _, port in PINNED}
    table = {name: port for name, port in table.items() if port not in pinned_ports}
    table.update(PINNED)
    for name in ABSENT:
        table.pop(name, None)
    return table


def check(table):
    names_at = {}
    for name, port in table.items():
        assert 2 <= len(name) <= 15 and NAME_FORM.match(name), name
        assert 1 <= port <= 65534, (name, port)
        names_at.setdefault(port, []).append(name)
    shared = {p: n for p, n in names_at.items() if len(n) > 1}
    assert list(shared) == [SHARED_PORT], shared
    for name, port in PINNED:
        assert table[name] == port, name
    for name in ABSENT:
        assert name not in table, name
    assert len(table) > 4000, len(table)


def render(table, source):
    rows = sorted(table.items(), key=lambda item: (item[1], item[0]))
    out = [
        f"// Generated by tools/gen_service_port_table.py from {source}",
        f"// ({SERVICES_IN_PACKAGE}, the IANA service-name registry). Do not edit; rerun the script.",
        "#include \"ltm/service_port.hpp\"",
        "",
        "namespace tolvek {",
        "namespace {",
        "",
        f"constexpr ServicePortRow kRows[{len(rows)}] = {{",
    ]
    out += [f"    {{\"{name}\", {port}}}," for name, port in rows]
    out += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const ServicePortRow> service_port_rows() { return kRows; }",
        "",
        "}  // namespace tolvek",
        "",
    ]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--services", help="a services(5) file; fetched from Debian if absent")
    parser.add_argument("--source", help="what to name as the origin in the generated file")
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as workdir:
        if args.services:
            path, source = args.services, args.source or os.path.basename(args.services)
        else:
            path, source = fetch_services(workdir)
        table = select(read_rows(path))
    check(table)
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(render(table, source))
    print(f"{args.output}: {len(table)} rows")


if __name__ == "__main__":
    main()
