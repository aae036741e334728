import re

import pytest

from qarn import partition

TENANT = "auth partition Tenant1 {\n    default-route-domain 10\n    description Production\n}\n"


@pytest.mark.parametrize("text,fields", [
    (TENANT, ("Tenant1", 10, "Production")),
    # Whatever follows the stanza is ignored, even another stanza or broken text.
    (TENANT + "auth partition Other {\n}\n", ("Tenant1", 10, "Production")),
    (TENANT + "}}} {{ broken", ("Tenant1", 10, "Production")),
    (" \t\nauth partition Common {\n}", ("Common", 0, "")),
    ("auth partition a {\n default-route-domain 1\n default-route-domain +007\n"
     " description x\n description  two words \n}", ("a", 7, "two words ")),
    # Lines of keys that a partition does not read are passed over, blocks whole.
    ("auth partition a {\n  members {\n  }\n  traffic-group /Common/traffic-group-1\n}", ("a", 0, "")),
    # A byte-order mark before the stanza is dropped.
    ("\ufeffauth partition b {\n description d\n}", ("b", 0, "d")),
])
def test_constructor_reads_one_stanza(text, fields):
    p = partition(text)
    assert (p.name, p.rd, p.description) == fields


@pytest.mark.parametrize("text,message", [
    ("", 'Parsing Error: Error { input: "", code: Tag }'),
    ("auth partition a {\n", 'Parsing Error: Error { input: "", code: Tag }'),
    ("auth partition a {\n  description\n}", 'Parsing Error: Error { input: "description\\n}", code: Tag }'),
    # Only one mark at the very start is dropped; the error text shows what follows it.
    ("\ufeff\ufeffauth partition a {}", 'Parsing Error: Error { input: "\\u{feff}auth partition a {}", code: Tag }'),
    # A route domain that is not a 16-bit number refuses the stanza like any other bad line.
    ("auth partition a {\n default-route-domain 70000\n}",
     'Parsing Error: Error { input: "default-route-domain 70000\\n}", code: Tag }'),
])
def test_constructor_refuses_what_is_not_a_stanza(text, message):
    with pytest.raises(RuntimeError) as info:
        partition(text)
    assert info.value.args == (message,)


@pytest.mark.parametrize("call,error,message", [
    (lambda: partition(), TypeError, "partition.__new__() missing 1 required positional argument: 'input'"),
    (lambda: partition(5), TypeError, "argument 'input': 'int' object cannot be converted to 'PyString'"),
    (lambda: partition(TENANT, TENANT), TypeError, "partition.__new__() takes 1 positional arguments but 2 were given"),
    (lambda: partition(input=TENANT).to_dict(1), TypeError, "partition.to_dict() takes no arguments (1 given)"),
])
def test_argument_errors(call, error, message):
    with pytest.raises(error) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("attribute,value,error,message", [
    ("rd", 70000, OverflowError, "out of range integral type conversion attempted"),
    ("rd", -1, OverflowError, "out of range integral type conversion attempted"),
    ("rd", "1", TypeError, None),
    ("name", 1, TypeError, "'int' object cannot be converted to 'PyString'"),
    ("description", None, TypeError, "'NoneType' object cannot be converted to 'PyString'"),
])
def test_failed_writes_leave_the_old_value(attribute, value, error, message):
    p = partition(TENANT)
    with pytest.raises(error) as info:
        setattr(p, attribute, value)
    if message is not None:
        assert str(info.value) == message
    assert (p.name, p.rd, p.description) == ("Tenant1", 10, "Production")


def test_writes_replace_fields_and_deletes_are_refused():
    p = partition(TENANT)
    p.name, p.rd, p.description = "T2", True, ""
    assert (p.name, p.rd, p.description) == ("T2", 1, "")
    p.rd = 65535
    assert p.rd == 65535
    with pytest.raises(AttributeError, match="^can't delete attribute$"):
        del p.name


def test_str_and_repr():
    p = partition(TENANT)
    assert str(p) == "name=Tenant1, rd=10"
    assert re.fullmatch(r"Partition: 0x[0-9a-f]+ , name=Tenant1, rd=10\)", repr(p))


def test_methods_in_table_order_without_new_default():
    own = [n for n in vars(partition) if not n.startswith("__") and callable(getattr(partition, n))]
    order = ["from_json", "from_yaml", "from_toml", "to_json", "to_yaml", "to_toml", "try_to_csv", "to_dict"]
    assert own == order
    assert partition.to_yaml.__text_signature__ == "($self)"
    assert partition.__text_signature__ == "(input)"


@pytest.mark.parametrize("description,as_dict,as_yaml", [
    ("Production", {"name": "Tenant1", "default-route-domain": 10, "description": "Production"},
     "name: Tenant1\ndefault-route-domain: 10\ndescription: Production\n"),
    # A blank description is kept but not written; a written one keeps its blanks.
    ("   ", {"name": "Tenant1", "default-route-domain": 10}, "name: Tenant1\ndefault-route-domain: 10\n"),
    ("x ", {"name": "Tenant1", "default-route-domain": 10, "description": "x "},
     'name: Tenant1\ndefault-route-domain: 10\ndescription: "x "\n'),
])
def test_output_forms(description, as_dict, as_yaml):
    p = partition(TENANT)
    p.description = description
    got = p.to_dict()
    assert got == as_dict and list(got) == list(as_dict)
    assert p.to_yaml() == as_yaml
    assert p.description == description
