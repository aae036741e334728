# Reading records from TOML through the classes: the method itself, what each kind of TOML item
# becomes, and the exact five-line text of every failure.
import pytest

import qarn
from format_support import failure

VS_KEYS = "name = 'v'\ndestination = 'd'\nip-protocol = 'tcp'\nmask = 'm'\n"
LTM_LISTS = "partitions = []\nvirtual_servers = []\npools = []\nsnat_pools = []\ndata_groups = []\n"


def rendered(line, column, shown, carets, message):
    gutter = " " * (len(str(line)) + 1)
    return (f"TOML parse error at line {line}, column {column}\n{gutter}|\n{line} | {shown}\n"
            f"{gutter}|{' ' * column}{'^' * carets}\n{message}\n")


def test_every_class_but_persistence_reads_toml(classes):
    texts = {"LTM": LTM_LISTS, "partition": "name = 'p'", "Virtual": VS_KEYS, "Profile": "name = 'p'",
             "Snat": "type = 't'", "Pool": "name = 'p'", "PoolMember": "name = 'm'", "MemberFqdn": "",
             "SnatPool": "name = 's'", "DataGroup": "type = 't'"}
    for name, text in texts.items():
        cls = classes[name]
        assert cls.from_toml.__text_signature__ == "(toml)" and cls.from_toml.__doc__ is None
        read = cls.from_toml(text)
        assert type(read) is cls
        assert cls.from_toml(toml=text).to_dict() == read.to_dict()
        # Called through an instance, which plays no part.
        assert read.from_toml(text).to_dict() == read.to_dict()
    assert not hasattr(classes["Persistence"], "from_toml")


def test_argument_errors():
    with pytest.raises(TypeError, match=r"^argument 'toml': 'bytes' object cannot be converted to 'PyString'$"):
        qarn.SnatPool.from_toml(b"name = 's'")
    with pytest.raises(TypeError, match=r"^SnatPool\.from_toml\(\) missing 1 required positional argument: 'toml'$"):
        qarn.SnatPool.from_toml()
    with pytest.raises(UnicodeEncodeError):
        qarn.SnatPool.from_toml("name = '\ud800'")

    class Text(str):
        pass
    assert qarn.SnatPool.from_toml(Text("name = 's'")).name.val() == "s"


def test_empty_text_and_unknown_keys():
    assert failure(qarn.Virtual.from_toml, "") == (
        "TOML parse error at line 1, column 1\n"
        "  |\n"
        "1 | \n"
        "  | ^\n"
        "missing field `name`\n")
    assert failure(qarn.Virtual.from_toml, "name = 'vs1'\n") == rendered(1, 1, "name = 'vs1'", 12,
                                                                          "missing field `destination`")
    # Carets to the end of the last root value or of the first line, whichever comes first.
    assert failure(qarn.Virtual.from_toml, "Name = 'v'\nx = 1\n[t]\nname = 'v'\n") == rendered(
        1, 1, "Name = 'v'", 10, "missing field `name`")
    assert failure(qarn.LTM.from_toml, "") == rendered(1, 1, "", 1, "missing field `partitions`")
    fqdn = qarn.MemberFqdn.from_toml("x = {y = [1, 2.5]}")
    assert (fqdn.autopopulate, fqdn.name) == ("", "")


@pytest.mark.parametrize("value,ratio", [("0", 0), ("+65_535", 65535), ("0x10", 16), ("0o17", 15), ("0b101", 5),
                                         ("-0", 0)])
def test_integers_in_every_notation(value, ratio):
    assert qarn.PoolMember.from_toml(f"name = 'm'\nratio = {value}\n").ratio == ratio


@pytest.mark.parametrize("value,message", [
    ("-1", "invalid value: integer `-1`, expected u16"),
    ("70000", "invalid value: integer `70000`, expected u16"),
    ("0x1_0000", "invalid value: integer `65536`, expected u16"),
    ("1.0", "invalid type: floating point `1.0`, expected u16"),
    ("1e3", "invalid type: floating point `1000.0`, expected u16"),
    ("nan", "invalid type: floating point `NaN`, expected u16"),
    ("'1'", 'invalid type: string "1", expected u16'),
])
def test_integers_out_of_range_and_floats(value, message):
    text = f"name = 'm'\nratio = {value}\n"
    assert failure(qarn.PoolMember.from_toml, text) == rendered(2, 9, f"ratio = {value}", len(value), message)


