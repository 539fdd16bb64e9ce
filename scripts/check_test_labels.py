#!/usr/bin/env python3
"""Every test of the build carries exactly one tier label.

usage: check_test_labels.py <ctest> <build folder> <tier>...

Lists the build's tests with ctest (without running them) and names each test
whose labels are not exactly one of the tiers. A test program's placeholder
for when it is not built yet (<program>_NOT_BUILT) is left out: its cases get
their label when the program is built and its cases are listed.
"""
import json
import subprocess
import sys


def main() -> int:
    ctest, build, tiers = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    bad = []
    tests = json.loads(listing).get("tests", [])
    for test in tests:
        name = test["name"]
        if name.endswith("_NOT_BUILT"):
            continue
        labels = []
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = prop["value"]
        if len(labels) != 1 or labels[0] not in tiers:
            bad.append(f"{name}: labels {labels}")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} of {len(tests)} tests have no single tier of {sorted(tiers)}; "
              "register them with tds_module, tds_discover_tests or tds_add_test")
        return 1
    print(f"{len(tests)} tests, each with one tier")
    return 0


if __name__ == "__main__":
    sys.exit(main())
