# The README's claims that its sessions do not show, held against the module: the table of
# required and always-written keys is read from the README itself, so that the two cannot drift
# apart; the rest are tables of the cases that the README names.
import ast
import json
import os
import re
import runpy
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
import yaml

import qarn
from format_support import failure

ROOT = Path(__file__).resolve().parents[2]
README = (ROOT / "README.md").read_text(encoding="utf-8")


def readme_key_table():
    """{record: (required keys, always-written keys)} from the README's table of keys."""
    rows = {}
    table = README[README.index("| record | keys required when read |"):]
    table = table[:table.index("\n\n")]
    for line in table.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4 or not cells[0].startswith("`"):
            continue
        record = re.match(r"`(\w+)`", cells[0]).group(1)
        keys = lambda cell: re.findall(r"`([\w-]+)`", cell)
        required = [] if cells[1] == "none" else keys(cells[1])
        always = keys(cells[2])
        if cells[1] == "all five lists":
            required = always = ["partitions", "virtual_servers", "pools", "snat_pools", "data_groups"]
        if cells[2].startswith("those four"):
            always = required + always
        rows[record] = (required, always)
    return rows


KEY_TABLE = readme_key_table()

# A value of the right kind for each required key.
LIST_KEYS = {"partitions", "virtual_servers", "pools", "snat_pools", "data_groups", "members"}


def value_for(key):
    return [] if key in LIST_KEYS else "x"


def toml_of(document):
    return "".join(f"{key} = {json.dumps(value)}\n" for key, value in document.items())


READERS = {
    "json": lambda cls, doc: cls.from_json(json.dumps(doc)),
    "yaml": lambda cls, doc: cls.from_yaml(yaml.safe_dump(doc)),
    "toml": lambda cls, doc: cls.from_toml(toml_of(doc)),
}


def test_the_key_table_names_every_record():
    assert set(KEY_TABLE) == {"LTM", "partition", "Virtual", "Profile", "Persistence", "Snat",
                              "Pool", "PoolMember", "MemberFqdn", "SnatPool", "DataGroup"}


@pytest.mark.parametrize("form", READERS)
@pytest.mark.parametrize("record", sorted(set(KEY_TABLE) - {"Persistence"}))
def test_required_keys_and_what_is_always_written(classes, record, form):
    cls, read = classes[record], READERS[form]
    required, always = KEY_TABLE[record]
    minimal = {key: value_for(key) for key in required}
    written = read(cls, minimal)
    assert list(written.to_dict()) == always
    assert list(json.loads(written.to_json())) == always
    for key in required:
        missing = {k: v for k, v in minimal.items() if k != key}
        assert f"missing field `{key}`" in failure(lambda d: read(cls, d), missing)


def test_persistence_requires_its_name_and_always_writes_it():
    required, always = KEY_TABLE["Persistence"]
    base = {"name": "v", "destination": "d", "ip-protocol": "", "mask": ""}
    vs = qarn.Virtual.from_json(json.dumps({**base, "persist": {"name": "c"}}))
    assert list(vs.to_dict()["persist"]) == always == required == ["name"]
    assert "missing field `name`" in failure(qarn.Virtual.from_json,
                                             json.dumps({**base, "persist": {"default": "x"}}))


VS = {"name": "v", "destination": "d", "ip-protocol": "", "mask": ""}


# (record, JSON object, key): the key holds a value that the README says is left out.
LEFT_OUT = [
    ("partition", {"name": "p", "description": " \t"}, "description"),
    ("Virtual", {**VS, "description": " "}, "description"),
    ("Virtual", {**VS, "partition": ""}, "partition"),
    ("Virtual", {**VS, "pool": "\u00a0"}, "pool"),
    ("Virtual", {**VS, "fw_enforced_policy": None}, "fw_enforced_policy"),
    ("Virtual", {**VS, "rules": []}, "rules"),
    ("Virtual", {**VS, "disabled": False}, "disabled"),
    ("Virtual", {**VS, "source-address-translation": {"type": " ", "pool": ""}}, "source-address-translation"),
    ("Snat", {"type": "t", "pool": " "}, "pool"),
    ("Pool", {"name": "p", "members": []}, "members"),
    ("Pool", {"name": "p", "min-active-members": 0}, "min-active-members"),
    ("Pool", {"name": "p", "load-balancing-mode": " Round-Robin "}, "load-balancing-mode"),
    ("Pool", {"name": "p", "partition": " COMMON"}, "partition"),
    ("PoolMember", {"name": "m", "ratio": 1}, "ratio"),
    ("PoolMember", {"name": "m", "monitor": " Default "}, "monitor"),
    ("PoolMember", {"name": "m", "monitor": ""}, "monitor"),
    ("PoolMember", {"name": "m", "fqdn": {"autopopulate": "DISABLED", "name": "kept nowhere"}}, "fqdn"),
    ("PoolMember", {"name": "m", "fqdn": {"autopopulate": " ", "name": "n"}}, "fqdn"),
    ("SnatPool", {"name": "s", "partition": ""}, "partition"),
    ("DataGroup", {"type": "t", "description": ""}, "description"),
]

# The same records with a value that is written.
WRITTEN = [
    ("Pool", {"name": "p", "load-balancing-mode": ""}, "load-balancing-mode"),
    ("Pool", {"name": "p", "partition": ""}, "partition"),
    ("PoolMember", {"name": "m", "fqdn": {"autopopulate": "enabled", "name": "n"}}, "fqdn"),
    ("SnatPool", {"name": "s", "partition": " "}, "partition"),
    ("DataGroup", {"type": "t", "description": " "}, "description"),
    ("Virtual", {**VS, "creation-time": ""}, "creation-time"),
    ("Virtual", {**VS, "source-address-translation": {"type": "automap"}}, "source-address-translation"),
]


@pytest.mark.parametrize("record, document, key", LEFT_OUT + WRITTEN,
                         ids=lambda v: v if isinstance(v, str) else "")
def test_which_fields_are_left_out(classes, record, document, key):
    obj = classes[record].from_json(json.dumps(document))
    forms = [obj.to_dict(), json.loads(obj.to_json()), yaml.safe_load(obj.to_yaml())]
    for form in forms:
        assert (key in form) == ((record, document, key) in WRITTEN)


