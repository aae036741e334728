"""Configurations written the way the device writes them, and the damage that hand edits do.

`configuration(rng)` gives the stanzas of a well-formed configuration: virtual servers, pools,
snat pools, data groups and partitions with the attributes, nested blocks, quoted texts and
application-template lines that real files carry, and stanzas of other kinds among them (one-line
ones too). With `every_shape`, they also carry the blocks and lines that the device and
application templates write beside those: a persist block of two entries, policies, vlans and
security log profiles, fqdn members, a snat pool's app-service and description lines, a data
group's description. `damaged_lines(rng)` gives lines built from words, braces glued and spaced,
quotes that close and quotes that do not, backslashes, TABs and CR: never a line that opens a
stanza, and no stanza keyword anywhere, so that no object can come from them but the stanza they
damage.

The property tests (test_damaged_stanzas.py, test_unread_lines.py) and the walker's fuzz seeds
(tools/gen_walker_seeds.py) are made from these. Without `every_shape` the generator draws what it
drew before that option, so the damage test and the seeds keep their cases.
"""

import random

CRLF = "\r\n"


class Stanza:
    """One stanza: its header line, its body lines and its closing line, and the kind of object
    that it gives (None for a kind that the library does not read)."""

    def __init__(self, kind, name, header, body, close="}"):
        self.kind, self.name, self.header, self.body, self.close = kind, name, header, body, close

    def lines(self, body=None):
        body = self.body if body is None else body
        if self.close is None:
            return [self.header]
        return [self.header, *body, self.close]


def _words(rng, vocabulary, low, high):
    return " ".join(rng.choice(vocabulary) for _ in range(rng.randint(low, high)))


_WORDS = ["web", "api", "x", "value", "enabled", "disabled", "10.1.2.3", "/Common/thing",
          "cookie", "tcp", "http", "default", "none", "yes", "k1", "_sys", "origin-1"]


# A virtual server's profiles as the device writes them: empty entries and one with a context.
_PROFILES = ["    profiles {", "        /Common/http { }", "        /Common/clientssl {",
             "            context clientside", "        }", "        /Common/tcp { }", "    }"]


def _metadata(rng):
    lines = ["    metadata {"]
    for i in range(rng.randint(1, 3)):
        lines += [f"        key{i} {{", f'            value "{_words(rng, _WORDS, 1, 3)}"', "        }"]
    return lines + ["    }"]


def _persist(rng):
    """A persist block of one entry, or of two with `default yes` on one of them."""
    if rng.random() < 0.3:
        return ["    persist {", "        /Common/source_addr { }", "    }"]
    entries = [["        /Common/cookie {", "            default yes", "        }"],
               ["        /Common/source_addr {", "            default no", "        }"]]
    rng.shuffle(entries)
    return ["    persist {", *entries[0], *entries[1], "    }"]


def _full_virtual(rng, n):
    """A virtual server with every block the grammar reads, in the device's order."""
    name = f"/Common/vs_{n}"
    body = ["    app-service /Common/site.app/site"] if rng.random() < 0.3 else []
    body += [f"    creation-time 2024-0{rng.randint(1, 9)}-11:10:00:00",
             f'    description "site {n} {{primary}}"',
             f"    destination /Common/10.0.{n % 250}.{n % 200}:443",
             "    ip-protocol tcp",
             "    mask 255.255.255.255"]
    if rng.random() < 0.5:
        body += _metadata(rng)
    body += _persist(rng)
    body += ["    policies {", "        /Common/asm_policy { }", "    }",
             f"    pool /Common/pool_{n}",
             *_PROFILES,
             "    rules {",
             "        /Common/redirect",
             "        /Common/log_requests",
             "    }",
             "    security-log-profiles {",
             '        "/Common/Log illegal requests"',
             "    }",
             "    source 0.0.0.0/0",
             "    source-address-translation {",
             "        pool /Common/snat_pool",
             "        type snat",
             "    }",
             "    translate-address enabled",
             "    translate-port enabled",
             "    vlans {",
             "        /Common/external",
             "        /Common/internal",
             "    }",
             "    vlans-enabled"]
    return Stanza("virtual_servers", name, f"ltm virtual {name} {{", body)


def _virtual(rng, n, every_shape=False):
    if every_shape:
        return _full_virtual(rng, n)
    name = f"/Common/vs_{n}"
    body = [f"    creation-time 2024-0{rng.randint(1, 9)}-11:10:00:00",
            f"    destination /Common/10.0.{n % 250}.{n % 200}:443",
            "    ip-protocol tcp",
            "    mask 255.255.255.255"]
    if rng.random() < 0.5:
        body += _metadata(rng)
    body += [f"    pool /Common/pool_{n}",
             *_PROFILES,
             "    rules {",
             "        /Common/redirect",
             "    }",
             "    source 0.0.0.0/0",
             "    source-address-translation {",
             "        type automap",
             "    }",
             "    translate-address enabled",
             "    translate-port enabled"]
    if rng.random() < 0.4:
        body.insert(1, f'    description "site {n} {{primary}}"')
    if rng.random() < 0.3:
        body.insert(2, "    app-service /Common/site.app/site")
    if rng.random() < 0.3:
        body += ["    persist {", "        /Common/cookie {", "            default yes", "        }",
                 "    }", "    vlans {", "        /Common/external", "    }", "    vlans-enabled"]
    return Stanza("virtual_servers", name, f"ltm virtual {name} {{", body)


