#!/usr/bin/env python3
"""Fills a folder made by 'tds init' with a payroll program's data.

    docs/example/fill_folder.py <folder> <csv folder>

reads one CSV file per table from <csv folder> (the first line names the
columns, the other lines are rows) and writes the rows where a payroll
program keeps them (docs/host.md tells each table's meaning):

  - the company database company.db: the employer (Company), the masters,
    the pay heads (HeadAlias) and the employees (Employee, EmpPP), the
    supplementary payments' codes (SupplimentaryPayments) and the AOP
    settings (AOPSettings) and the payroll's formulas
    (CalculationTabledetails);
  - the Temp DB temp.db: a copy of the masters, the pay heads and the
    employees (the component reads them there), the salary structures
    (SalaryStructureDefault) and the employees' loans (Loan, the kinds;
    LoanDistribution, each loan; LoanRecovered, its recoveries) and the
    table [T2-1-21] (from T2-1-21.csv);
  - the TDS database tds<AY>.db: the year's income-tax settings
    (TDSSettings<AY>, which map each pay head to its head code), their
    version mark (TDSVersion<AY>), the declarations (tblDeclaration<AY>),
    the projection settings (ProjectionInformation<AY>) and the months'
    perquisites of accommodation and motor car (RentFreeAccomdation<AY>,
    MotarCar<AY>), the particulars of the quarterly returns (ReturnInfo<AY>)
    and of the certificates (CertificateInfo<AY>);
  - a processed payroll month YYYYMM, from PayMaster<YYYYMM>.csv and
    PayDetails<YYYYMM>.csv: its two tables in the Temp DB, its PayrollData
    row in both the company database and the Temp DB, and its month file
    db<YYYYMM>.mdb in the folder.

Cells are written by the column's type: Yes/No columns take Yes or No,
dates are written YYYY-MM-DD, an empty cell is no value (Null). Everything
goes in as one transaction, and a month already in the folder is refused,
so a run that fails leaves the databases as they were. Needs Python 3 and
its own sqlite3 module, nothing else.
"""
import csv
import pathlib
import re
import sqlite3
import sys

# Where each CSV file's rows go; the year's tables of the TDS database carry
# the assessment year after their name.
TABLES = {
    "Company": ["company"],
    "Region": ["company", "temp"],
    "Branch": ["company", "temp"],
    "Department": ["company", "temp"],
    "Designation": ["company", "temp"],
    "Grade": ["company", "temp"],
    "CompanyBank": ["company", "temp"],
    "HeadAlias": ["company", "temp"],
    "HeadVirtual": ["company", "temp"],
    "Employee": ["company", "temp"],
    "EmpPP": ["company", "temp"],
    "Reimbursements": ["company"],
    "SupplimentaryPayments": ["company"],
    "AOPSettings": ["company"],
    "CalculationTabledetails": ["company"],
    "SalaryStructureDefault": ["temp"],
    "Loan": ["temp"],
    "LoanDistribution": ["temp"],
    "LoanRecovered": ["temp"],
    "T2-1-21": ["temp"],
    "TDSSettings": ["tds"],
    "TDSVersion": ["tds"],
    "tblDeclaration": ["tds"],
    "ProjectionInformation": ["tds"],
    "RentFreeAccomdation": ["tds"],
    "MotarCar": ["tds"],
    "ReturnInfo": ["tds"],
    "CertificateInfo": ["tds"],
}
YEARLY = {"TDSSettings", "TDSVersion", "tblDeclaration", "ProjectionInformation",
          "RentFreeAccomdation", "MotarCar", "ReturnInfo", "CertificateInfo"}
MONTH = re.compile(r"(PayMaster|PayDetails)(\d{6})")
# The columns of PayDetails that are not pay heads.
PAY_TOTALS = ["GrossSalary", "TotalDeductions", "NetPay"]


def fail(message):
    sys.exit(f"fill_folder: {message}")


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as f:
        table = list(csv.reader(f))
    if not table:
        fail(f"{path} is empty: its first line names the columns")
    return table[0], table[1:]


def cell(value, declared, where):
    """The CSV text as the column's type stores it (Yes/No as -1/0, as Jet does)."""
    value = value.strip()
    if value == "":
        return None
    declared = declared.upper()
    if "BOOL" in declared:
        if value.lower() in ("yes", "true", "-1", "1"):
            return -1
        if value.lower() in ("no", "false", "0"):
            return 0
        fail(f"{where}: '{value}' is not Yes or No")
    if declared.startswith(("DOUBLE", "INTEGER")):
        try:
            return float(value) if declared.startswith("DOUBLE") else int(value)
        except ValueError:
            fail(f"{where}: '{value}' is not a number")
    if declared.startswith("DATE") and not re.fullmatch(r"\d{4}-\d{2}-\d{2}", value):
        fail(f"{where}: '{value}' is not a date written YYYY-MM-DD")
    return value