def test_absent_keys_take_the_defaults_the_readme_names():
    member = qarn.PoolMember.from_json('{"name": "m"}')
    assert (member.ratio, member.monitor, member.fqdn.autopopulate, member.fqdn.name,
            member.priority_group, member.destination) == (1, "default", "disabled", "none", 0, "")
    pool = qarn.Pool.from_json('{"name": "p"}')
    assert (pool.lb_mode, pool.to_dict().get("partition"), pool.min_active_members) == ("round-robin", None, 0)
    vs = qarn.Virtual.from_json(json.dumps(VS))
    assert (vs.persist, vs.creation_time, vs.rules, vs.disabled, vs.snat.type_) == (None, None, [], False, "")



@pytest.mark.parametrize("key, field", [
    ("fallback-persistence", "fallback_persistance"), ("creation-time", "creation_time"),
    ("last-modified-time", "last_modified_time"), ("fw-enforced-policy", "fw_enforced_policy"),
])
def test_a_virtual_servers_optional_texts_are_none_when_the_configuration_has_none(key, field):
    text = "ltm virtual /Common/v {\n    destination /Common/10.0.0.1:80\n"
    assert getattr(qarn.Virtual(text + "}\n"), field) is None
    assert getattr(qarn.Virtual(text + f"    {key} /Common/x\n}}\n"), field) == "/Common/x"
    assert getattr(qarn.LTM(text + "}\n").virtual_servers[0], field) is None

def attributes(obj):
    return {name for name, d in vars(type(obj)).items() if type(d).__name__ == "getset_descriptor"}


def test_path_fields_and_the_one_write_only_attribute(classes):
    config = qarn.LTM((ROOT / "examples" / "example.conf").read_text())
    vs, pool = config.virtual_servers[0], config.pools[0]
    objects = {"LTM": config, "partition": config.partitions[0], "Virtual": vs, "Pool": pool,
               "PoolMember": pool.members[0], "MemberFqdn": pool.members[0].fqdn,
               "SnatPool": config.snat_pools[0], "DataGroup": config.data_groups[0],
               "Profile": vs.profiles[0], "Snat": vs.snat, "Persistence": vs.persist}
    assert vs.persist is not None and vs.profiles and vs.snat.pool and vs.rules
    paths, write_only = set(), set()
    for record, obj in objects.items():
        for name in attributes(obj):
            try:
                value = getattr(obj, name)
            except AttributeError:
                write_only.add(f"{record}.{name}")
                continue
            if isinstance(value, qarn.LtmPath):
                paths.add(f"{record}.{name}")
            elif isinstance(value, list):
                assert all(not isinstance(v, qarn.LtmPath) for v in value)
    assert paths == {"Virtual.name", "Virtual.destination", "Virtual.pool", "Pool.name",
                     "PoolMember.name", "SnatPool.name", "DataGroup.name"}
    assert write_only == {"Pool.partition"}
    # Assigned as the README says: a str to the virtual server's three, an LtmPath to the rest.
    for field in ("name", "destination", "pool"):
        setattr(vs, field, "/Common/x")
        with pytest.raises(TypeError):
            setattr(vs, field, qarn.LtmPath("/Common/x"))
    for record in ("Pool", "PoolMember", "SnatPool", "DataGroup"):
        objects[record].name = qarn.LtmPath("/Common/x")
        with pytest.raises(TypeError, match="'str' object cannot be converted to 'LtmPath'"):
            objects[record].name = "/Common/x"


# The README sends the reader to the stub for every attribute of every class: the stub declares
# the classes that the module hands out, followed down every attribute of a configuration, no
# more and no fewer, and beside the plain types it uses only the forms that the README explains.
# (test_types.py holds each class's attributes and methods against the module.)
def test_the_stub_that_the_readme_points_at_declares_every_class_that_the_module_hands_out():
    paragraph = README[README.index("Every attribute of every class is listed"):]
    paragraph = paragraph[:paragraph.index("\n\n")]
    stub = ast.parse((ROOT / re.search(r"type stub,\s+`([^`]+)`", paragraph)[1]).read_text())
    declared = [node for node in stub.body if isinstance(node, ast.ClassDef) and not node.name.startswith("_")]
    met, values = set(), [qarn.LTM((ROOT / "examples" / "example.conf").read_text())]
    while values:
        value = values.pop()
        if isinstance(value, (list, tuple)):
            values += value
        elif isinstance(value, dict):
            values += [*value, *value.values()]
        elif type(value) not in (str, int, bool, type(None)):
            met.add(type(value).__name__)
            for name in attributes(value):
                try:
                    values.append(getattr(value, name))
                except AttributeError:
                    pass  # written only (a pool's partition)
    assert met >= {name for name in dir(qarn) if isinstance(getattr(qarn, name), type)}
    assert {node.name for node in declared} == met | {"PanicException"}
    forms = {name.id for node in declared for field in node.body if isinstance(field, ast.AnnAssign)
             for name in ast.walk(field.annotation) if isinstance(name, ast.Name) and name.id.startswith("_")}
    assert forms == set(re.findall(r"`(_\w+)\[", paragraph))


@pytest.mark.parametrize("text, port", [
    ("/Common/a", None), ("/Common/a:99999", None), ("/Common/a:http", 80), ("/Common/a:0080", 80),
    ("/Common/a:nosuch", 65535), ("/Common/0.0.0.0:any", 65535), ("/Common/2001:db8::1.80", 65535),
])
def test_ltm_path_port(text, port):
    assert qarn.LtmPath(text).port() == port


def test_ltm_path_compares_by_text_only():
    a = qarn.LtmPath("/Common/a")
    assert a == qarn.LtmPath("\t/Common/a \n") and not a != qarn.LtmPath("/Common/a")
    assert a != "/Common/a" and a != qarn.LtmPath("/Common/a:80")
    for compare in (lambda: a < a, lambda: a <= a, lambda: a > a, lambda: a >= a, lambda: hash(a),
                    lambda: {a}):
        with pytest.raises(TypeError):
            compare()


# A sub-interpreter that imports the module first keeps it: the main interpreter's import fails,
# also once that sub-interpreter is gone. (The other way round: test_module.py.)
def test_the_first_interpreter_that_imports_the_module_keeps_it():
    pytest.importorskip("_xxsubinterpreters")
    script = ("import _xxsubinterpreters as si\n"
              "sub = si.create()\n"
              "si.run_string(sub, 'import qarn; print(qarn.LTM(\"\"))')\n"
              "for destroy in (False, True):\n"
              "    if destroy:\n"
              "        si.destroy(sub)\n"
              "    try:\n"
              "        import qarn\n"
              "    except ImportError as error:\n"
              "        print(error)\n")
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, PYTHONPATH=os.path.dirname(qarn.__file__)))
    assert done.returncode == 0, done.stderr
    refused = "qarn does not support sub-interpreters: it can be imported in one interpreter per process only"
    assert done.stdout.splitlines() == [str(qarn.LTM("")), refused, refused]


