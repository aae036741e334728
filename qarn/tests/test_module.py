import importlib
import os
import sys

import pytest

import qarn

# The public classes in registration order.
REGISTRATION_ORDER = ["LTM", "partition", "PoolMember", "MemberFqdn", "Pool", "Virtual", "Snat", "SnatPool", "LtmPath"]


def test_module_has_empty_doc_and_classes_in_registration_order():
    assert qarn.__doc__ == ""
    assert qarn.__all__ == REGISTRATION_ORDER
    for name in qarn.__all__:
        assert getattr(qarn, name).__name__ == name
    own = {n for n in vars(qarn) if not n.startswith("__")}
    assert own == set(qarn.__all__)
    assert not hasattr(qarn, "PanicException")


def test_importing_again_gives_the_same_module():
    first = qarn
    assert importlib.import_module("qarn") is first
    del sys.modules["qarn"]
    try:
        again = importlib.import_module("qarn")
        assert again is first
        assert again.__all__ == first.__all__
    finally:
        sys.modules["qarn"] = first


def test_a_second_interpreter_is_refused():
    interpreters = pytest.importorskip("_xxsubinterpreters")
    where = os.path.dirname(qarn.__file__)
    interp = interpreters.create()
    try:
        with pytest.raises(interpreters.RunFailedError, match="ImportError.*sub-?interpreters"):
            interpreters.run_string(interp, f"import sys; sys.path.insert(0, {where!r}); import qarn")
    finally:
        interpreters.destroy(interp)
