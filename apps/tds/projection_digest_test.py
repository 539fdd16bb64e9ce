#!/usr/bin/env python3
"""The projection of the 200-employee demo, held to its recorded digests.

Run by CTest as  projection_digest_test.py <tds executable> <work folder>

It makes the demo folder of 200 employees ('tds demo'), projects it again
with 'tds project' and 'tds project --csv', and compares with
projection_digests.txt beside this file: a digest of the printed table (its
lines naming folders left out), of the CSV, and of the rows of each result
table, read in the order of their keys. A change of the engine that is meant
to leave every figure as it was must leave every digest as it was.

When the demo's data or the figures change on purpose, record the digests
again with the code the change is to be measured against:

  projection_digest_test.py <tds executable> <work folder> --write
"""
import hashlib
import pathlib
import shutil
import sqlite3
import subprocess
import sys

REFERENCE = pathlib.Path(__file__).with_name("projection_digests.txt")
EMPLOYEES = 200

# The result tables, each in the order of its keys; NewProjection1 keeps its
# line order (Srno) without the numbers themselves.
TABLES = [
    ("temp.db", "ProjectionMaster", "*", "EmpId, TblName, rowid"),
    ("temp.db", "ProjectionReport", "*", "EmpId, Tbl, rowid"),
    ("temp.db", "ProjDetail", "*", "Empid, TblName, rowid"),
    ("temp.db", "NewProjection1",
     "Empid, Heading, [Group], Amount1, Amount2, Total, IsBold, ISUpperLine, ProjectedMonth, "
     "ActualMonth", "Empid, Srno"),
    ("temp.db", "tblTemp_ProjectionNotes", "*", "Emp_fid, rowid"),
    ("company.db", "tblTdsInformation", "*", "empid, rowid"),
]

# Lines of the printed table that name the folders of this machine.
FOLDER_LINES = ("Data folder:", "Settings file:", "Templates:")


def tds(*args):
    result = subprocess.run([TDS, *map(str, args)], capture_output=True, text=True, timeout=1800)
    if result.returncode != 0:
        sys.exit(f"tds {' '.join(map(str, args))} failed:\n{result.stdout}\n{result.stderr}")
    return result.stdout


def digest(text):
    return hashlib.sha256(text.encode()).hexdigest()[:32]


def table_text(folder, database, table, columns, order):
    uri = (folder / database).as_uri() + "?mode=ro"
    with sqlite3.connect(uri, uri=True) as db:
        rows = db.execute(f"SELECT {columns} FROM [{table}] ORDER BY {order}")
        return "".join(repr(row) + "\n" for row in rows)


def digests(work):
    folder = work / "demo"
    shutil.rmtree(folder, ignore_errors=True)
    tds("demo", folder, "--employees", EMPLOYEES)
    table = tds("project", folder)
    csv = tds("project", folder, "--csv")
    found = {
        "table": digest("".join(line + "\n" for line in table.splitlines()
                                if not line.startswith(FOLDER_LINES))),
        "csv": digest(csv),
    }
    for database, name, columns, order in TABLES:
        found[name] = digest(table_text(folder, database, name, columns, order))
    return found


def main():
    work = pathlib.Path(sys.argv[2]).resolve()
    work.mkdir(parents=True, exist_ok=True)
    found = digests(work)
    if "--write" in sys.argv[3:]:
        REFERENCE.write_text(
            f"# Digests of the projection of the {EMPLOYEES}-employee demo; written by\n"
            "# projection_digest_test.py --write (see there).\n" +
            "".join(f"{name} {value}\n" for name, value in found.items()))
        print(f"wrote {REFERENCE}")
        return 0
    recorded = dict(line.split() for line in REFERENCE.read_text().splitlines()
                    if line and not line.startswith("#"))
    differing = [name for name in found if recorded.get(name) != found[name]]
    for name in differing:
        print(f"{name}: {found[name]}, recorded {recorded.get(name)}")
    if differing:
        print("the projection of the demo no longer gives the recorded figures")
        return 1
    print(f"all {len(found)} digests as recorded")
    return 0


if __name__ == "__main__":
    TDS = sys.argv[1]
    sys.exit(main())
