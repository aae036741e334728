# A line or block that no rule reads costs only itself. Inside a stanza whose braces balance, an
# unknown line, a comment line or an unknown block, on one line or on several, is passed over
# wherever it stands: between attributes, between the entries of a block, inside an entry. Every
# other attribute, and every other entry of its block, reads as it does without it.
import random

import pytest

import qarn
from stanza_damage import CRLF, configuration, render

LISTS = ("virtual_servers", "pools", "snat_pools", "data_groups", "partitions")
CONFIGURATIONS = 60

# What is inserted, one line or several, indented to the depth where it stands.
SHAPES = {
    "line": ["zzk zzv"],
    "bare key": ["zzk"],
    "comment": ["# note"],
    "comment with a brace": ["# old {"],
    "block": ["zzb {", "    zzq zzr", "}"],
    "block two deep": ["zzb {", "    zzc {", "        zzq zzr", "    }", "}"],
    "one-line block": ["zzb { zzq }"],
    "empty block": ["zzb { }"],
    # A line that begins with a quoted text, alone or heading a block.
    "quoted line with a brace": ['"zzq { x" zzv'],
    "quoted header": ['"zzk { x" { zzq }'],
    # A line of several words whose last opens a block; a glued empty block.
    "several words opening a block": ["zzk zzv {", "    zzq", "}"],
    "glued empty block": ["zzb{}"],
    # A block that holds a quoted value over two lines.
    "quoted value over two lines": ["zzb {", '    zzq "zz a', 'zz b"', "}"],
    # A "#" inside a line, inside a skipped block's line, inside a quoted stretch.
    "hash inside a line": ["zzk # zz {", "}"],
    "hash inside a skipped line": ["zzb {", "    zzc { value #ff0000 }", "}"],
    "hash inside quotes": ['zzk "zz # {"'],
}

# The blocks of a stanza that give a value, by their key in the text: the key of that value.
# Any other block (metadata) gives nothing, so nothing may change when it holds the insertion.
VALUES = {"members": "members", "profiles": "profiles", "persist": "persist", "rules": "rules",
          "policies": "policies", "vlans": "vlans", "security-log-profiles": "security_log_profiles",
          "source-address-translation": "source-address-translation", "records": "records"}
NESTED_RECORDS = ("persist", "source-address-translation")


def objects(text):
    ltm = qarn.LTM(text)
    return {kind: [obj.to_dict() for obj in getattr(ltm, kind)] for kind in LISTS}


def open_blocks(body):
    """For each place between the lines of `body` (before the first to after the last), the
    keys of the blocks open there, outermost first: a block's key, or an entry's name."""
    stack, places = [], [[]]
    for line in body:
        text = line.strip()
        if text == "}":
            stack.pop()
        elif text.endswith("{"):
            stack.append(text[:-1].strip())
        places.append(list(stack))
    return places


def mentions_zz(value):
    return "zz" in repr(value)


def is_kept_in(old, new):
    """Whether the list `old` is kept in `new` in its order, and all that `new` adds mentions zz."""
    left = iter(new)
    added = []
    for item in old:
        for candidate in left:
            if candidate == item:
                break
            added.append(candidate)
        else:
            return False
    added += list(left)
    return all(mentions_zz(item) for item in added)


def entry_kept(old, new):
    """An entry that held the insertion: as it was, except that a policies entry may gain zz
    words and a member's fqdn may take zz values."""
    if isinstance(old, tuple):
        return old[0] == new[0] and is_kept_in(old[1], new[1])
    if isinstance(old, dict) and "fqdn" in old and old != new:
        return dict(old, fqdn=new.get("fqdn")) == new and mentions_zz(new.get("fqdn"))
    return old == new


def value_kept(key, old, new, inside_entry):
    """Whether the value of the block that holds the insertion keeps what it had."""
    if key in NESTED_RECORDS:
        return old == new or (not inside_entry and mentions_zz(new))
    if key == "records":
        old, new = old or {}, new or {}
        added = new.keys() - old.keys()
        return (all(k in new and new[k] == v for k, v in old.items())
                and not (inside_entry and added) and all(mentions_zz(k) for k in added))
    old, new = old or [], new or []
    if inside_entry:
        return len(old) == len(new) and all(entry_kept(a, b) for a, b in zip(old, new))
    return is_kept_in(old, new)


