import pytest

from format_support import record_classes


@pytest.fixture(scope="module")
def classes():
    return record_classes()