def insert(db, schema, table, header, rows, path):
    declared = {name.lower(): kind for _, name, kind, *_ in
                db.execute(f'PRAGMA {schema}.table_info("{table}")')}
    if not declared:
        fail(f"{path}: the {schema} database has no table {table}")
    for column in header:
        if column.lower() not in declared:
            fail(f"{path}: the table {table} has no column '{column}'")
    columns = ", ".join(f'"{c}"' for c in header)
    marks = ", ".join("?" for _ in header)
    for number, row in enumerate(rows, start=2):
        if len(row) != len(header):
            fail(f"{path}, line {number}: {len(row)} cells, not {len(header)}")
        values = [cell(v, declared[c.lower()], f"{path}, line {number}, {c}")
                  for c, v in zip(header, row)]
        db.execute(f'INSERT INTO {schema}."{table}" ({columns}) VALUES ({marks})', values)


def create_month(db, month, pay_columns):
    """The month's tables in the Temp DB, as a payroll program makes them when
    it processes the month: PayMaster with the employee's branch, department,
    grade, designation, the full-and-final flag and twenty setting columns;
    PayDetails with one column per pay head (a deduction head with "D" in
    front) and the month's totals."""
    text = "TEXT COLLATE NOCASE"
    master = [("EmpId", text), ("BCode", text), ("DPCode", text), ("GCode", text),
              ("DCode", text), ("ForFNF", "BOOLEAN NOT NULL DEFAULT 0")]
    master += [(f"S{n}", "DOUBLE") for n in range(1, 21)]
    details = [("EmpId", text), ("PayCode", text)]
    details += [(c, "DOUBLE") for c in pay_columns] + [(c, "DOUBLE") for c in PAY_TOTALS]
    for table, columns, keys in ((f"PayMaster{month}", master, ["EmpId"]),
                                 (f"PayDetails{month}", details, ["EmpId", "PayCode"])):
        listed = ", ".join(f'"{name}" {kind}' for name, kind in columns)
        db.execute(f'CREATE TABLE temp_db."{table}" ({listed})')
        db.execute(f'CREATE INDEX temp_db."idx_{table}_{"_".join(keys)}" ON "{table}" '
                   f'({", ".join(keys)})')


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    folder, source = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    years = sorted(p.name[3:11] for p in folder.glob("tds[0-9]*.db"))
    if len(years) != 1:
        fail(f"{folder} must hold the databases of one assessment year, as 'tds init' makes them")
    year = years[0]
    files = {"company": folder / "company.db", "tds": folder / f"tds{year}.db",
             "temp": folder / "temp.db"}
    for path in files.values():
        if not path.is_file():
            fail(f"{path} is missing: make the folder with 'tds init {folder}'")

    db = sqlite3.connect(files["company"], isolation_level=None)
    db.execute("ATTACH DATABASE ? AS tds_db", (str(files["tds"]),))
    db.execute("ATTACH DATABASE ? AS temp_db", (str(files["temp"]),))
    schemas = {"company": "main", "tds": "tds_db", "temp": "temp_db"}
    months = {}
    db.execute("BEGIN")
    try:
        for path in sorted(source.glob("*.csv")):
            name = path.stem
            header, rows = rows_of(path)
            if m := MONTH.fullmatch(name):
                months.setdefault(m.group(2), {})[m.group(1)] = (header, rows, path)
                continue
            if name not in TABLES:
                fail(f"{path}: no table {name} is filled from a file (see docs/host.md)")
            table = name + year if name in YEARLY else name
            for database in TABLES[name]:
                insert(db, schemas[database], table, header, rows, path)
        for month, parts in sorted(months.items()):
            if set(parts) != {"PayMaster", "PayDetails"}:
                fail(f"the month {month} needs both PayMaster{month}.csv and PayDetails{month}.csv")
            if (folder / f"db{month}.mdb").exists() or db.execute(
                    "SELECT count(*) FROM temp_db.sqlite_master WHERE name = ?",
                    (f"PayMaster{month}",)).fetchone()[0]:
                fail(f"the month {month} is in the folder already")
            header = parts["PayDetails"][0]
            create_month(db, month, [c for c in header
                                     if c not in ["EmpId", "PayCode"] + PAY_TOTALS])
            for kind in ("PayMaster", "PayDetails"):
                insert(db, "temp_db", kind + month, *parts[kind])
            for schema in ("main", "temp_db"):
                db.execute(f"INSERT INTO {schema}.PayrollData (Monthval, Locked) VALUES (?, 0)",
                           (int(month),))
        db.execute("COMMIT")
    except BaseException:
        db.execute("ROLLBACK")
        raise
    finally:
        db.close()
    # The month files last: a folder whose databases did not take the month
    # gets no file that says it is processed.
    for month in months:
        (folder / f"db{month}.mdb").touch(mode=0o600)
    print(f"filled {folder} from {source}: {len(months)} payroll month(s)")


if __name__ == "__main__":
    main()
