#!/usr/bin/env python3
"""Every source file of the tree, parsed by clang with the build's own warnings.

usage: clang_warnings.py [--build-dir FOLDER] [--jobs N] [tree]

clang finds what GCC passes over (a lambda capture nothing uses, a private field nothing
reads, a structured binding captured before C++20 let clang do so). The tree is configured
as the layering check configures it (check_layers.py: every target, clang++, warnings as
errors, in <tree>/build/layers unless --build-dir names another folder), and each unit of
its compile database in the Debug configuration is parsed once with its own flags
(-fsyntax-only: no object is written), in the same pass in which the layering check reads
it: the check that follows finds every unit read and runs no clang. Prints each file's
warnings and exits 1 when any file has one (or the configure fails).

Its time on a fresh copy, measured on a quiet eight-core machine: 1,558 CPU seconds, 3 min
28 s (1,968 CPU seconds, 17 min 39 s, with other builds beside it at load 25); the layering
check after it, 16 CPU seconds.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402  (the pass lives beside the check it serves)


def main():
    parser = argparse.ArgumentParser(description="clang's warnings on every source file.")
    parser.add_argument("tree", nargs="?", default=".")
    parser.add_argument("--build-dir", help="where the tree is configured "
                                            "(default: <tree>/build/layers)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    arguments = parser.parse_args()
    lacking = check_layers.missing_tools()
    if lacking:
        print(f"clang_warnings.py: {lacking}")
        return 1
    outcome = check_layers.locked_check(arguments.tree, arguments.build_dir, arguments.jobs,
                                        parse=True)
    if not outcome.configured:
        print("\n".join(outcome.faults))
        return 1
    files = {}
    for unit, record in outcome.parses:
        files.setdefault(os.path.realpath(unit.source), []).append(record)
    faulty = 0
    for source in sorted(files):
        said = next((record["diagnostics"] for record in files[source] if record["status"]), "")
        if said:
            faulty += 1
            sys.stdout.write(said)
    print(f"clang: {len(files)} files, {faulty} with warnings")
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main())