def test_date_times_for_texts_records_and_maps(classes):
    line = "creation-time = 1979-05-27T07:32:00Z"
    assert failure(qarn.Virtual.from_toml, VS_KEYS + line) == rendered(5, 17, line, 20,
                                                                       "invalid type: map, expected a string")
    line = "source-address-translation = 07:32:00"
    assert failure(qarn.Virtual.from_toml, VS_KEYS + line) == rendered(5, 30, line, 8, "missing field `type`")
    member = qarn.PoolMember.from_toml("name = 'm'\nfqdn = 1979-05-27T07:32:00.5-07:00\n")
    assert (member.fqdn.autopopulate, member.fqdn.name) == ("", "")
    group = classes["DataGroup"].from_toml("type = 't'\nrecords = 1979-05-27 07:32:00.250\n")
    assert group.records == {"$__toml_private_datetime": "1979-05-27T07:32:00.25"}


def test_dotted_keys_sections_and_inline_tables_are_one_record():
    for snat in ("source-address-translation.type = 'a'\n'source-address-translation'.\"pool\" = 'p'\n",
                 "[source-address-translation]\ntype = 'a'\npool = 'p'\n",
                 "source-address-translation = { type = 'a', pool = 'p' }\n",
                 "source-address-translation = ['a', 'p', 'ignored']\n"):
        vs = qarn.Virtual.from_toml(VS_KEYS + snat)
        assert (vs.snat.type_, vs.snat.pool) == ("a", "p"), snat
    # A section points at its header; a table made by dotted keys alone, at its key.
    text = VS_KEYS + "[source-address-translation]\npool = 'p'\n"
    assert failure(qarn.Virtual.from_toml, text) == rendered(5, 1, "[source-address-translation]", 28,
                                                             "missing field `type`")
    text = VS_KEYS + "source-address-translation.pool = 'p'\n"
    assert failure(qarn.Virtual.from_toml, text) == rendered(5, 1, "source-address-translation.pool = 'p'", 26,
                                                             "missing field `type`")
    assert failure(qarn.Virtual.from_toml, "name = 'a'\nname = 'b'\n") == rendered(
        2, 1, "name = 'b'", 1, "duplicate key `name` in document root")


def test_arrays_of_tables_and_arrays(classes):
    text = (LTM_LISTS.replace("pools = []\n", "", 1) +
            "[[pools]]\nname = 'p1'\n[[pools.members]]\nname = 'm1'\nratio = 3\n"
            "[pools.members.fqdn]\nautopopulate = 'enabled'\n"
            "[[pools]]\nname = 'p2'\nmembers = [['m2', 'd', 1], {name = 'm3'}]\n")
    ltm = qarn.LTM.from_toml(text)
    assert [p.name.val() for p in ltm.pools] == ["p1", "p2"]
    assert ltm.pools[0].members[0].fqdn.autopopulate == "enabled"
    assert [(m.name.val(), m.ratio) for m in ltm.pools[1].members] == [("m2", 1), ("m3", 1)]

    assert failure(qarn.LTM.from_toml, LTM_LISTS.replace("virtual_servers = []", "virtual_servers = [['a', 'b']]")) \
        == rendered(2, 20, "virtual_servers = [['a', 'b']]", 10,
                    "invalid length 4, expected struct Virtual with 23 elements")
    text = VS_KEYS + "policies = [['p', ['r']], ['q']]\n"
    assert failure(qarn.Virtual.from_toml, text) == rendered(5, 27, "policies = [['p', ['r']], ['q']]", 5,
                                                             "invalid length 1, expected a tuple of size 2")
    # Records keep the order of the document.
    group = classes["DataGroup"].from_toml("type = 't'\n[records]\nz = '1'\n\"10.0.0.1\" = '2'\na = '3'\n")
    assert list(group.records) == ["z", "10.0.0.1", "a"]


def test_lines_and_carets():
    # CRLF: the carriage return is part of the shown line.
    text = VS_KEYS.replace("\n", "\r\n") + "disabled = 'no'\r\n"
    assert failure(qarn.Virtual.from_toml, text) == rendered(5, 12, "disabled = 'no'\r", 4,
                                                             "invalid type: string \"no\", expected a boolean")
    # A value over several lines: carets up to its end, no more than the shown line has bytes.
    text = VS_KEYS + "disabled = [\n  1,\n]\n"
    assert failure(qarn.Virtual.from_toml, text) == rendered(5, 12, "disabled = [", 8,
                                                             "invalid type: sequence, expected a boolean")
    # Columns count characters.
    text = VS_KEYS + "vlans = ['\u00e9\u4e2d', 5]\n"
    assert failure(qarn.Virtual.from_toml, text) == rendered(5, 16, "vlans = ['\u00e9\u4e2d', 5]", 1,
                                                             "invalid type: integer `5`, expected a string")
