import pytest

import qarn
from qarn import LtmPath


@pytest.fixture(scope="module")
def DataGroup():
    # The class is no module attribute: it reaches Python through LTM.data_groups only.
    if not hasattr(qarn, "LTM"):
        pytest.skip("LTM is not built yet, and only LTM hands out a DataGroup")
    return type(qarn.LTM("ltm data-group internal /Common/dg {\n    type string\n}\n").data_groups[0])


def fields(group):
    return (group.name.val(), group.records, group.description, group.type)


def test_class_is_no_module_attribute():
    assert not hasattr(qarn, "DataGroup")
    assert "DataGroup" not in qarn.__all__


def test_constructor_builds_an_empty_group_with_a_trimmed_name(DataGroup):
    group = DataGroup(" /Common/x \u3000", " ip ")
    assert fields(group) == ("/Common/x", {}, "", " ip ")
    assert str(group) == "/Common/x"
    assert repr(group) == "DataGroup(name=/Common/x, type= ip , records=0)"
    assert fields(DataGroup(type="t", name="n")) == ("n", {}, "", "t")
    assert DataGroup.__text_signature__ == "(name, type)"


@pytest.mark.parametrize("args,kwargs,message", [
    (("n",), {}, "DataGroup.__new__() missing 1 required positional argument: 'type'"),
    ((), {}, "DataGroup.__new__() missing 2 required positional arguments: 'name' and 'type'"),
    ((1, "t"), {}, "argument 'name': 'int' object cannot be converted to 'PyString'"),
    (("n", None), {}, "argument 'type': 'NoneType' object cannot be converted to 'PyString'"),
    (("n",), {"name": "m"}, "DataGroup.__new__() got multiple values for argument 'name'"),
])
def test_constructor_argument_errors(DataGroup, args, kwargs, message):
    with pytest.raises(TypeError) as info:
        DataGroup(*args, **kwargs)
    assert str(info.value) == message


def test_records_keep_their_order_and_reads_are_copies(DataGroup):
    group = DataGroup("/Common/dg", "string")
    given = {"b": "2", "a": "1", "c": ""}
    group.records = given
    given["z"] = "9"
    got = group.records
    got["a"] = "changed"
    assert list(group.records.items()) == [("b", "2"), ("a", "1"), ("c", "")]
    assert repr(group) == "DataGroup(name=/Common/dg, type=string, records=3)"
    assert list(group.to_dict()["records"]) == ["b", "a", "c"]
    assert group.to_yaml() == 'name: /Common/dg\nrecords:\n  b: "2"\n  a: "1"\n  c: ""\ntype: string\n'

    class Sub(dict):
        pass
    group.records = Sub(x="y")
    assert group.records == {"x": "y"} and type(group.records) is dict


def test_text_order_is_kept_and_a_repeated_name_keeps_its_first_place():
    if not hasattr(qarn, "LTM"):
        pytest.skip("LTM is not built yet")
    text = ('ltm data-group internal /Common/dg {\n    records {\n        b { data "2" }\n'
            '        a {\n            data 1\n        }\n        c { }\n        b { data "3" }\n'
            '    }\n    type string\n}\n')
    group = qarn.LTM(text).data_groups[0]
    assert list(group.records.items()) == [("b", "3"), ("a", "1"), ("c", "")]
    assert list(group.to_dict()["records"]) == ["b", "a", "c"]


@pytest.mark.parametrize("attribute,value,message", [
    ("records", {"a": 1}, "'int' object cannot be converted to 'PyString'"),
    ("records", {1: "a"}, "'int' object cannot be converted to 'PyString'"),
    ("records", [("a", "1")], "'list' object cannot be converted to 'PyDict'"),
    ("name", "/Common/y", "'str' object cannot be converted to 'LtmPath'"),
    ("description", 1, "'int' object cannot be converted to 'PyString'"),
    ("type", b"ip", "'bytes' object cannot be converted to 'PyString'"),
])
def test_failed_writes_leave_the_old_value(DataGroup, attribute, value, message):
    group = DataGroup("/Common/dg", "string")
    group.records = {"k": "v"}
    group.description = "d"
    before = fields(group)
    with pytest.raises(TypeError) as info:
        setattr(group, attribute, value)
    assert str(info.value) == message
    assert fields(group) == before


def test_writes_and_deletes(DataGroup):
    group = DataGroup("/Common/dg", "string")
    group.name = LtmPath("/P/other")
    group.type = "ip"
    first, second = group.name, group.name
    assert first is not second and first == second
    assert str(group) == "/P/other" and group.type == "ip"
    for attribute in ("name", "records", "description", "type"):
        with pytest.raises(AttributeError, match="^can't delete attribute$"):
            delattr(group, attribute)


def test_methods_in_table_order(DataGroup):
    own = [n for n in vars(DataGroup) if not n.startswith("__") and callable(getattr(DataGroup, n))]
    order = ["from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"]
    assert own == order


@pytest.mark.parametrize("description,as_dict,as_yaml", [
    ("", {"name": "/Common/x", "records": {}, "type": "ip"}, "name: /Common/x\nrecords: {}\ntype: ip\n"),
    # Only an empty description is left out; a blank one is written.
    (" ", {"name": "/Common/x", "records": {}, "description": " ", "type": "ip"},
     'name: /Common/x\nrecords: {}\ndescription: " "\ntype: ip\n'),
])
def test_output_forms(DataGroup, description, as_dict, as_yaml):
    group = DataGroup("/Common/x", "ip")
    group.description = description
    got = group.to_dict()
    assert got == as_dict and list(got) == list(as_dict)
    assert group.to_yaml() == as_yaml
    got["records"]["k"] = "v"
    assert group.records == {}
