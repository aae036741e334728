import weakref

import pytest

from qarn import LtmPath


E = RuntimeError  # full_path without a partition

# text, port, rd, partition, name, address, full_path, full_path("Common")
TABLE = [
    ("/Common/vs_http", None, None, "Common", "vs_http", None, "/Common/vs_http", "/Common/vs_http"),
    ("/Common/10.1.1.1%2:80", 80, 2, "Common", "10.1.1.1", "10.1.1.1", "/Common/10.1.1.1%2:80", "/Common/10.1.1.1%2:80"),
    ("Common/web:https", 443, None, "Common", "web", None, "/Common/web:https", "/Common/web:https"),
    ("/Common/0.0.0.0:any", 65535, None, "Common", "0.0.0.0", "0.0.0.0", "/Common/0.0.0.0:any",
                 "/Common/0.0.0.0:any"),
    ("web", None, None, None, "web", None, E, "/Common/web"),
    ("/web", None, None, None, "web", None, E, "/Common/web"),
    ("/Common/a:0080", 80, None, "Common", "a", None, "/Common/a:0080", "/Common/a:0080"),
    ("/Common/a:99999", None, None, "Common", "a", None, "/Common/a:99999", "/Common/a:99999"),
    ("/Common/a%70000:80", 80, None, "Common", "a", None, "/Common/a%70000:80", "/Common/a%70000:80"),
    ("/Common/010.1.1.1:80", 80, None, "Common", "010.1.1.1", None, "/Common/010.1.1.1:80", "/Common/010.1.1.1:80"),
    ("/Common/Common/a", 65535, None, "Common", "Common", None, "/Common/a", "/Common/a"),
    ("/P1/a", None, None, "P1", "a", None, "/P1/a", "/P1/a"),
    ("/Common/", 65535, None, None, "Common", None, E, "/Common/"),
    # Not a path at all: every part is None (no panic), and only a default makes a full path.
    ("//x", None, None, None, None, None, E, "/Common/x"),
    ("", None, None, None, None, None, E, "/Common/"),
]


@pytest.mark.parametrize("text,port,rd,partition,name,address,full,full_common", TABLE)
def test_queries(text, port, rd, partition, name, address, full, full_common):
    path = LtmPath(text)
    assert (path.port(), path.rd(), path.partition(), path.name(), path.address()) == (
        port, rd, partition, name, address)
    if full is E:
        with pytest.raises(RuntimeError) as info:
            path.full_path()
        assert info.value.args == ("Invalid partition name!",)
    else:
        assert path.full_path() == full
    assert path.full_path("Common") == full_common
    assert path.full_path(default_partition="Common") == full_common
    assert path.partition("Common") == (partition or "Common")
    assert path.partition(default_partition=None) == partition


def test_defaults_never_beat_the_texts_own_partition():
    assert LtmPath("/Common/").full_path("X") == "/X/Common/"
    assert LtmPath("web").full_path("X") == "/X/web"
    assert LtmPath("/P1/a").partition("X") == "P1"
    assert LtmPath("/P1/a").full_path("X") == "/P1/a"
    assert LtmPath("/Common/Common/Common/x").full_path() == "/Common/x"


def test_service_names_are_looked_up_exactly():
    assert LtmPath("/Common/host:http").port() == 80
    assert LtmPath("/Common/host:HTTP").port() == 65535


def test_text_is_trimmed_and_measured_in_utf8_bytes():
    path = LtmPath(" \t/Common/a\n\u3000")
    assert (path.val(), repr(path), str(path), len(path)) == ("/Common/a", "/Common/a", "/Common/a", 9)
    assert len(LtmPath("/Common/\u00e9")) == 10
    assert bool(path) and not LtmPath(" \t\n")
    assert LtmPath(" \t\n").val() == ""


