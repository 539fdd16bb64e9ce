#!/usr/bin/env python3
"""Every source file of the tree, parsed by clang with the build's own warnings.

usage: clang_warnings.py [--build-dir FOLDER] [--jobs N] [tree]

clang finds what GCC passes over (a lambda capture nothing uses, a private field nothing
reads, a structured binding captured before C++20 let clang do so). The tree is configured
with clang++, every target on (TDS_TESTS, TDS_QT, TDS_BENCH, TDS_FUZZ) and warnings as
errors, in <tree>/build/clang unless --build-dir names another folder, and each unit of its
compile database is parsed once with its own flags (-fsyntax-only: no object is written).
Prints each file's warnings and exits 1 when any file has one (or the configure fails).
"""
import argparse
import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys

OPTIONS = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_COMPILER=clang++",
           "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DTDS_TESTS=ON", "-DTDS_QT=ON",
           "-DTDS_BENCH=ON", "-DTDS_FUZZ=ON", "-DTDS_WERROR=ON"]
# What the compile does that a parse does not: the object and its dependency file.
DROPPED = {"-c", "-MD", "-MMD"}
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}


def parse(entry):
    """(the unit's source, clang's diagnostics, whether clang failed)."""
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command, skip = [], False
    for word in words:
        if not skip and word not in DROPPED and word not in DROPPED_WITH_VALUE:
            command.append(word)
        skip = word in DROPPED_WITH_VALUE
    done = subprocess.run(command + ["-fsyntax-only", "-Wno-unknown-warning-option"],
                          cwd=entry["directory"], capture_output=True, text=True,
                          errors="replace")
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    return source, done.stdout + done.stderr, done.returncode != 0


def main():
    parser = argparse.ArgumentParser(description="clang's warnings on every source file.")
    parser.add_argument("tree", nargs="?", default=".")
    parser.add_argument("--build-dir", help="where the tree is configured "
                                            "(default: <tree>/build/clang)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    arguments = parser.parse_args()
    if not all(shutil.which(tool) for tool in ("clang++", "cmake", "ninja")):
        print("clang_warnings.py: needs cmake, ninja and clang++ "
              "(scripts/setup.sh test installs them)")
        return 1
    tree = os.path.realpath(arguments.tree)
    build = os.path.abspath(arguments.build_dir or os.path.join(tree, "build", "clang"))
    done = subprocess.run(["cmake", "-S", tree, "-B", build, *OPTIONS], capture_output=True,
                          text=True)
    if done.returncode != 0:
        print(f"the tree's configure failed:\n{done.stdout}{done.stderr}")
        return 1
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        parses = list(pool.map(parse, entries))
    faulty = set()
    for source, said, failed in sorted(parses):
        if said and source not in faulty:
            faulty.add(source)
            sys.stdout.write(said)
    print(f"clang: {len({source for source, _, _ in parses})} files, {len(faulty)} with warnings")
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main())