def counts(text):
    config = qarn.LTM(text)
    return [len(getattr(config, name)) for name in
            ("partitions", "virtual_servers", "pools", "snat_pools", "data_groups")]


MEMBER = "        /Common/b:80 {\n            address 10.0.0.2\n        }\n"
ONE_LINE_MEMBER = "        /Common/a:80 { address 10.0.0.1 }\n"
QUOTED_MEMBER = '        "/Common/a b:80" {\n            address 10.0.0.1\n        }\n'
NEXT = "ltm pool /Common/next {\n}\n"


def pool(*lines, name="/Common/p"):
    return f"ltm pool {name} {{\n" + "".join(lines) + "}\n"


def members(*entries):
    return "    members {\n" + "".join(entries) + "    }\n"


# (configuration, [(pool name, member count)]): what LTM(text) keeps of the pools.
POOLS_KEPT = [
    (pool("    monitor m\n", name='"/Common/my pool"') + NEXT, [("/Common/next", 0)]),
    (pool(members(MEMBER)) + NEXT + "ltm pool /Common/cut {\n    monitor m\n", [("/Common/p", 1), ("/Common/next", 0)]),
    (pool(members(MEMBER, ONE_LINE_MEMBER)) + NEXT, [("/Common/p", 2), ("/Common/next", 0)]),
    (pool(members(MEMBER, ONE_LINE_MEMBER), "    metadata {\n        k {\n            value v\n        }\n    }\n") + NEXT,
     [("/Common/p", 2), ("/Common/next", 0)]),
    (pool(members(MEMBER, QUOTED_MEMBER, ONE_LINE_MEMBER)) + NEXT, [("/Common/p", 2), ("/Common/next", 0)]),
    ("ltm pool /Common/p {\n    monitor http }\n" + NEXT, [("/Common/next", 0)]),
]


@pytest.mark.parametrize("text, kept", POOLS_KEPT)
def test_pools_lost_without_a_report(text, kept):
    assert [(p.name.val(), len(p.members)) for p in qarn.LTM(text).pools] == kept


def test_stanzas_skipped_without_a_report():
    assert counts('auth partition "Team X" {\n    default-route-domain 3\n}\n') == [1, 0, 0, 0, 0]
    assert counts('ltm virtual "/Common/my vs" {\n    destination /Common/10.0.0.1:80\n}\n') == [1, 0, 0, 0, 0]
    assert counts("ltm pool /Common/p { monitor http }\n" + NEXT) == [1, 0, 1, 0, 0]
    for line in ('    description ""\n', "    type\n"):
        group = "ltm data-group internal /Common/d {\n" + line + "    type string\n}\n"
        assert counts(group + NEXT) == [1, 0, 1, 0, 0]
    assert counts("ltm snatpool /Common/s {\n    members none\n}\n" + NEXT) == [1, 0, 1, 0, 0]
    assert counts("ltm snatpool /Common/s { description x }\n" + NEXT) == [1, 0, 1, 0, 0]
    for value in ("70000", "3 x", "-1"):
        assert counts(f"auth partition X {{\n    default-route-domain {value}\n}}\n" + NEXT) == [1, 0, 1, 0, 0]
    vs = "ltm virtual /Common/v {\n    destination /Common/10.0.0.1:80\n    vlans { /Common/vlan_a}\n}\n"
    assert counts(vs + NEXT) == [1, 0, 1, 0, 0]


def test_a_virtual_server_or_data_group_without_attributes_is_dropped():
    for body in ("\n", " ", ""):
        assert counts(f"ltm virtual /Common/v {{{body}}}\n" + NEXT) == [1, 0, 1, 0, 0]
        assert counts(f"ltm data-group internal /Common/d {{{body}}}\n" + NEXT) == [1, 0, 1, 0, 0]
    assert counts("ltm virtual /Common/v {\n    metadata { }\n}\n") == [1, 1, 0, 0, 0]
    assert counts("ltm data-group internal /Common/d {\n    metadata { }\n}\n") == [1, 0, 0, 0, 1]
    assert failure(qarn.Virtual, "ltm virtual /Common/v {\n}\n") == 'Parsing Error: Error { input: "}\\n", code: IsNot }'


@pytest.mark.parametrize("cls, stanza", [
    (qarn.Virtual, "ltm virtual /Common/v {\n    destination /Common/10.0.0.1:80\n}\n"),
    (qarn.Pool, "ltm pool /Common/p {\n    monitor m\n}\n"),
    (qarn.SnatPool, "ltm snatpool /Common/s {\n    members {\n        /Common/10.0.0.9\n    }\n}\n"),
    (qarn.partition, "auth partition P {\n    default-route-domain 3\n}\n"),
])
def test_one_stanza_constructors_read_the_stanza_that_begins_their_text(cls, stanza):
    read = cls(stanza).to_dict()
    assert cls(" \n\t\n" + stanza).to_dict() == read
    assert cls(stanza + "# a comment\n" + NEXT + "x {\n").to_dict() == read
    for before in ("# a comment\n", "ltm node /Common/n {\n}\n"):
        assert failure(cls, before + stanza).startswith("Parsing Error: ")


def test_entries_of_a_shape_that_does_not_read_cost_only_themselves():
    vs = qarn.LTM("ltm virtual /Common/v {\n    destination /Common/10.0.0.1:80\n    profiles {\n"
                  "        /Common/tcp { }\n        \"/Common/my prof\" {\n            context all\n"
                  "        }\n        /Common/clientssl { context clientside }\n    }\n    policies {\n"
                  "        /Common/a { x }\n        /Common/b { }\n    }\n    pool /Common/p\n}\n").virtual_servers[0]
    assert ([(p.name, p.context) for p in vs.profiles], vs.policies, vs.pool.val()) == (
        [("/Common/tcp", None), ("/Common/clientssl", "clientside")], [("/Common/b", [])], "/Common/p")
    member = qarn.Pool(pool(members("        /Common/a:80 { address 10.0.0.1 ratio 3 }\n"))).members[0]
    assert (member.destination, member.ratio) == ("10.0.0.1 ratio 3", 1)


@pytest.mark.parametrize("line, ratio", [("ratio 70000", 1), ("ratio 3 x", 1), ("ratio -1", 1), ("ratio 7", 7)])
def test_a_number_line_out_of_its_rule_is_skipped(line, ratio):
    text = pool(members(f"        /Common/a:80 {{\n            ratio 2\n            {line}\n        }}\n"))
    assert qarn.Pool(text).members[0].ratio == (2 if ratio == 1 else ratio)


