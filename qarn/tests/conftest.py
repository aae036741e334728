import pytest

from record_classes import record_classes


@pytest.fixture(scope="module")
def classes():
    return record_classes()
