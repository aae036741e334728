import qarn


def test_module_imports_with_empty_doc():
    assert qarn.__doc__ == ""