def test_quotes_kept_and_lost():
    group = qarn.LTM('ltm data-group internal /Common/d {\n    description "two words"\n    records {\n'
                     '        "a b" {\n            data "say \\"hi\\""\n        }\n    }\n    type "string"\n}\n'
                     ).data_groups[0]
    assert group.to_dict() == {"name": "/Common/d", "records": {"a b": 'say \\"hi\\"'},
                               "description": "two words", "type": "string"}
    vs = qarn.Virtual('ltm virtual /Common/v {\n    description "public web site"\n'
                      '    destination /Common/10.0.0.1:80\n    rules {\n        "/Common/a b"\n    }\n}\n')
    assert (vs.description, vs.rules) == ('"public web site"', ["/Common/a b"])
    assert qarn.partition('auth partition P {\n    description "a b"\n}\n').description == '"a b"'


def test_byte_order_mark_dropped_once_at_the_start():
    assert counts("\ufeff" + NEXT) == [1, 0, 1, 0, 0]
    assert counts("\ufeff\ufeff" + NEXT) == [1, 0, 0, 0, 0]


def test_ipv6_member():
    member = qarn.Pool(pool(members("        /Common/2001:db8::10.80 {\n            address 2001:db8::10\n"
                                    "        }\n"))).members[0]
    assert (member.get_dest_ip(), member.destination, member.name.val()) == (
        "", "2001:db8::10", "/Common/2001:db8::10.80")
    path = qarn.LtmPath("/Common/2001:db8::1.80")
    assert (path.name(), path.address(), path.full_path()) == ("2001", None, "/Common/2001:db8::1.80")


def test_which_records_have_a_csv_form(classes):
    group = classes["DataGroup"]("/Common/d", "string")
    base = json.dumps(VS)[:-1]
    refused = [qarn.LTM.new_default(), qarn.SnatPool.new_default(), group,
               qarn.Pool.from_json('{"name": "p", "members": [{"name": "m"}]}'),
               qarn.PoolMember.from_json('{"name": "m", "fqdn": {"autopopulate": "enabled"}}'),
               qarn.Virtual.from_json(base + ', "vlans": ["a"]}'),
               qarn.Virtual.from_json(base + ', "source-address-translation": {"type": "automap"}}'),
               qarn.Virtual.from_json(base + ', "persist": {"name": "c", "default": "yes"}}')]
    for record in refused:
        with pytest.raises(ValueError, match="Failed to convert to CSV"):
            record.try_to_csv()
    vs = qarn.Virtual.from_json(base + ', "persist": {"name": "c"}}')
    assert vs.try_to_csv().splitlines() == [
        "name,destination,ip-protocol,persist,mask,translate_address,translate_port,source", "v,d,,c,,,,"]
    assert qarn.Pool.from_json('{"name": "p"}').try_to_csv() == "name\np\n"


def test_policies_are_tuples_in_the_dict_form_and_lists_in_json():
    vs = qarn.Virtual.new_default()
    vs.policies = [("/Common/p", ["a"])]
    assert vs.to_dict()["policies"] == [("/Common/p", ["a"])]
    assert json.loads(vs.to_json())["policies"] == [["/Common/p", ["a"]]]
    assert json.loads(vs.to_json()) != vs.to_dict()
    with pytest.raises(TypeError):
        vs.policies = [["/Common/p", ["a"]]]


def test_parse_error_quotes_the_rest_of_the_text():
    rest = "\x1f" * 1000
    message = failure(qarn.Pool, "ltm pool /Common/p {\n    members {\n" + rest)
    assert message == 'Parsing Error: Error { input: "{\\n' + "\\u{1f}" * 1000 + '", code: Tag }'
    assert len(message) > 6 * len(rest)
    assert failure(qarn.SnatPool, "ltm snatpool /Common/s {\n") == "Parsing requires 1 bytes/chars"


NEXT_STANZA = "ltm pool /C/q {\n}\n"


# (class, stanza left open at the next stanza line, the end of it that the quote starts with,
# code): the quote starts at that line when nothing inside the stanza is open, and at a block
# still open there, unless that block holds a "}" of its own (a whole entry) or is a bare
# `persist {`.
@pytest.mark.parametrize("cls, text, quoted, code", [
    (qarn.Pool, "ltm pool /C/p {\n    monitor m\n", "", "Tag"),
    (qarn.Pool, "ltm pool /C/p {\n    members {\n", "{\n", "Tag"),
    (qarn.Pool, "ltm pool /C/p {\n    members {\n        /C/b:80 {\n", "{\n        /C/b:80 {\n", "Tag"),
    (qarn.Pool, "ltm pool /C/p {\n    metadata {\n        k\n", "{\n        k\n", "Tag"),
    (qarn.partition, "auth partition P {\n    x {\n", "{\n", "Tag"),
    (qarn.Virtual, "ltm virtual /C/v {\n    destination d\n    rules {\n        /C/r\n", "{\n        /C/r\n", "Tag"),
    (qarn.SnatPool, "ltm snatpool /C/s {\n    members {\n        /C/a\n", "members {\n        /C/a\n", "Tag"),
    (qarn.Virtual, "ltm virtual /C/v {\n{\n", "{\n", "IsNot"),
    (qarn.Pool, "ltm pool /C/p {\n    members {\n        /C/a:80 {\n            address 10.0.0.1\n        }\n",
     "", "Tag"),
    (qarn.Virtual, "ltm virtual /C/v {\n    destination d\n    persist {\n", "", "Tag"),
    (qarn.Virtual, "ltm virtual /C/v {\n    destination d\n    profiles {\n        /C/http { }\n", "", "Tag"),
    (qarn.Virtual, "ltm virtual /C/v {\n    destination d\n    policies {\n        /C/p { }\n", "", "Tag"),
    (qarn.Virtual, "ltm virtual /C/v {\n    destination d\n    persist {\n        /C/c {\n            default yes\n"
     "        }\n", "", "Tag"),
])
def test_where_the_quote_of_a_stanza_left_open_starts(cls, text, quoted, code):
    assert text.endswith(quoted)
    message = failure(cls, text + NEXT_STANZA)
    assert message == f"Parsing Error: Error {{ input: {json.dumps(quoted + NEXT_STANZA)}, code: {code} }}"


V = "name: v\ndestination: d\nip-protocol: tcp\nmask: m\n"


