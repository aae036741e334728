# Every block skips what it cannot read, a line is read whole or not at all, a quoted value over
# several lines is its whole quoted text, and a stanza left open gives no object. Each case is read
# through LTM(text) and through the stanza's own constructor, with LF, CRLF and lone-CR line ends,
# indented with spaces and with TABs.
import pytest

import qarn

LISTS = ("virtual_servers", "pools", "snat_pools", "data_groups", "partitions")
CONSTRUCTORS = {"virtual_servers": qarn.Virtual, "pools": qarn.Pool, "snat_pools": qarn.SnatPool,
                "partitions": qarn.partition}
FOLLOWER = "ltm pool /Common/q {\n    monitor n\n}\n"
ABSENT = object()


def forms(text):
    """The text with each line end and each indentation a device or an editor writes."""
    for end in ("\n", "\r\n", "\r"):
        for tabs in (False, True):
            lines = text.split("\n")
            if tabs:
                lines = ["\t" * ((len(line) - len(line.lstrip(" "))) // 4) + line.lstrip(" ")
                         for line in lines]
            yield f"{end!r}{' TAB' if tabs else ''}", end.join(lines)


def read(text, kind, name):
    """The object named `name` as LTM(text) reads it (None when there is none), after checking
    that the constructor gives the same and that the stanza after it is read."""
    end = "\r\n" if "\r\n" in text else "\r" if "\r" in text else "\n"
    got = qarn.LTM(text + FOLLOWER.replace("\n", end))
    assert {"name": "/Common/q", "monitor": "n"} in [p.to_dict() for p in got.pools]
    found = [o.to_dict() for o in getattr(got, kind) if o.to_dict()["name"] == name]
    assert len(found) <= 1
    obj = found[0] if found else None
    if kind in CONSTRUCTORS:
        if obj is None:
            with pytest.raises(RuntimeError, match="^Parsing Error: "):
                CONSTRUCTORS[kind](text)
        else:
            assert CONSTRUCTORS[kind](text).to_dict() == obj
    return obj


POOL = """ltm pool /Common/p {
    members {
@M
        /Common/a:80 {
            address 10.0.0.1
@A
        }
        /Common/b:80 {
            address 10.0.0.2
        }
    }
@P
    monitor /Common/http
}
"""
VS = """ltm virtual /Common/v {
    destination /Common/10.0.0.1:443
@V
    persist {
        /Common/cookie {
            default yes
        }
@E
    }
    policies {
        /Common/asm { }
@O
    }
    profiles {
        /Common/http { }
@F
    }
    rules {
        /Common/r1
@R
    }
    security-log-profiles {
        /Common/log
@L
    }
    source-address-translation {
@S
        type snat
        pool /Common/s
    }
    vlans {
        /Common/ext
@N
    }
    pool /Common/p
}
"""
SNAT = """ltm snatpool /Common/s {
    members {
        /Common/10.0.0.1
@M
        /Common/10.0.0.2
    }
}
"""
DG = """ltm data-group internal /Common/d {
@D
    records {
        a {
            data 1
        }
@R
        b {
            data 2
@B
        }
    }
    type string
}
"""
FQDN = """ltm pool /Common/p {
    members {
        /Common/n:80 {
            fqdn {
                autopopulate enabled
@Q
                name a.example
            }
            address any6
        }
        /Common/b:80 {
            address 10.0.0.2
        }
    }
    monitor /Common/http
}
"""
TEXTS = {"pools": ("/Common/p", POOL), "virtual_servers": ("/Common/v", VS),
         "snat_pools": ("/Common/s", SNAT), "data_groups": ("/Common/d", DG)}


def place(template, at, lines):
    """`template` with `lines` at the mark `at` (indented as the mark's place), other marks gone."""
    out = []
    for line in template.split("\n"):
        if line.startswith("@"):
            if line == at:
                depth = {"@M": 2, "@A": 3, "@P": 1, "@V": 1, "@E": 2, "@O": 2, "@F": 2, "@R": 2,
                         "@L": 2, "@S": 2, "@N": 2, "@D": 1, "@B": 3, "@Q": 4}[at]
                out += ["    " * depth + x if x else x for x in lines]
            continue
        out.append(line)
    return "\n".join(out)


def only_itself(kind, at, *lines, template=None):
    name, text = TEXTS[kind]
    text = template or text
    return pytest.param(kind, name, place(text, at, lines), place(text, at, []),
                        id=f"{kind} {at} {lines[0]!r}")


# Each of these costs only itself: the object reads as it does without it.
@pytest.mark.parametrize("kind, name, text, clean", [
    # A line that begins with a quoted text, alone or heading a block, between entries.
    only_itself("pools", "@M", '"q { x" y'),
    only_itself("pools", "@M", '"/Common/z {member:80" {', "    address 10.0.0.9", "}"),
    only_itself("virtual_servers", "@F", '"k { x" { a }'),
    only_itself("virtual_servers", "@F", '"/Common/my {profile" { }'),
    only_itself("virtual_servers", "@E", '"q { x" y'),
    only_itself("virtual_servers", "@O", '"k { x" { a }'),
    only_itself("data_groups", "@R", '"q { x" y'),
    # A line of several words whose last word opens a block, in every block that reads.
    *(only_itself("virtual_servers", at, "x y {", "    z", "}") for at in "@V @E @O @F @R @L @S @N".split()),
    only_itself("snat_pools", "@M", "x y {", "    z", "}"),
    only_itself("pools", "@M", "x y {", "    z", "}"),
    only_itself("pools", "@A", "x y {", "    z", "}"),
    only_itself("pools", "@Q", "x y {", "    z", "}", template=FQDN),
    only_itself("data_groups", "@R", "x y {", "    z", "}"),
    only_itself("data_groups", "@B", "x y {", "    z", "}"),
    # Pairs blocks skip lines that read as no pair, and quoted text in them opens and closes
    # nothing.
    *(only_itself("virtual_servers", "@S", line) for line in
      ("zzk zzv { }", "zzb{}", 'zzk "a { b }"', 'zzk "a } b"', 'zzk "a\\" } b"')),
    only_itself("virtual_servers", "@S", "zzk {zzq", "}"),
    *(only_itself("pools", "@Q", line, template=FQDN) for line in
      ("zzk zzv { }", "zzb{}", 'zzk "a { b }"', 'zzk "a } b"')),
    # Lists skip blocks inside them: glued, quoted headers, one-line.
    *(only_itself(kind, at, line) for kind, at in (("snat_pools", "@M"), ("virtual_servers", "@L"),
                                                   ("virtual_servers", "@N"))
      for line in ("zzb{ zzq }", '"zz k" { zzq }', "zzb{}")),
    # A block that holds a quoted value over several lines, between policies entries.
    only_itself("virtual_servers", "@O", "zz {", '    q "a', ' b"', "}"),
    # Comment lines: after a TAB, a "#" inside a skipped block's line, in a lone-CR file.
    only_itself("pools", "@P", "metadata {", "    color { value #ff0000 }", "}"),
    only_itself("pools", "@P", "\t# old {"),
    only_itself("pools", "@M", "# retired {"),
    # A one-line entry whose quoted description holds an escaped quote and a brace.
    only_itself("pools", "@M", '/Common/z:80 { description "json {\\"k\\": 1}" }'),
])
def test_what_costs_only_itself(kind, name, text, clean):
    for form, (_, clean_form) in zip(forms(text), forms(clean)):
        obj = read(form[1], kind, name)
        assert obj is not None, form[0]
        expected = read(clean_form, kind, name)
        # A member that the insertion adds, read or not, costs nothing else.
        if kind == "pools":
            obj["members"] = [m for m in obj["members"] if "/Common/z" not in m["name"]]
        assert obj == expected, form[0]


def reads_as(id, kind, at, lines, expected, template=None):
    name, text = TEXTS[kind]
    return pytest.param(kind, name, place(template or text, at, lines), expected, id=id)


# What these read: the value read whole or the line not read at all, never a part of it.
@pytest.mark.parametrize("kind, name, text, expected", [
    # A value line with text left after its value is not read, and no part is kept.
    reads_as("data with text after its quotes", "data_groups", "@B", ['data "a" b'],
             {"records": {"a": "1", "b": "2"}}),
    reads_as("data with a quote inside", "data_groups", "@R", ["c {", '    data abc"def', "}"],
             {"records": {"a": "1", "b": "2"}}),
    reads_as("data whose quote never closes", "data_groups", "@R", ["c {", '    data "foo \\"bar\\"', "}"],
             {"records": {"a": "1", "b": "2"}}),
    reads_as("a record with one data line read", "data_groups", "@R", ["c {", "    data 3", '    data "x" y', "}"],
             {"records": {"a": "1", "c": "3", "b": "2"}}),
    reads_as("description with text after its quotes", "data_groups", "@D", ['description "a" b'],
             {"description": ABSENT, "records": {"a": "1", "b": "2"}, "type": "string"}),
    reads_as("pool with text after it", "virtual_servers", "@S", ["pool /Common/t extra"],
             {"source-address-translation": {"type": "snat", "pool": "/Common/s"}}),
    reads_as("fqdn name with text after it", "pools", "@Q", ["name b.example extra"],
             {"members": [{"name": "/Common/n:80", "destination": "any6",
                           "fqdn": {"autopopulate": "enabled", "name": "a.example"}},
                          {"name": "/Common/b:80", "destination": "10.0.0.2"}]}, template=FQDN),
    # A data group's description as the device writes it: escapes and line breaks as written.
    reads_as("escaped description", "data_groups", "@D", ['description "json: {\\"a\\": 1}"'],
             {"description": 'json: {\\"a\\": 1}', "records": {"a": "1", "b": "2"}, "type": "string"}),
    reads_as("escaped braces in a description", "data_groups", "@D", ['description "Maps \\"{tenant}\\" to pools"'],
             {"description": 'Maps \\"{tenant}\\" to pools', "records": {"a": "1", "b": "2"}, "type": "string"}),
    reads_as("description over two lines", "data_groups", "@D", ['description "two', "type lines # kept\""],
             {"description": "two\n    type lines # kept", "type": "string"}),
    # A quoted description over several lines keeps its quotes and is one attribute.
    reads_as("virtual server description over two lines", "virtual_servers", "@V",
             ['description "Web front end', "source of truth: CMDB\""],
             {"description": '"Web front end\n    source of truth: CMDB"', "source": ""}),
    reads_as("pool description over two lines", "pools", "@P", ['description "two', "# lines {\""],
             {"description": '"two\n    # lines {"', "monitor": "/Common/http"}),
    # A quote that lost its closing one, closed by a quote on a later line, keeps its line's
    # raw value and costs nothing else.
    reads_as("virtual server description that lost its quote", "virtual_servers", "@V",
             ['description "lost its quote', 'zzk "a b"'],
             {"description": '"lost its quote', "pool": "/Common/p", "rules": ["/Common/r1"]}),
    reads_as("data group description that lost its quote", "data_groups", "@D",
             ['description "lost its quote', 'zzk "a b"'],
             {"description": "lost its quote", "records": {"a": "1", "b": "2"}, "type": "string"}),
    reads_as("data that lost its quote", "data_groups", "@B", ['data "lost', 'zzk "a b"'],
             {"records": {"a": "1", "b": "lost"}}),
    reads_as("one-line description", "pools", "@P", ['description "web { primary }"'],
             {"description": '"web { primary }"', "monitor": "/Common/http"}),
    reads_as("unclosed description", "pools", "@P", ['description web { primary'],
             {"description": "web { primary", "monitor": "/Common/http"}),
    # Stanzas left open give no object.
    reads_as("data group with two blocks left open", "data_groups", "@D", ["{{"], None),
    reads_as("data group with a block left open", "data_groups", "@D", ["x { {"], None),
    reads_as("member block left open", "pools", "@M", ["/Common/z:80 {", "    address 10.0.0.9"], None),
    reads_as("persist block left open", "virtual_servers", "@E", ["/Common/z {"], None),
])
def test_what_reads_whole_or_not_at_all(kind, name, text, expected):
    for form, form_text in forms(text):
        obj = read(form_text, kind, name)
        if expected is None:
            assert obj is None, form
            continue
        assert obj is not None, form
        for key, value in expected.items():
            if isinstance(value, str) and "\n" in value:
                value = value.replace("\n    ", "\n\t" if "TAB" in form else "\n    ")
                value = value.replace("\n", eval(form.split()[0]))
            assert obj.get(key, ABSENT) == value, (form, key, obj.get(key, ABSENT))


# An entry whose last value line ends in a "}" that no "{" of the line opens reads as the same
# entry on one line; a line whose braces balance reads as before.
@pytest.mark.parametrize("line, member", [
    ("address 10.0.0.9 }", {"name": "/Common/z:80", "destination": "10.0.0.9"}),
    ("address 10.0.0.9}", {"name": "/Common/z:80", "destination": "10.0.0.9"}),
    ("ratio 5 }", {"name": "/Common/z:80", "destination": "none", "ratio": 5}),
    ('description "a }" }', {"name": "/Common/z:80", "destination": "none"}),
])
def test_an_entry_closed_on_its_last_value_line(line, member):
    text = place(POOL, "@M", ["/Common/z:80 {", "    " + line])
    for form, form_text in forms(text):
        obj = read(form_text, "pools", "/Common/p")
        assert obj is not None, form
        assert obj["members"][0] == member, form
        assert [m["name"] for m in obj["members"]] == ["/Common/z:80", "/Common/a:80", "/Common/b:80"]
        assert obj["monitor"] == "/Common/http"


def test_balanced_braces_on_a_member_line_read_as_before():
    text = place(POOL, "@A", ["monitor min 1 of { /Common/http /Common/tcp }"])
    for form, form_text in forms(text):
        obj = read(form_text, "pools", "/Common/p")
        assert obj["members"][0]["monitor"] == "min 1 of { /Common/http /Common/tcp }", form


# A "}" with more than blanks after it on the entry's first value line closes nothing: the value
# keeps it as before, and the entry ends at its own "}".
def test_a_closing_brace_inside_a_value_line_closes_nothing():
    text = place(POOL, "@M", ["/Common/z:80 {", "    address 10.0.0.9 } zz", "}"])
    for form, form_text in forms(text):
        obj = read(form_text, "pools", "/Common/p")
        assert obj["members"][0] == {"name": "/Common/z:80", "destination": "10.0.0.9 } zz"}, form
        assert [m["name"] for m in obj["members"]] == ["/Common/z:80", "/Common/a:80", "/Common/b:80"], form


def test_a_closing_brace_inside_a_profile_line_closes_nothing():
    text = place(VS, "@F", ["/Common/z {", "    context all } zz", "}"])
    for form, form_text in forms(text):
        obj = read(form_text, "virtual_servers", "/Common/v")
        assert obj["profiles"] == [{"name": "/Common/http"}, {"name": "/Common/z", "context": "all } zz"}], form
        assert obj["rules"] == ["/Common/r1"], form