def test_equality_compares_texts():
    a = LtmPath("/Common/a")
    assert a == LtmPath("  /Common/a ") and not (a != LtmPath("/Common/a"))
    assert a != LtmPath("/Common/b") and not (a == LtmPath("/Common/b"))
    assert not (a == "/Common/a") and a != "/Common/a"
    assert a == a


def test_no_order_and_no_hash():
    paths = [LtmPath("b"), LtmPath("a")]
    with pytest.raises(TypeError):
        sorted(paths)
    with pytest.raises(TypeError):
        LtmPath("a") < LtmPath("b")
    with pytest.raises(TypeError, match="unhashable"):
        {LtmPath("a"): 1}
    with pytest.raises(TypeError, match="unhashable"):
        {LtmPath("a")}


@pytest.mark.parametrize("call,message", [
    (lambda: LtmPath(), "LtmPath.__new__() missing 1 required positional argument: 'path'"),
    (lambda: LtmPath("a", "b"), "LtmPath.__new__() takes 1 positional arguments but 2 were given"),
    (lambda: LtmPath(path="a", x=1), "LtmPath.__new__() got an unexpected keyword argument 'x'"),
    (lambda: LtmPath("a", path="b"), "LtmPath.__new__() got multiple values for argument 'path'"),
    (lambda: LtmPath(1), "argument 'path': 'int' object cannot be converted to 'PyString'"),
    (lambda: LtmPath(b"/a"), "argument 'path': 'bytes' object cannot be converted to 'PyString'"),
    (lambda: LtmPath("a").full_path("b", "c"),
     "LtmPath.full_path() takes from 0 to 1 positional arguments but 2 were given"),
    (lambda: LtmPath("a").partition(default=1), "LtmPath.partition() got an unexpected keyword argument 'default'"),
    (lambda: LtmPath("a").partition("C", default_partition="C"),
     "LtmPath.partition() got multiple values for argument 'default_partition'"),
    (lambda: LtmPath("a").full_path(1), "argument 'default_partition': 'int' object cannot be converted to 'PyString'"),
    (lambda: LtmPath("a").partition(LtmPath("C")),
     "argument 'default_partition': 'LtmPath' object cannot be converted to 'PyString'"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert info.value.args == (message,)


def test_arguments_are_converted_before_the_query():
    # A bad default fails even where the text's own partition would make it irrelevant.
    with pytest.raises(TypeError, match="default_partition"):
        LtmPath("/P1/a").partition(5)
    with pytest.raises(TypeError, match="takes no arguments"):
        LtmPath("/P1/a").val(1)


def test_str_subclasses_pass_and_lone_surrogates_fail_unchanged():
    class Text(str):
        pass

    assert LtmPath(Text(" /Common/a ")).val() == "/Common/a"
    assert LtmPath("web").full_path(Text("X")) == "/X/web"
    with pytest.raises(UnicodeEncodeError) as info:
        LtmPath("/Common/\udc80")
    assert "argument" not in str(info.value)


def test_class_shape():
    assert (LtmPath.__module__, LtmPath.__name__, LtmPath.__qualname__) == ("builtins", "LtmPath", "LtmPath")
    assert LtmPath.__doc__ == "" and LtmPath.__text_signature__ == "(path)"
    signatures = {name: getattr(LtmPath, name).__text_signature__
                  for name in ["val", "port", "rd", "partition", "name", "address", "full_path"]}
    assert signatures == {
        "val": "($self)", "port": "($self)", "rd": "($self)", "name": "($self)", "address": "($self)",
        "partition": "($self, default_partition:str=None)",
        "full_path": "($self, default_partition:str=None)",
    }
    assert LtmPath.val.__doc__ is None
    assert LtmPath.__str__ is object.__str__
    with pytest.raises(TypeError, match="not an acceptable base type"):
        type("Sub", (LtmPath,), {})
    path = LtmPath("a")
    assert not hasattr(path, "__dict__")
    with pytest.raises(AttributeError):
        path.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(path)