# (YAML line, field, value read, or the text the failure holds).
YAML_VALUES = [
    ("name: ~", "name", "~"), ("name: 80", "name", "80"), ("name: !!int 5", "name", "5"),
    ("name: ''", "name", ""), ("name: !!null ~", "name", "~"),
    ("min-active-members: !!str 3", "min_active_members", 3),
    ("min-active-members: !!float 3", "min_active_members", 3),
    ("min-active-members: '3'", "min_active_members", 'invalid type: string "3", expected u16'),
    ("min-active-members: ~", "min_active_members", "invalid type: unit value, expected u16"),
    ("disabled: True", "disabled", True), ("disabled: FALSE", "disabled", False),
    ("disabled: !!str true", "disabled", True),
    ("disabled: yes", "disabled", 'invalid type: string "yes", expected a boolean'),
    ("disabled: on", "disabled", 'invalid type: string "on", expected a boolean'),
    ("disabled: 'true'", "disabled", 'invalid type: string "true", expected a boolean'),
    ("fw_enforced_policy: ~", "fw_enforced_policy", None),
    ("fw_enforced_policy: Null", "fw_enforced_policy", None),
    ("fw_enforced_policy: NULL", "fw_enforced_policy", None),
    ("fw_enforced_policy:", "fw_enforced_policy", None),
    ("fw_enforced_policy: !!null ~", "fw_enforced_policy", None),
    ("fw_enforced_policy: !!null null", "fw_enforced_policy", None),
    ("creation-time: !!null Null", "creation_time", None),
    ("fw_enforced_policy: !!null NULL", "fw_enforced_policy", None),
    ("fw_enforced_policy: !!null", "fw_enforced_policy", 'invalid value: string "", expected null'),
    ("last-modified-time: !!null", "last_modified_time", 'invalid value: string "", expected null'),
    ("fw_enforced_policy: !!null x", "fw_enforced_policy", 'invalid value: string "x", expected null'),
    ("fw_enforced_policy: !!null ''", "fw_enforced_policy", ""),
    ("fw_enforced_policy: 'null'", "fw_enforced_policy", "null"),
    ("fw_enforced_policy: !!str ~", "fw_enforced_policy", "~"),
    ("persist: null", "persist", None),
    ("vlans:", "vlans", []),
    ("vlans: ~", "vlans", "invalid type: unit value, expected a sequence"),
]


@pytest.mark.parametrize("line, field, expected", YAML_VALUES)
def test_how_yaml_values_read(line, field, expected):
    if line.startswith("min-active-members"):
        cls, text = qarn.Pool, "name: p\n" + line + "\n"
    elif line.startswith("name"):
        cls, text = qarn.Pool, line + "\n"
    else:
        cls, text = qarn.Virtual, V + line + "\n"
    if isinstance(expected, str) and expected.startswith("invalid"):
        assert expected in failure(cls.from_yaml, text)
        return
    value = getattr(cls.from_yaml(text), field)
    assert (value.val() if isinstance(value, qarn.LtmPath) else value) == expected


# A virtual server inside a list, its first key on line 6 and the line after it line 10.
LTM_VS = ("partitions: []\npools: []\nsnat_pools: []\ndata_groups: []\nvirtual_servers:\n"
          "- name: v\n  destination: d\n  ip-protocol: tcp\n  mask: m\n")


# (reader, text, message): where each reader's message places a failure. JSON always gives the
# place where it stopped and no path; YAML gives the value's path and place, but those of the
# map for a missing or doubled key and a failing !!null, and no place at the very start.
@pytest.mark.parametrize("read, text, message", [
    (qarn.Pool.from_json, "", "EOF while parsing a value at line 1 column 0"),
    (qarn.Pool.from_json, "\n\n", "EOF while parsing a value at line 3 column 0"),
    (qarn.LTM.from_json, "{}", "missing field `partitions` at line 1 column 2"),
    (qarn.Pool.from_json, '{"name": "p", "members": [{"name": "m", "ratio": "x"}]}',
     'invalid type: string "x", expected u16 at line 1 column 52'),
    (qarn.Pool.from_yaml, "members: []\n", "missing field `name`"),
    (qarn.Pool.from_yaml, "---\nmembers: []\n", "missing field `name` at line 2 column 1"),
    (qarn.Pool.from_yaml, "name: p\nname: q\n", "duplicate field `name`"),
    (qarn.Pool.from_yaml, "name: p\nmembers:\n- ratio: 2\n", "members[0]: missing field `name` at line 3 column 3"),
    (qarn.Pool.from_yaml, "name: p\nmembers:\n- name: m\n  ratio: 1\n  name: n\n",
     "members[0]: duplicate field `name` at line 3 column 3"),
    (qarn.Pool.from_yaml, "name: p\nmembers:\n- name: m\n  ratio: x\n",
     'members[0].ratio: invalid type: string "x", expected u16 at line 4 column 10'),
    (qarn.Virtual.from_yaml, V + "creation-time: !!null\n", 'invalid value: string "", expected null'),
    (qarn.Virtual.from_yaml, "---\n" + V + "creation-time: !!null\n",
     'invalid value: string "", expected null at line 2 column 1'),
    (qarn.LTM.from_yaml, LTM_VS + "  creation-time: !!null\n",
     'virtual_servers[0]: invalid value: string "", expected null at line 6 column 3'),
    (qarn.LTM.from_yaml, LTM_VS + "  fw_enforced_policy: [a]\n",
     "virtual_servers[0].fw_enforced_policy: invalid type: sequence, expected a string at line 10 column 23"),
    (qarn.Pool.from_yaml, "name: p\n  x: y\n", "mapping values are not allowed in this context at line 2 column 4"),
    (qarn.Pool.from_yaml, "]\n", "did not find expected node content, while parsing a block node"),
    (qarn.Pool.from_toml, 'name = "p"\n[[members]]\nratio = 2\n',
     "TOML parse error at line 2, column 1\n  |\n2 | [[members]]\n  | ^^^^^^^^^^^\nmissing field `name`\n"),
])
def test_reader_messages_place_the_failure(read, text, message):
    assert failure(read, text) == message


# The peak resident size of one from_yaml call above the size before it, in a fresh process.
YAML_PEAK = """
import sys, qarn
text = sys.stdin.read()
def status(key):
    with open("/proc/self/status") as lines:
        return next(int(line.split()[1]) * 1024 for line in lines if line.startswith(key))
before = status("VmRSS:")
with open("/proc/self/clear_refs", "w") as reset:
    reset.write("5")
try:
    getattr(qarn, sys.argv[1]).from_yaml(text)
    print(status("VmHWM:") - before, "read")
except RuntimeError as error:
    print(status("VmHWM:") - before, error)
"""