def fault(old, new, kind, name, stack):
    """What the insertion cost beyond its own block, with the objects that show it, or None."""
    if {k: len(v) for k, v in old.items()} != {k: len(v) for k, v in new.items()}:
        return "the object counts", ({k: len(v) for k, v in old.items()}, {k: len(v) for k, v in new.items()})
    for k in old:
        for before, after in zip(old[k], new[k]):
            if (k, before["name"]) != (kind, name):
                if before != after:
                    return f"another object ({before['name']})", (before, after)
                continue
            key = VALUES.get(stack[0]) if stack else None
            changed = sorted(a for a in before.keys() | after.keys() if before.get(a) != after.get(a))
            shown = ({a: before.get(a) for a in changed}, {a: after.get(a) for a in changed})
            if set(changed) - {key}:
                return "another attribute", shown
            if key and not value_kept(key, before.get(key), after.get(key), len(stack) > 1):
                return f"the {key} value", shown
    return None


def written(text, tabs):
    """The text indented as written: with spaces, or with a TAB for each four spaces."""
    if not tabs:
        return text
    return "".join(line.lstrip(" ").rjust(len(line.lstrip(" ")) + (len(line) - len(line.lstrip(" "))) // 4, "\t")
                   for line in text.splitlines(keepends=True))


def form_of(seed):
    """The line end and the indentation of the configuration of `seed`."""
    return ("\n", CRLF, "\r")[seed % 3], seed % 2 == 1


def insertion_cases():
    """(stanzas, index, place, open blocks, line end, TABs, clean objects) for every place in
    every body of the five kinds."""
    for seed in range(CONFIGURATIONS):
        stanzas = configuration(random.Random(seed), every_shape=True)
        end, tabs = form_of(seed)
        clean = objects(written(render(stanzas, end), tabs))
        for i, stanza in enumerate(stanzas):
            if stanza.kind is None:
                continue
            for at, stack in enumerate(open_blocks(stanza.body)):
                yield stanzas, i, at, stack, end, tabs, clean


@pytest.mark.parametrize("shape", SHAPES)
def test_an_unread_line_or_block_costs_only_itself(shape):
    failures, count = {}, 0
    for stanzas, i, at, stack, end, tabs, clean in insertion_cases():
        indent = "    " * (len(stack) + 1)
        body = list(stanzas[i].body)
        body[at:at] = [indent + line if not line.startswith("zz b") else line for line in SHAPES[shape]]
        got = objects(written(render(stanzas, end, replaced={i: body}), tabs))
        count += 1
        found = fault(clean, got, stanzas[i].kind, stanzas[i].name, stack)
        if found:
            block = "between attributes" if not stack else stack[0] if len(stack) == 1 else f"an entry of {stack[0]}"
            group = failures.setdefault((stanzas[i].kind, block, found[0]),
                                       [0, stack, stanzas[i].lines(body), found[1]])
            group[0] += 1
    assert count > 5_000, count
    if failures:
        (kind, block, cost), (_, stack, lines, (before, after)) = next(iter(failures.items()))
        pytest.fail(f"{sum(g[0] for g in failures.values())} of {count} texts cost more than the insertion:\n"
                    + "".join(f"  {n} in {k}, {b}: {c}\n" for (k, b, c), (n, *_) in failures.items())
                    + f"the first, {kind} at {' > '.join(stack) or 'the top'}, costs {cost}:\n"
                    + "\n".join(lines) + f"\nwithout the insertion: {before}\nwith it: {after}")


def test_the_generated_stanzas_read_whole():
    # The property would hold trivially if the clean texts lost their stanzas or their blocks.
    for seed in range(CONFIGURATIONS):
        stanzas = configuration(random.Random(seed), every_shape=True)
        got = objects(render(stanzas))
        for stanza in stanzas:
            if stanza.kind is None:
                continue
            found = [o for o in got[stanza.kind] if o["name"] == stanza.name]
            assert len(found) == 1, (seed, stanza.name)
            obj = found[0]
            blocks = {VALUES[line.strip()[:-1].strip()] for line in stanza.body
                      if line.startswith("    ") and not line.startswith("     ")
                      and line.rstrip().endswith("{") and line.strip()[:-1].strip() in VALUES}
            # A pool's empty members block is not written.
            assert blocks <= obj.keys() | {"members"}, (seed, stanza.name, blocks - obj.keys())
            if stanza.kind == "virtual_servers":
                two = "        /Common/cookie {" in stanza.body
                assert obj["persist"] == ({"name": "/Common/cookie", "default": "yes"} if two
                                          else {"name": "/Common/source_addr"}), (seed, stanza.name)


# The shapes that device and template output and hand edits put in a stanza, each read through
# LTM(text) and through the stanza's own constructor, with LF and CRLF line ends.
LINE_ENDS = pytest.mark.parametrize("end", ["\n", CRLF], ids=["LF", "CRLF"])
CONSTRUCTORS = {"virtual_servers": qarn.Virtual, "pools": qarn.Pool, "snat_pools": qarn.SnatPool,
                "partitions": qarn.partition}
FOLLOWER = "ltm pool /Common/q {\n    monitor n\n}\n"


def stanza(header, *lines):
    return header + " {\n" + "".join(f"    {line}\n" for line in lines) + "}\n"


def read_both(text, kind, name, end):
    """The object named `name` as LTM(text) reads it, the same through the constructor, and
    the stanza after it read as well."""
    text = text.replace("\n", end)
    got = objects(text + FOLLOWER.replace("\n", end))
    assert {"name": "/Common/q", "monitor": "n"} in got["pools"]
    found = [o for o in got[kind] if o["name"] == name]
    assert len(found) == 1, (kind, name, got[kind])
    obj = found[0]
    if kind in CONSTRUCTORS:
        assert CONSTRUCTORS[kind](text).to_dict() == obj
    return obj


VS = ("ltm virtual /Common/v", "destination /Common/10.0.0.1:443", "ip-protocol tcp",
      "mask 255.255.255.255")
VS_TAIL = ("pool /Common/p", "profiles {", "    /Common/http { }", "    /Common/tcp { }", "}",
           "rules {", "    /Common/r1", "}", "source-address-translation {", "    type automap", "}")
VS_READ = {"name": "/Common/v", "destination": "/Common/10.0.0.1:443", "ip-protocol": "tcp",
           "mask": "255.255.255.255", "pool": "/Common/p",
           "profiles": [{"name": "/Common/http"}, {"name": "/Common/tcp"}], "rules": ["/Common/r1"],
           "source-address-translation": {"type": "automap"}, "source": "", "translate_address": "",
           "translate_port": ""}
COOKIE = {"name": "/Common/cookie", "default": "yes"}


def entries(first, second):
    return ("persist {", "    /Common/cookie {", *first, "    }",
            "    /Common/source_addr {", *second, "    }", "}")


# The entry whose default is exactly "yes", else the first; an empty block clears persistence.
@LINE_ENDS
@pytest.mark.parametrize("persist, read", [
    (entries(["        default yes"], ["        default no"]), COOKIE),
    (entries(["        default no"], ["        default yes"]), {"name": "/Common/source_addr", "default": "yes"}),
    (entries(["        default yes"], ["        default yes"]), COOKIE),
    (entries([], []), {"name": "/Common/cookie"}),
    (entries(["        default no"], ["        default Yes"]), {"name": "/Common/cookie", "default": "no"}),
    (("persist {", "    /Common/cookie { default yes }", "}"), COOKIE),
    (("persist {", "    /Common/cookie { default yes }", "    /Common/source_addr { }", "}"), COOKIE),
    (("persist { }",), None),
    (("persist {", "}"), None),
    (("persist /Common/source_addr", "persist { }"), None),
    (("persist {", "    /Common/cookie { default yes }", "}", "persist {", "}"), None),
], ids=["yes, no", "no, yes", "yes, yes", "no defaults", "no, Yes", "one line", "one line, then empty entry",
        "empty", "empty on two lines", "one-line form, then empty", "block, then empty"])
def test_persist_blocks(end, persist, read):
    expected = dict(VS_READ, **({"persist": read} if read else {}))
    assert read_both(stanza(*VS, *persist, *VS_TAIL), "virtual_servers", "/Common/v", end) == expected


M1 = ("    /Common/a:80 {", "        address 10.0.0.1", "    }")
M2 = ("    /Common/b:80 {", "        address 10.0.0.2", "    }")
MEMBERS_READ = [{"name": "/Common/a:80", "destination": "10.0.0.1"},
                {"name": "/Common/b:80", "destination": "10.0.0.2"}]
POOL_READ = {"name": "/Common/p", "members": MEMBERS_READ, "monitor": "/Common/http"}
SNAT = "ltm snatpool /Common/web.app/web_snat"
SNAT_READ = {"name": "/Common/web.app/web_snat", "members": ["/Common/10.0.0.1", "/Common/10.0.0.2"]}
DG = "ltm data-group internal /Common/d"
DG_READ = {"name": "/Common/d", "records": {"a": "1", "b": ""}, "type": "string"}


def case(name, text, kind, read):
    return pytest.param(text, kind, read, id=name)


# Each text reads as its object, entries whose name holds "my " left out (a quoted name with a
# blank may be read or skipped, but costs nothing else).
@LINE_ENDS
@pytest.mark.parametrize("text, kind, read", [
    # A snat pool skips the lines it does not read, before its members or after them.
    case("snat pool app-service", stanza(SNAT, "app-service /Common/web.app/web", "members {",
                                         "    /Common/10.0.0.1", "    /Common/10.0.0.2", "}"), "snat_pools", SNAT_READ),
    case("snat pool description", stanza(SNAT, 'description "outbound { web }"', "members {",
                                         "    /Common/10.0.0.1", "    /Common/10.0.0.2", "}"), "snat_pools", SNAT_READ),
    case("snat pool lines after members", stanza(SNAT, "members {", "    /Common/10.0.0.1", "    /Common/10.0.0.2",
                                                 "}", "description x", "app-service none"), "snat_pools", SNAT_READ),
    # Comment lines, braces and quotes in them counting for nothing.
    case("comments in snat pool members", stanza(SNAT, "members {", "    # the first { is ours", "    /Common/10.0.0.1",
                                                 '    # "old', "    /Common/10.0.0.2", "}"), "snat_pools", SNAT_READ),
    case("comments in records", stanza(DG, "records {", "    a {", "        # was 0 }", "        data 1", "    }",
                                       "    # blocked hosts", "    b { }", "}", "type string"), "data_groups", DG_READ),
    case("comments in members", stanza("ltm pool /Common/p", "members {", *M1, "    # retired: /Common/c:80 {", *M2[:2],
                                       "        # rack 5", *M2[2:], "}", "monitor /Common/http"), "pools", POOL_READ),
    # A record with two data lines: the last wins; a record on one line.
    case("two data lines", stanza(DG, "records {", "    a {", "        data 0", "        data 1", "    }", "    b { }",
                                  "}", "type string"), "data_groups", DG_READ),
    case("one-line record", stanza(DG, "records {", "    a { data 1 }", "    b { }", "}", "type string"),
         "data_groups", DG_READ),
    # An unknown block on one line: at the top of a pool, inside a member.
    case("one-line block in a pool", stanza("ltm pool /Common/p", "x { y }", "members {", *M1, *M2, "}",
                                            "monitor /Common/http"), "pools", POOL_READ),
    case("one-line block in a member", stanza("ltm pool /Common/p", "members {", *M1[:1], "        x { y }", *M1[1:],
                                              *M2, "}", "monitor /Common/http"), "pools", POOL_READ),
    # Entries on one line: a member (also in the pool's last block), a profile.
    case("one-line member", stanza("ltm pool /Common/p", "members {", "    /Common/a:80 { address 10.0.0.1 }", *M2,
                                   "}", "monitor /Common/http"), "pools", POOL_READ),
    case("one-line member last", stanza("ltm pool /Common/p", "monitor /Common/http", "members {", *M1,
                                        "    /Common/b:80 { address 10.0.0.2 }", "}"), "pools", POOL_READ),
    case("one-line profile", stanza(*VS, "pool /Common/p", "profiles {", "    /Common/clientssl { context clientside }",
                                    "    /Common/http { }", "}", *VS_TAIL[5:]), "virtual_servers",
         dict(VS_READ, profiles=[{"name": "/Common/clientssl", "context": "clientside"}, {"name": "/Common/http"}])),
    # A member or a profile whose name is quoted because it holds a blank costs only itself.
    case("quoted member name", stanza("ltm pool /Common/p", "members {", *M1, '    "/Common/my host:80" {',
                                      "        address 10.0.0.9", "    }", *M2, "}", "monitor /Common/http"),
         "pools", POOL_READ),
    case("quoted profile name", stanza(*VS, "pool /Common/p", "profiles {", "    /Common/http { }",
                                       '    "/Common/my tcp" {', "        context all", "    }", "    /Common/tcp { }",
                                       "}", *VS_TAIL[5:]), "virtual_servers", VS_READ),
    # A quote that opens no stretch is an ordinary character of its value, whose line the
    # member's "}" may end.
    case("value with a lone quote before the member's }", stanza("ltm pool /Common/p", "members {", *M1[:2],
                                                                  '        session "user-enabled }', *M2, "}",
                                                                  "monitor /Common/http"), "pools",
         dict(POOL_READ, members=[dict(MEMBERS_READ[0], session='"user-enabled'), MEMBERS_READ[1]])),
    # Unchanged: a ratio out of range is skipped as if it were not there.
    case("ratio out of range", stanza("ltm pool /Common/p", "members {", *M1[:2], "        ratio 70000", *M1[2:],
                                      *M2, "}", "monitor /Common/http"), "pools", POOL_READ),
])
def test_shapes_that_cost_only_themselves(end, text, kind, read):
    obj = read_both(text, kind, read["name"], end)
    for key in ("members", "profiles"):
        if isinstance(obj.get(key), list):
            obj[key] = [e for e in obj[key] if "my " not in repr(e)]
    assert obj == read


# An unknown line or block inside a list or key/value block of a virtual server costs nothing
# after it, and the block keeps its items.
VS_FULL = VS + ("policies {", "    /Common/asm_policy { }", "}", "rules {", "    /Common/r1", "}",
                "security-log-profiles {", '    "/Common/Log illegal requests"', "}", "source 0.0.0.0/0",
                "source-address-translation {", "    type automap", "}", "translate-address enabled",
                "vlans {", "    /Common/external", "}", "vlans-enabled")


@LINE_ENDS
@pytest.mark.parametrize("block", ["policies", "rules", "security-log-profiles", "source-address-translation", "vlans"])
@pytest.mark.parametrize("inserted", [["zzb { zzq }"], ["zzb {", "    zzq zzr", "}"], ["# zz {"]],
                         ids=["one-line block", "block", "comment"])
def test_unknown_text_in_a_list_block_costs_nothing_after_it(end, block, inserted):
    clean = stanza(*VS_FULL).replace("\n", end)
    at = VS_FULL.index(block + " {")
    text = stanza(*VS_FULL[:at + 1], *("    " + line for line in inserted), *VS_FULL[at + 1:])
    new = read_both(text, "virtual_servers", "/Common/v", end)
    old = qarn.Virtual(clean).to_dict()
    assert old[VALUES[block]] and old["vlans_enabled"]
    found = fault({"virtual_servers": [old]}, {"virtual_servers": [new]}, "virtual_servers", "/Common/v", [block])
    assert found is None, found


# Unchanged: a stanza on one line, and a line whose key is read but whose value breaks its rule,
# still fail their stanza, and only it.
@LINE_ENDS
@pytest.mark.parametrize("text, kind, name", [
    ("ltm pool p { monitor http }\n", "pools", "p"),
    ("ltm snatpool s1 { description x }\n", "snat_pools", "s1"),
    (stanza(DG, 'description ""', "records {", "    a { }", "}", "type string"), "data_groups", "/Common/d"),
    (stanza(DG, "records {", "    a { }", "}", "type"), "data_groups", "/Common/d"),
    (stanza("auth partition T", "default-route-domain x"), "partitions", "T"),
    (stanza("ltm snatpool /Common/s", "members none"), "snat_pools", "/Common/s"),
    (stanza(*VS, "vlans { /Common/vlan_a}"), "virtual_servers", "/Common/v"),
], ids=["one-line pool", "one-line snat pool", "empty description", "bare type", "route domain not a number",
        "members none", "list item touching its brace"])
def test_what_still_fails_its_stanza(end, text, kind, name):
    text = text.replace("\n", end)
    got = objects(text + FOLLOWER.replace("\n", end))
    assert {"name": "/Common/q", "monitor": "n"} in got["pools"]
    assert name not in [o["name"] for o in got[kind]]
    if kind in CONSTRUCTORS:
        with pytest.raises(RuntimeError, match="^Parsing Error: "):
            CONSTRUCTORS[kind](text)
