"""Builds the Python module `kelvani` for `pip install .`: CMake configures the project without its
tests and benchmarks, builds the module and the library, and both go into the wheel side by side (the
module finds the library beside itself)."""
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(6, os.cpu_count() or 1)))
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DKELVANI_TESTS=OFF", "-DKELVANI_BENCHMARKS=OFF", f"-DKELVANI_PYTHON={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "kelvani_python", "-j", jobs], check=True)
        target.parent.mkdir(parents=True, exist_ok=True)
        (module,) = (build / "python").glob("kelvani*.so")
        shutil.copyfile(module, target)
        # The library under its SONAME, the name the module asks for (the one libkelvani.so.N there is).
        (library,) = build.glob("libkelvani.so.[0-9]")
        shutil.copyfile(library, target.parent / library.name)


setup(ext_modules=[CMakeExtension("kelvani")], cmdclass={"build_ext": CMakeBuild}, packages=[], py_modules=[])