def yaml_peak(cls, text):
    done = subprocess.run([sys.executable, "-c", YAML_PEAK, cls], input=text, capture_output=True, text=True,
                          timeout=120, env=dict(os.environ, PYTHONPATH=os.path.dirname(qarn.__file__)))
    assert done.returncode == 0, done.stderr
    peak, outcome = done.stdout.rstrip("\n").split(" ", 1)
    return int(peak), outcome


# A failing YAML text is read again to form its message: up to about 20 times the text more than
# the read would take (a flow list of one-letter items; as a block list, about 10 times), on top
# of the allowance of its aliases. Figures under AddressSanitizer, which holds freed memory back,
# say nothing.
@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""), reason="memory held back under AddressSanitizer")
def test_what_a_failing_yaml_read_costs():
    # 4 MB of one-letter items under a key that no snat pool has: a flow list, the densest text of
    # events, and the same items as a block list.
    dense = "x: [" + ",".join(["a"] * 2_000_000) + "]\nname: s\n"
    block = "x:\n" + "- a\n" * 1_000_000 + "name: s\n"
    allowance = 16 * len(dense) + (64 << 20)
    shared = "members: [&a " + "y" * 100_000 + ", *a" * (allowance // (256 + 100_000) - 1) + "]\n"
    wrong = "partition: [a]\n"
    # (text, what its aliases build, how many times the text a failing read takes more)
    for text, built, times in ((dense, 0, 20), (dense + shared, allowance, 20), (block, 0, 10)):
        read, outcome = yaml_peak("SnatPool", text)
        assert outcome == "read" and 0.9 * built <= read < built + len(text)
        failed, outcome = yaml_peak("SnatPool", text + wrong)
        assert outcome.startswith("partition: invalid type: sequence")
        assert 0.75 * times * len(text) < failed - read < 1.25 * times * len(text)
    # An alias bomb of 7 KB: snat pools that each take a list of one long name 580 times.
    bomb = (f"n: &n [&s {'z' * 2300}" + ", *s" * 580 + "]\npartitions: []\npools: []\ndata_groups: []\n"
            "virtual_servers: []\nsnat_pools: [" + ", ".join(["{name: s, members: *n}"] * 95) + "]\n")
    assert len(bomb) < 7_200
    peak, outcome = yaml_peak("LTM", bomb)
    assert outcome == "repetition limit exceeded" and peak < (64 << 20) + 36 * len(bomb)


# Lines of an unknown block between `metadata {` and its `}`: the virtual server's pool, read
# after the block, shows whether the block ended where it should.
@pytest.mark.parametrize("lines", [
    ['        k {', '            value "a { b"', '        }'],
    ['        note {"a}b"}'],
    ['        k {', '            value a"x', '        }', '        other y"z'],
    ['        k {', '            value "a', '        }'],
])
def test_quotes_in_skipped_text(lines):
    text = ("ltm virtual /Common/v {\n    destination /Common/10.0.0.1:80\n    metadata {\n"
            + "".join(line + "\n" for line in lines) + "    }\n    pool /Common/p\n}\n")
    assert [vs.pool.val() for vs in qarn.LTM(text).virtual_servers] == ["/Common/p"]


# What a make passes down to the commands it runs: the variables of its command line, in MAKEFLAGS
# (with MAKEOVERRIDES and MFLAGS) and in the environment, and MAKELEVEL. A make that a test runs
# must read none of them, nor the Makefile's own variables (JOBS, BUILD, PYTHON, ...) from the
# environment, or `make test JOBS=2` would hand the test its JOBS.
MAKEFILE_VARIABLES = re.findall(r"^(\w+) *\?=", (ROOT / "Makefile").read_text(), re.M)
PASSED_DOWN = {"MAKEFLAGS", "MAKEOVERRIDES", "MFLAGS", "MAKELEVEL", *MAKEFILE_VARIABLES}


def make(*args, env=os.environ, stdin=None):
    """`make <args>` from the root of the clone, with nothing passed down from an outer make."""
    return subprocess.run(["make", *args], cwd=ROOT, input=stdin, capture_output=True, text=True, timeout=60,
                          env={k: v for k, v in env.items() if k not in PASSED_DOWN})


def passed_down(*args):
    """The environment that `make <args>` gives the commands it runs: what a test meets when the
    suite runs under `make <args> test`."""
    done = make("-s", "-f", "-", *args, "all", stdin="all:\n\t@env -0\n")
    assert done.returncode == 0, done.stderr
    return dict(item.split("=", 1) for item in done.stdout.split("\0") if item)


OTHER_PYTHON = "/opt/python3.13/bin/python3.13"


def build_steps(goal):
    """The steps of `make <goal>` up to its build, in order, run nowhere: installing the packages
    that are missing, configuring, what it says and building."""
    done = make("-n", goal, "BUILD=dry-build", "JOBS=3", f"PYTHON={OTHER_PYTHON}")
    assert done.returncode == 0, done.stderr
    return [line for line in done.stdout.replace("\\\n", "").splitlines()
            if line.startswith(("tools/", "cmake", "echo"))]


def test_make_demo_builds_the_module_alone_and_says_so_before_the_build():
    deps, configure, said, built = build_steps("demo")
    assert deps == "tools/install-deps.sh"
    assert configure.startswith("cmake -S . -B dry-build ") and f" -DPython3_EXECUTABLE={OTHER_PYTHON} " in configure
    assert said == (f'echo "make demo: building the module alone (CMake target qarn) in dry-build/; '
                    f'its log: {ROOT}/dry-build/build.log"')
    assert built.startswith(f"cmake --build dry-build --target qarn -j 3 >{ROOT}/dry-build/build.log ")
    for goal in ("test", "bench"):
        assert build_steps(goal) == [deps, configure, "cmake --build dry-build -j 3"]


# WERROR=1 (which CI sets) makes a warning an error in every build that make configures, the
# fuzz build among them; without it, and in the pip build, warnings stay warnings.
def test_werror_reaches_every_build_that_make_configures():
    for goal in ("build", "fuzz"):
        for given, option in (([], "-DQARN_WERROR=0"), (["WERROR=1"], "-DQARN_WERROR=1")):
            done = make("-n", goal, "BUILD=dry-build", "FUZZ_BUILD=dry-fuzz", *given)
            assert done.returncode == 0, done.stderr
            configure = [line for line in done.stdout.replace("\\\n", "").splitlines() if line.startswith("cmake -S")]
            assert len(configure) == 1 and f" {option} " in configure[0], done.stdout
    assert "QARN_WERROR" not in (ROOT / "setup.py").read_text()
    assert "\nexport WERROR=1\n" in (ROOT / ".ci" / "run").read_text()


# What comes before make demo's one line: installing the packages prints nothing when every one
# is there, and apt-get's own output when one is missing. dpkg-query, apt-get and sudo are
# stand-ins here that answer for the packages of MISSING and say what they were asked.
def test_installing_the_packages_prints_nothing_unless_one_is_missing(tmp_path):
    stand_ins = {"dpkg-query": 'case " $MISSING " in *" ${!#} "*) exit 1;; esac; printf "install ok installed"',
                 "apt-get": 'echo "apt-get $*"', "sudo": 'exec "$@"'}
    for name, body in stand_ins.items():
        (tmp_path / name).write_text("#!/usr/bin/env bash\n" + body + "\n")
        (tmp_path / name).chmod(0o755)
    for missing, said in (("", ""), ("libgtest-dev", "apt-get install -y --no-install-recommends libgtest-dev\n")):
        done = subprocess.run([str(ROOT / "tools" / "install-deps.sh")], capture_output=True, text=True, timeout=60,
                              env=dict(os.environ, PATH=f"{tmp_path}:{os.environ['PATH']}", MISSING=missing))
        assert (done.returncode, done.stdout, done.stderr) == (0, said, "")


def test_make_clean_removes_every_build_directory_and_the_wheel(tmp_path):
    shutil.copy(ROOT / "Makefile", tmp_path)
    for directory in ("build", "build-pip", "build-py313", "elsewhere", "bench/data"):
        (tmp_path / directory).mkdir(parents=True)
    # The wheel that `pip wheel .` writes into the root, and one of another project that stays.
    for wheel in ("qarn-0.1.0-cp311-cp311-linux_x86_64.whl", "other-1.0-py3-none-any.whl"):
        (tmp_path / wheel).write_bytes(b"")
    assert make("-C", str(tmp_path), "clean").returncode == 0
    assert sorted(path.name for path in tmp_path.iterdir()) == [
        "Makefile", "bench", "elsewhere", "other-1.0-py3-none-any.whl"]


def older_interpreters(tmp_path):
    """Interpreters older than 3.11: /usr/bin/python3 made to report 3.10.0 (its sys.version_info
    replaced at start-up), and any real one that pyenv keeps on this machine."""
    site = tmp_path / "site"
    site.mkdir()
    (site / "sitecustomize.py").write_text(
        "import collections, sys\n"
        "sys.version_info = collections.namedtuple('version_info', 'major minor micro releaselevel serial')"
        "(3, 10, 0, 'final', 0)\n")
    fake = tmp_path / "python3"
    fake.write_text(f'#!/bin/sh\nPYTHONPATH={site}${{PYTHONPATH:+:$PYTHONPATH}} exec {sys.executable} "$@"\n')
    fake.chmod(0o755)
    return [(str(fake), "3.10.0"), *((str(p), p.parent.parent.name) for p in
                                     sorted(Path("/root/.pyenv/versions").glob("3.10.*/bin/python3.10")))]


# An interpreter older than 3.11 is refused before anything is compiled: by the CMake
# configuration that `make build` runs, and by the pip build's setup.py.
def test_an_interpreter_older_than_3_11_is_refused_at_once(tmp_path):
    for python, version in older_interpreters(tmp_path):
        build = tmp_path / f"build-{version}"
        done = make("build", f"PYTHON={python}", f"BUILD={build}", "JOBS=1")
        assert done.returncode != 0
        assert f"qarn needs CPython 3.11 or newer, but {python} is Python {version}." in " ".join(done.stderr.split())
        assert not (build / "build.ninja").exists()
        done = subprocess.run([python, "-m", "pip", "wheel", "--no-build-isolation", "--no-index", "--no-deps",
                               "-w", str(tmp_path / "wheels"), str(ROOT)], capture_output=True, text=True,
                              timeout=120, cwd=tmp_path, env=dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1"))
        assert done.returncode != 0
        assert "qarn needs CPython 3.11 or newer, but " in done.stdout + done.stderr
        assert f" is Python {version}." in done.stdout + done.stderr
        assert not list(tmp_path.glob("wheels/*.whl"))


def readme_commands(first):
    """The commands of the README's indented block that begins with `first`."""
    at = README.index("\n    " + first) + 1
    return [line[4:] for line in README[at:README.index("\n\n", at)].splitlines()]


# The README's commands that run one test are make test's own, narrowed. Run on this build, each
# runs some of the tests, and they pass.
def test_one_test_runs_by_the_readme_commands():
    pytest_command, ctest_command, gtest_command = readme_commands("QARN_BUILD=build ")
    made = make("-n", "test", "BUILD=build", "PYTHON=/usr/bin/python3", "JOBS=3").stdout
    assert pytest_command.startswith(re.search(r"QARN_BUILD=.* qarn/tests", made)[0].replace(str(ROOT), "$PWD") + "/")
    assert ctest_command.split(" -R ")[0] == re.search(r"ctest .*(?= -j 3)", made)[0]
    build = os.environ.get("QARN_BUILD", "build")
    for command, ran in ((pytest_command, r"^[1-9]\d* passed, [1-9]\d* deselected in"),
                         (ctest_command, r"^100% tests passed, 0 tests failed out of 1$"),
                         (gtest_command, r"^\[  PASSED  \] [1-9]\d* tests?\.$")):
        command = re.sub(r"(?<![\w-])build(?=[/ ])", build, command).replace("/usr/bin/python3", sys.executable)
        done = subprocess.run(["bash", "-c", command], cwd=ROOT, capture_output=True, text=True, timeout=300)
        assert done.returncode == 0 and re.search(ran, done.stdout, re.M), command + "\n" + done.stdout + done.stderr
    listed = subprocess.run([f"{build}/tolvek/tolvek_tests", "--gtest_list_tests"], cwd=ROOT, capture_output=True,
                            text=True, check=True).stdout
    assert int(re.search(r"(\d+) tests?\.", done.stdout)[1]) < listed.count("\n  ")


NPROC = subprocess.run(["nproc"], capture_output=True, text=True, check=True).stdout.strip()
OUTER_JOBS = str(int(NPROC) + 1)  # a number that is not the default


# JOBS is the number of jobs of the build and of make test's ctest, by default nproc's count,
# however the make that runs the suite was given its own JOBS, BUILD and PYTHON.
@pytest.mark.parametrize("outer", [None, "command line", "environment"])
@pytest.mark.parametrize("given", [None, "2"])
def test_jobs_sets_the_jobs_of_the_build_and_of_ctest(given, outer):
    outer_variables = [f"JOBS={OUTER_JOBS}", "BUILD=outer-build", "PYTHON=/nowhere/python3"]
    env = dict(os.environ)
    if outer == "command line":
        env.update(passed_down(*outer_variables))
    elif outer == "environment":
        env.update(dict(v.split("=", 1) for v in outer_variables), **passed_down())
    jobs = given or NPROC
    done = make("-n", "test", "BUILD=dry-build", *([f"JOBS={given}"] if given else []), env=env)
    assert done.returncode == 0, done.stderr
    steps = [line.split(" || ")[0] for line in done.stdout.splitlines() if line.startswith(("cmake --build", "ctest"))]
    assert steps == [f"cmake --build dry-build -j {jobs}", f"ctest --test-dir dry-build --output-on-failure -j {jobs}"]


@pytest.mark.parametrize("level, parallel, jobs", [
    (None, None, ["-j", str(len(os.sched_getaffinity(0)))]),
    ("2", None, []),
    ("", None, []),
    ("2", 3, ["-j", "3"]),
])
def test_pip_install_leaves_the_number_of_jobs_to_cmake_build_parallel_level(
        tmp_path, monkeypatch, level, parallel, jobs):
    # setup.py's build step run nowhere: its copy in a directory of the test's own, setuptools'
    # setup() and the commands caught.
    import setuptools
    from setuptools.dist import Distribution
    shutil.copy(ROOT / "setup.py", tmp_path)
    monkeypatch.setattr(setuptools, "setup", lambda **kwargs: None)
    script = runpy.run_path(str(tmp_path / "setup.py"))
    ran = []
    monkeypatch.setattr(subprocess, "run", lambda args, **kwargs: ran.append(args))
    if level is None:
        monkeypatch.delenv("CMAKE_BUILD_PARALLEL_LEVEL", raising=False)
    else:
        monkeypatch.setenv("CMAKE_BUILD_PARALLEL_LEVEL", level)
    command = script["CMakeBuild"](Distribution())
    command.build_temp, command.parallel = str(tmp_path / "temp"), parallel
    with pytest.raises(RuntimeError, match="the CMake build did not produce"):
        command.build_extension(script["CMakeExtension"]("qarn"))
    assert ran[1] == ["cmake", "--build", str(tmp_path / "temp" / "cmake"), "--target", "qarn", *jobs]


PROMPTS = (">>> ", "... ")


def pasted(source):
    """[(prompt, what the interpreter printed after the line)] for each line of `source` pasted
    into the interactive interpreter: the prompts, which it writes to standard error, and what
    the line printed, on either stream, in the order written."""
    done = subprocess.run([sys.executable, "-i", "-q"], input="".join(line + "\n" for line in source), cwd=ROOT,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120,
                          env={**{k: v for k, v in os.environ.items() if k != "PYTHONSTARTUP"},
                               "PYTHONPATH": os.path.dirname(qarn.__file__), "PYTHONUNBUFFERED": "1"})
    out, at, transcript = done.stdout, 0, []
    for _ in source:
        prompt = out[at:at + 4]
        assert prompt in PROMPTS, out[at:]
        at += 4
        if out[at:at + 4] in PROMPTS:
            transcript.append((prompt, ""))
            continue
        end = min(i for i in (out.find("\n" + p, at) for p in PROMPTS) if i >= 0) + 1
        transcript.append((prompt, out[at:end]))
        at = end
    return transcript


def as_doctest_writes_it(output):
    lines = output.splitlines()
    if lines[:1] == ["Traceback (most recent call last):"]:
        # The stack, indented, then the exception, whose message may span lines.
        lines = [lines[0], "  ...", *lines[next(i for i, line in enumerate(lines) if i and line[:1] != " "):]]
    return [line or "<BLANKLINE>" for line in lines]


# The sessions, pasted in order into the interactive interpreter, print what the README shows,
# but for the two places where the README writes what doctest needs: a traceback's stack and an
# empty line. A compound statement ends with its blank "..." line, as the interpreter needs.
def test_the_sessions_paste_into_the_interactive_interpreter_and_print_what_they_show():
    sessions = [session.rstrip("\n").splitlines() for session in re.findall(r"```pycon\n(.*?)```", README, re.S)]
    source = [[line[4:] for line in session if line[:3] in (">>>", "...")] for session in sessions]
    transcript = iter(pasted([line for lines in source for line in lines]))
    for session, lines in zip(sessions, source):
        shown = []
        for line in lines:
            prompt, output = next(transcript)
            shown += [(prompt + line).rstrip(), *as_doctest_writes_it(output)]
        assert shown == session


def performance_rows():
    table = README[README.index("| operation, 50 MB unless said |"):]
    table = table[:table.index("\n\n")]
    return [[c.strip() for c in line.strip().strip("|").split("|")] for line in table.splitlines()[2:]]


def numbers(text, unit):
    """The numbers of `text` that are given in MB/s (unit "MB/s"), or those that are not."""
    found = re.findall(r"(\d[\d,]*(?:\.\d+)?)( MB/s)?", text)
    return [float(n.replace(",", "")) for n, mbps in found if bool(mbps) == (unit == "MB/s")]


# Whoever puts the figures of a new run into the table is held to its legend: every figure says
# which way it reads, and the mark stands on exactly the figures that miss their targets.
def test_the_performance_table_says_which_way_each_figure_reads_and_marks_every_miss():
    rows = performance_rows()
    assert len(rows) == 22
    for operation, _, figure, target in rows:
        assert re.search(r"times as fast|times its time|times the text|times what it keeps|MB/s", figure), operation
        missed = False
        if target:
            at_least = target.startswith("at least ")
            assert at_least or target.startswith("at most "), target
            for unit in ("MB/s", "times"):
                if limit := numbers(target, unit):
                    values = numbers(figure, unit)
                    assert values, (operation, unit)
                    missed |= any(v < limit[0] if at_least else v > limit[0] for v in values)
        assert ("✗" in figure) == missed, operation


def test_a_bare_name_that_begins_with_a_hash_is_a_comment():
    records = "    records {\n        \"#tag\" {\n            data x\n        }\n        #old { data y }\n    }\n"
    group = qarn.LTM("ltm data-group internal /Common/d {\n" + records + "    type string\n}\n").data_groups[0]
    assert (group.records, group.type) == ({"#tag": "x"}, "string")
