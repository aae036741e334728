# Reading an object never holds it while Python code can run: a finaliser that the collector
# starts during a read, or another thread, writes the object without meeting a borrow error.
import gc
import sys
import threading
import time

import pytest

import qarn
from reliability_objects import CONFIG


def config_with_pools(count):
    return CONFIG + "".join(
        f"ltm pool /Common/p{i} {{\n    members {{\n        /Common/10.0.0.{i}:80 {{\n"
        f"            address 10.0.0.{i}\n        }}\n    }}\n}}\n" for i in range(count))


class Cycle:
    """Cyclic garbage with a finaliser: only the collector frees it, and its __del__ runs code."""

    def __init__(self):
        self.me = self
        self.maker = threading.get_ident()

    def __del__(self):
        # Lets another thread in, as a finaliser that writes a log would; only in the thread
        # that made it, so that a collection in the other thread does not crawl.
        if threading.get_ident() == self.maker:
            time.sleep(0)


def test_a_thread_writes_while_another_reads_the_object():
    ltm = qarn.LTM(config_with_pools(30))
    pools = ltm.pools
    refused = []
    done = threading.Event()

    def reader():
        while not done.is_set():
            # Garbage made with the collector off is collected at the read's first allocation.
            gc.disable()
            for _ in range(20):
                Cycle()
            gc.enable()
            ltm.to_dict()

    def writer():
        try:
            for _ in range(2000):
                try:
                    ltm.pools = pools
                except RuntimeError as error:
                    refused.append(str(error))
        finally:
            done.set()

    interval = sys.getswitchinterval()
    threshold = gc.get_threshold()
    sys.setswitchinterval(1e-6)
    gc.set_threshold(1)
    try:
        threads = [threading.Thread(target=reader), threading.Thread(target=writer)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    finally:
        sys.setswitchinterval(interval)
        gc.set_threshold(*threshold)
        gc.enable()
    assert refused == []
    assert len(ltm.pools) == len(pools)


READS = {
    "to_dict": lambda ltm, group: len(ltm.to_dict()["pools"]),
    "pools getter": lambda ltm, group: len(ltm.pools),
    "records getter": lambda ltm, group: len(group.records),
}


@pytest.mark.parametrize("read", list(READS))
def test_a_finaliser_that_writes_during_a_read_keeps_its_write(read):
    ltm = qarn.LTM(config_with_pools(5))
    group = ltm.data_groups[0]
    before = READS[read](ltm, group)
    outcomes = []

    class Writer:
        def __init__(self):
            self.me = self

        def __del__(self):
            try:
                ltm.pools = []
                group.records = {}
                outcomes.append("written")
            except RuntimeError as error:
                outcomes.append(str(error))

    gc.collect()
    threshold = gc.get_threshold()
    Writer()
    # The first object that the read makes starts a collection, which runs the finaliser.
    gc.set_threshold(1)
    try:
        result = READS[read](ltm, group)
    finally:
        gc.set_threshold(*threshold)
    assert outcomes == ["written"]
    # The read gave the object as it was when the read began; the write that the finaliser
    # made while the read was under way is kept.
    assert result == before
    assert ltm.pools == [] and group.records == {}
