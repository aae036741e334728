import re

import pytest

from qarn import LtmPath, SnatPool


def stanza(name, *lines):
    return f"ltm snatpool {name} {{\n" + "".join(f"    {line}\n" for line in lines) + "}\n"


MEMBERS = "members {\n        /Common/10.0.0.5\n        /Common/10.0.0.6\n    }"


@pytest.mark.parametrize("text,fields", [
    (stanza("/Common/sp1", MEMBERS, "partition Common"),
     ("/Common/sp1", ["/Common/10.0.0.5", "/Common/10.0.0.6"], "Common")),
    # The name's own partition part never fills the partition.
    (stanza("/Common/s1", "members {\n a\n }"), ("/Common/s1", ["a"], "")),
    # A later members block replaces an earlier one; text after the stanza is ignored.
    (stanza("/P/s", "members {\n a\n }", "members {\n b c\n }", "partition P") + "ltm snatpool {{ broken",
     ("/P/s", ["b", "c"], "P")),
    (stanza("/P/s"), ("/P/s", [], "")),
])
def test_constructor_reads_one_stanza(text, fields):
    pool = SnatPool(text)
    assert (pool.name.val(), pool.members, pool.partition) == fields


@pytest.mark.parametrize("text,message", [
    ("", "Parsing requires 12 bytes/chars"),
    ("ltm snat", "Parsing requires 4 bytes/chars"),
    ("ltm snatpool /Common/s ", "Parsing requires 1 bytes/chars"),
    ("ltm snatpool /Common/s {\n", "Parsing requires 1 bytes/chars"),
    ("ltm pool /Common/p {\n}", 'Parsing Error: Error { input: "ltm pool /Common/p {\\n}", code: Tag }'),
    # A line that no rule reads is passed over only whole: on the stanza's one line, the "}" is
    # part of it.
    ("ltm snatpool /Common/s { description d }\n",
     'Parsing Error: Error { input: "description d }\\n", code: Tag }'),
    (stanza("/Common/s", "members none"), 'Parsing Error: Error { input: "members none\\n}\\n", code: Tag }'),
])
def test_constructor_refuses_what_is_not_a_stanza(text, message):
    with pytest.raises(RuntimeError) as info:
        SnatPool(text)
    assert info.value.args == (message,)


@pytest.mark.parametrize("call,message", [
    (lambda: SnatPool(), "SnatPool.__new__() missing 1 required positional argument: 'input'"),
    (lambda: SnatPool(b"ltm snatpool"), "argument 'input': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: SnatPool(input=stanza("s"), other=1), "SnatPool.__new__() got an unexpected keyword argument 'other'"),
    (lambda: SnatPool.new_default(1), "SnatPool.new_default() takes no arguments (1 given)"),
    (lambda: SnatPool.new_default().to_yaml(None), "SnatPool.to_yaml() takes no arguments (1 given)"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_new_default_gives_independent_empty_pools():
    a, b = SnatPool.new_default(), SnatPool.new_default()
    assert (a.name.val(), a.members, a.partition) == ("", [], "")
    a.members = ["x"]
    assert b.members == []
    assert str(b) == ""
    assert re.fullmatch(r"SnatPool 0x[0-9a-f]+, ", repr(b))


def test_str_and_repr_show_the_name_text():
    pool = SnatPool(stanza("/Common/sp1", MEMBERS))
    assert str(pool) == "/Common/sp1"
    assert re.fullmatch(r"SnatPool 0x[0-9a-f]+, /Common/sp1", repr(pool))


def test_reads_are_copies_and_writes_copy_their_value():
    pool = SnatPool(stanza("/Common/sp1", MEMBERS))
    members = pool.members
    members.append("x")
    assert pool.members == ["/Common/10.0.0.5", "/Common/10.0.0.6"]
    first, second = pool.name, pool.name
    assert first is not second and first == second
    given = ["a"]
    pool.members = given
    given.append("b")
    pool.members = ("p", "q")
    assert pool.members == ["p", "q"]
    # A path is stored as its text, untrimmed by the write.
    pool.name = LtmPath("/P/n")
    assert pool.name.val() == "/P/n"


@pytest.mark.parametrize("attribute,value,message", [
    ("members", "abc", "a str is not accepted as a list"),
    ("members", ["a", 1], "'int' object cannot be converted to 'PyString'"),
    ("members", 5, "'int' object cannot be converted to 'Sequence'"),
    ("name", "/Common/x", "'str' object cannot be converted to 'LtmPath'"),
    ("partition", None, "'NoneType' object cannot be converted to 'PyString'"),
])
def test_failed_writes_leave_the_old_value(attribute, value, message):
    pool = SnatPool(stanza("/Common/sp1", MEMBERS, "partition Common"))
    with pytest.raises(TypeError) as info:
        setattr(pool, attribute, value)
    assert str(info.value) == message
    assert (pool.name.val(), pool.members, pool.partition) == (
        "/Common/sp1", ["/Common/10.0.0.5", "/Common/10.0.0.6"], "Common")


def test_members_are_the_items_not_the_reported_length():
    class Overstated(list):
        def __len__(self):
            return 2 ** 40

    pool = SnatPool.new_default()
    pool.members = Overstated(["a", "b"])
    assert pool.members == ["a", "b"]


def test_members_of_a_sequence_without_a_length():
    class ItemsOnly:
        def __getitem__(self, index):
            if index < 3:
                return f"/Common/10.0.0.{index}"
            raise IndexError(index)

    class Text(str):
        def __getitem__(self, index):
            return "x"

    pool = SnatPool.new_default()
    pool.members = ItemsOnly()
    assert pool.members == ["/Common/10.0.0.0", "/Common/10.0.0.1", "/Common/10.0.0.2"]
    # A str, of any class, is still refused, although it is a sequence too.
    with pytest.raises(TypeError, match="^a str is not accepted as a list$"):
        pool.members = Text("ab")
    assert len(pool.members) == 3


def test_deletes_are_refused():
    pool = SnatPool.new_default()
    for attribute in ("name", "members", "partition"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(pool, attribute)


def test_methods_in_table_order():
    own = [n for n in vars(SnatPool) if not n.startswith("__") and callable(getattr(SnatPool, n))]
    order = ["new_default", "from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv",
             "to_dict"]
    assert own == order
    assert SnatPool.new_default.__text_signature__ == "()"


@pytest.mark.parametrize("members,partition_text,as_dict,as_yaml", [
    (["a", "b"], "", {"name": "/Common/sp1", "members": ["a", "b"]}, "name: /Common/sp1\nmembers:\n- a\n- b\n"),
    # Members are written even when there are none; a partition of one blank is written.
    ([], " ", {"name": "/Common/sp1", "members": [], "partition": " "},
     'name: /Common/sp1\nmembers: []\npartition: " "\n'),
])
def test_output_forms(members, partition_text, as_dict, as_yaml):
    pool = SnatPool(stanza("/Common/sp1"))
    pool.members, pool.partition = members, partition_text
    got = pool.to_dict()
    assert got == as_dict and list(got) == list(as_dict)
    assert pool.to_yaml() == as_yaml
    # The result belongs to the caller.
    got["members"].append("z")
    got["name"] = "other"
    assert pool.to_dict() == as_dict
