#!/usr/bin/env python3
"""Every source file of a build, checked by clang with the build's own warnings.

usage: clang_warnings.py <build folder> [jobs]

Reads the build's compile database (compile_commands.json) and runs clang++
-fsyntax-only on each source file once, with the file's own flags (its
-Wall -Wextra, the warnings it turns off and -Werror as the build sets them),
the sanitizer and output flags left out. clang finds what GCC passes over
(a lambda capture nothing uses, a private field nothing reads, a structured
binding captured before C++20 let clang do so). Prints each file's warnings and
exits 1 when any file has one. No object is written: it costs a parse of each
file, a minute or so on eight cores.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

# Flags of the build's own compiler that clang needs no part of here.
DROPPED = {"-c", "-MD", "-fno-sanitize-recover=all"}
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT"}


def clang_command(entry):
    source = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    command = ["clang++"]
    skip = False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in DROPPED_WITH_VALUE:
            skip = True
        elif word in DROPPED or word.startswith("-fsanitize"):
            pass
        elif os.path.realpath(os.path.join(entry["directory"], word)) == source:
            pass
        else:
            command.append(word)
    # A GCC warning clang does not know (-Wno-restrict) is no fault of the file.
    return source, command + ["-fsyntax-only", "-Wno-unknown-warning-option", source]


def main():
    build = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 1
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    commands = {}
    for entry in entries:
        source, command = clang_command(entry)
        commands.setdefault(source, (command, entry["directory"]))

    def check(source):
        command, folder = commands[source]
        done = subprocess.run(command, cwd=folder, capture_output=True, text=True)
        return source, done.returncode, done.stderr

    faulty = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for source, status, said in pool.map(check, sorted(commands)):
            if status != 0:
                faulty += 1
                sys.stdout.write(said)
    print(f"clang: {len(commands)} files, {faulty} with warnings")
    return 1 if faulty else 0


if __name__ == "__main__":
    sys.exit(main())
