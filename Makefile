# Every target installs what it needs first, so a fresh Debian 12 machine needs nothing else.
PYTHON   ?= /usr/bin/python3
BUILD    ?= build
SANITIZE ?= 0
JOBS     ?= $(shell nproc)
PYTEST_ENV ?=
# WERROR=1 makes every compiler warning in the project's own code an error (CI sets it).
WERROR   ?= 0

ifeq ($(SANITIZE),1)
ASAN_LIB := $(shell gcc -print-file-name=libasan.so)
PYTEST_ENV := LD_PRELOAD=$(ASAN_LIB) ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
              UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 PYTHONMALLOC=malloc
endif

.PHONY: deps configure build test demo bench bench-smoke bench-flood check-install fuzz clean

deps:
	@tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(if $(filter 1,$(SANITIZE)),Debug,Release) \
	  -DQARN_SANITIZE=$(SANITIZE) -DQARN_BUILD_TESTS=ON -DQARN_WERROR=$(WERROR) \
	  -DPython3_EXECUTABLE=$(PYTHON) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@status=0; \
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || status=1; \
	$(PYTEST_ENV) QARN_BUILD=$(BUILD) PYTHONPATH=$(CURDIR)/$(BUILD)/qarn $(PYTHON) -m pytest -q -p no:cacheprovider qarn/tests || status=1; \
	exit $$status

# The demo needs the module alone (the CMake target qarn); the test suites and the benchmarks are
# built when `make test` or `make bench` asks for them. The demo shows the demo: one line says
# what is built and where its log is, and the build's progress goes to that log, shown (its end,
# and where it is) only when the build fails.
BUILD_LOG = $(CURDIR)/$(BUILD)/build.log
demo: configure
	@echo "make demo: building the module alone (CMake target qarn) in $(BUILD)/; its log: $(BUILD_LOG)"
	@cmake --build $(BUILD) --target qarn -j $(JOBS) >$(BUILD_LOG) 2>&1 || { \
	  tail -n 40 $(BUILD_LOG) >&2; echo "make demo: the build failed; its log: $(BUILD_LOG)" >&2; exit 1; }
	@PYTHONPATH=$(CURDIR)/$(BUILD)/qarn $(PYTHON) examples/demo.py

# Throughput, peak memory and scaling against the Python baselines (configurations are
# generated into bench/data/ on first use); BENCH_ARGS passes options, e.g. --sizes 1,10.
bench: build
	@PYTHONPATH=$(CURDIR)/$(BUILD)/qarn $(PYTHON) bench/bench.py $(BENCH_ARGS)

# The smallest size once, as CI runs it: checks that every operation runs, asserts no timing.
bench-smoke: build
	@PYTHONPATH=$(CURDIR)/$(BUILD)/qarn $(PYTHON) bench/bench.py --smoke
	@PYTHONPATH=$(CURDIR)/$(BUILD)/qarn $(PYTHON) bench/hash_flood.py --build $(BUILD) --count 2000 --repeat 1

# Keys computed to collide under the readers' former fixed hashes against ordinary keys,
# 80,000 of each in every reader keyed by input text (BENCH_ARGS as for bench).
bench-flood: build
	@PYTHONPATH=$(CURDIR)/$(BUILD)/qarn $(PYTHON) bench/hash_flood.py --build $(BUILD) $(BENCH_ARGS)

# pip install, pip uninstall and pip wheel from this tree into a throwaway virtual environment;
# the build goes to build-pip/.
check-install: deps
	@PYTHON=$(PYTHON) tools/check-install.sh

# The fuzz targets (fuzz/) in a clang build of their own, each run for FUZZ_SECONDS from its
# seeds; fails on any finding (a crash, a sanitizer report), and lists the texts that the library
# reads otherwise than the plain grammar (FUZZ_STRICT=1 makes those findings too).
FUZZ_BUILD ?= build-fuzz
fuzz:
	@QARN_FUZZ=1 tools/install-deps.sh
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQARN_FUZZ=ON \
	  -DQARN_WERROR=$(WERROR) -DCMAKE_CXX_COMPILER=clang++-19 >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@tools/run-fuzz.sh $(FUZZ_BUILD)

# The build directories, and the wheel that `pip wheel .` writes here when run from the root.
clean:
	rm -rf build build-* qarn-*.whl
