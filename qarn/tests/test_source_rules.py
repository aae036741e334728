import re
from pathlib import Path

SRC = Path(__file__).resolve().parents[1] / "src"


def test_class_code_owns_references_only_through_ref():
    # Reference counts are changed only inside the binding layer; class units and the module
    # entry hold objects through binding::Ref, so no path out of a call can leak or double-free.
    bare = re.compile(r"\bPy_(X?DECREF|X?INCREF|CLEAR|SETREF|XSETREF)\b")
    files = [*SRC.glob("*.cpp"), *SRC.glob("ltm/*_class.cpp"), *SRC.glob("ltm/*_class.hpp")]
    assert files
    offenders = [f"{f.relative_to(SRC)}:{n}" for f in files
                 for n, line in enumerate(f.read_text().splitlines(), 1) if bare.search(line)]
    assert offenders == []
