"""Builds the extension module with the project's CMake build, so pip and the Makefile
compile the same sources with the same flags."""

import os
import shlex
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

# The binding needs CPython 3.11 or newer. pip refuses an older interpreter by the project's
# requires-python, but only once it has asked for the metadata, and a build run by other means
# (`python setup.py`, `--ignore-requires-python`) would compile for minutes before failing.
if sys.version_info < (3, 11):
    sys.exit(f"qarn needs CPython 3.11 or newer, but {sys.executable} is Python "
             + ".".join(map(str, sys.version_info[:3])) + ".")

from setuptools import Extension, setup  # noqa: E402
from setuptools.command.build_ext import build_ext  # noqa: E402

ROOT = Path(__file__).resolve().parent

# Everything setuptools writes goes under build-pip/, apart from the CMake trees of the
# Makefile (build/, build-asan/) and ignored by git like them.
BUILD_BASE = "build-pip"
# The stub package's data is listed by egg_info before anything else has made the directory.
(ROOT / BUILD_BASE).mkdir(exist_ok=True)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        # build_temp carries the interpreter version, so each Python keeps its own CMake tree,
        # and a second pip run (install, then wheel) finds the module up to date.
        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        # sys.executable, not a search: in a virtual environment it is the environment's
        # interpreter, which reports the base installation's headers to FindPython.
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja",
            "-DCMAKE_BUILD_TYPE=Release",
            "-DQARN_SANITIZE=OFF",
            # The tests and benchmarks are not part of an installation, and what they need
            # (GoogleTest, an embeddable Python) must not be asked of whoever installs.
            "-DQARN_BUILD_TESTS=OFF",
            f"-DPython3_EXECUTABLE={sys.executable}",
        ]
        # Further arguments for the configuration, the way other CMake-built packages take
        # them, e.g. CMAKE_ARGS="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE".
        configure += shlex.split(os.environ.get("CMAKE_ARGS", ""))
        build = ["cmake", "--build", str(build_dir), "--target", "qarn"]
        # The number of jobs: setuptools' parallel option when it is given (pip does not pass it
        # on); else none of ours when CMAKE_BUILD_PARALLEL_LEVEL is set, which CMake's build step
        # reads itself (set empty, the build tool's own default); else every processor that this
        # process may use.
        if self.parallel:
            build += ["-j", str(self.parallel)]
        elif "CMAKE_BUILD_PARALLEL_LEVEL" not in os.environ:
            build += ["-j", str(len(os.sched_getaffinity(0)))]
        subprocess.run(configure, check=True)
        subprocess.run(build, check=True)

        # CMake names the module with the interpreter's own suffix, the one setuptools expects.
        built = build_dir / "qarn" / ("qarn" + sysconfig.get_config_var("EXT_SUFFIX"))
        if not built.is_file():
            raise RuntimeError(f"the CMake build did not produce {built}")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    # The module is one compiled extension; the directories at the top are C++ sources, not
    # Python packages, so package discovery must stay off. Its types travel beside it as a
    # stub-only package, the form that type checkers look for next to a single-file module.
    packages=["qarn-stubs"],
    package_dir={"qarn-stubs": "qarn/stubs/qarn-stubs"},
    package_data={"qarn-stubs": ["__init__.pyi"]},
    py_modules=[],
    ext_modules=[CMakeExtension("qarn")],
    cmdclass={"build_ext": CMakeBuild},
    options={
        "build": {"build_base": BUILD_BASE},
        "egg_info": {"egg_base": BUILD_BASE},
    },
)
