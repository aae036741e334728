import re
from pathlib import Path

SRC = Path(__file__).resolve().parents[1] / "src"


def test_class_code_owns_references_only_through_ref():
    # Reference counts are changed only inside the binding layer; the class layer and the module
    # entry hold objects through binding::Ref, so no path out of a call can leak or double-free.
    bare = re.compile(r"\bPy_(X?DECREF|X?INCREF|CLEAR|SETREF|XSETREF)\b")
    files = [*SRC.glob("*.cpp"), *SRC.glob("ltm/*.[ch]pp")]
    assert files
    offenders = [f"{f.relative_to(SRC)}:{n}" for f in files
                 for n, line in enumerate(f.read_text().splitlines(), 1) if bare.search(line)]
    assert offenders == []


def test_includes_point_down_the_layers():
    # records/ <- formats/ <- ltm/ <- the module: a lower folder never includes a higher one,
    # and nothing below the class units sees Python.
    forbidden = {
        "records": ("formats/", "ltm/", "binding/", "Python.h"),
        "formats": ("ltm/", "binding/", "Python.h"),
    }
    include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
    offenders = []
    for folder, banned in forbidden.items():
        files = sorted((SRC / folder).glob("*.[ch]pp"))
        assert files, folder
        for f in files:
            for n, line in enumerate(f.read_text().splitlines(), 1):
                m = include.match(line)
                # The core's headers are included as "ltm/..." too; only a header of this
                # module's own folders counts.
                if m and m.group(1).startswith(banned) and (
                        m.group(1) == "Python.h" or (SRC / m.group(1)).exists()):
                    offenders.append(f"{f.relative_to(SRC)}:{n}: {m.group(1)}")
    assert offenders == []


def test_every_unit_sits_on_a_layer():
    # Only the module's entry point and its export list stand beside the layers' folders.
    layers = {"binding", "records", "formats", "ltm"}
    assert {p.name for p in SRC.iterdir() if p.is_dir()} == layers
    assert sorted(p.name for p in SRC.iterdir() if p.is_file()) == ["module.cpp", "qarn.map"]