def _pool(rng, n, every_shape=False):
    name = f"/Common/pool_{n}"
    body = ["    load-balancing-mode least-connections-member", "    members {"]
    if every_shape and rng.random() < 0.5:
        body += ["        /Common/example.com:80 {", "            fqdn {",
                 "                autopopulate enabled", "                name example.com",
                 "            }", "            session monitor-enabled", "        }"]
    for m in range(rng.randint(0, 3)):
        body += [f"        /Common/10.1.{n % 250}.{m}:80 {{",
                 f"            address 10.1.{n % 250}.{m}"]
        if rng.random() < 0.3:
            body.append(f"            ratio {rng.randint(1, 9)}")
        if rng.random() < 0.2:
            body += ["            metadata {", "                owner {",
                     '                    value "team {a}"', "                }", "            }"]
        body.append("        }")
    body += ["    }", "    monitor /Common/http"]
    if rng.random() < 0.3:
        body.insert(0, f'    description "pool {n}"')
    return Stanza("pools", name, f"ltm pool {name} {{", body)


def _snat_pool(rng, n, every_shape=False):
    name = f"/Common/snat_{n}"
    body = ["    members {"] + [f"        /Common/10.2.{n % 250}.{m}" for m in range(rng.randint(1, 3))] + ["    }"]
    if every_shape:
        app, description = "    app-service /Common/site.app/site", f'    description "snat {n}"'
        body[:0] = rng.choice([[app], [description], [app, description]])
    return Stanza("snat_pools", name, f"ltm snatpool {name} {{", body)


def _data_group(rng, n, every_shape=False):
    name = f"/Common/dg_{n}"
    body = [f'    description "group {n}"'] if every_shape else []
    body += ["    records {"]
    for r in range(rng.randint(0, 3)):
        if rng.random() < 0.3:
            body += [f'        "/path {r}" {{', f'            data "v {r}"', "        }"]
        else:
            body += [f"        key{r} {{", f"            data value{r}", "        }"]
    body += ["    }", "    type string"]
    return Stanza("data_groups", name, f"ltm data-group internal {name} {{", body)


def _partition(rng, n, every_shape=False):
    name = f"Tenant{n}"
    body = [f"    default-route-domain {rng.randint(0, 20)}", f'    description "tenant {n}"',
            "    traffic-group /Common/traffic-group-1"]
    return Stanza("partitions", name, f"auth partition {name} {{", body)


def _unknown(rng, n, every_shape=False):
    shape = rng.randrange(4)
    if shape == 0:
        return Stanza(None, None, f"ltm node /Common/node_{n} {{ address 10.3.0.{n % 250} }}", [], None)
    if shape == 1:
        return Stanza(None, None, f"ltm rule /Common/rule_{n} {{", [
            "when HTTP_REQUEST {",
            '    if { [HTTP::uri] starts_with "/old" } {',
            '        HTTP::redirect "https://[HTTP::host]/new"',
            "    }",
            "}"])
    if shape == 2:
        return Stanza(None, None, f"ltm monitor http /Common/mon_{n} {{", [
            "    adaptive disabled", "    interval 5", '    send "GET /\\r\\n"'])
    return Stanza(None, None, f"sys application service /Common/app_{n}.app/app_{n} {{", [
        "    tables {", "        rows {", "            row { a b }", "        }", "    }"])


_MAKERS = [_virtual, _pool, _snat_pool, _data_group, _partition, _unknown]


def configuration(rng, count=None, every_shape=False):
    """The stanzas of a well-formed configuration, every kind among them, in a random order."""
    count = count or rng.randint(6, 12)
    stanzas = [maker(rng, n, every_shape) for n, maker in enumerate(_MAKERS)]
    stanzas += [rng.choice(_MAKERS)(rng, n, every_shape) for n in range(len(_MAKERS), count)]
    rng.shuffle(stanzas)
    return stanzas


# Pieces of damage: no stanza keyword, so that only the damaged stanza may give an object.
_PIECES = ["x", "value", "metadata", "monitor", "description", "members", "records", "ratio 3",
           "{", "}", "x{", "x{{", "{{", "}}", "}{", "k {", "a{b", "\"", "\"a b\"", "\"{ x\"",
           "\"a { x\"", "\"k}\"", "\"open", "close\"", "bar\"x}\"", "\\", "\\\"", "\t", "\r",
           "data v", "default yes", "/Common/a:80{", "/Common/p{ }", "5\"", "{ }"]


def damaged_lines(rng, low=1, high=6):
    """Lines of damage, indented or not."""
    lines = []
    for _ in range(rng.randint(low, high)):
        indent = rng.choice(["", "    ", "        ", "\t"])
        line = indent + "".join(rng.choice(_PIECES) + rng.choice([" ", "", " ", "\t"])
                                for _ in range(rng.randint(1, 5)))
        lines.append(line.rstrip(" ") if rng.random() < 0.7 else line)
    return lines


def damage(rng, stanza):
    """A new body for `stanza`: a few of its own lines kept, damage among them."""
    body = list(stanza.body)
    if body and rng.random() < 0.5:
        del body[rng.randrange(len(body))]
    for _ in range(rng.randint(1, 3)):
        at = rng.randint(0, len(body))
        body[at:at] = damaged_lines(rng, 1, 3)
    return body


def text_of(lines, line_end="\n"):
    return line_end.join(lines) + line_end


def render(stanzas, line_end="\n", replaced=None, inserted=None):
    """The configuration text; `replaced` maps a stanza's index to its new body, `inserted` maps
    an index to lines written before that stanza."""
    lines = []
    for i, stanza in enumerate(stanzas):
        if inserted and i in inserted:
            lines += inserted[i]
        lines += stanza.lines((replaced or {}).get(i))
    return text_of(lines, line_end)


def case(seed):
    """One damaged configuration: (stanzas, damaged index, new body, line end)."""
    rng = random.Random(seed)
    stanzas = configuration(rng)
    known = [i for i, s in enumerate(stanzas) if s.kind is not None]
    return stanzas, rng.choice(known), rng, rng.choice(["\n", CRLF])
