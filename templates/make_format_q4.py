#!/usr/bin/env python3
"""Writes FormatQ4.ss7, the workbook the quarterly return (Form 24Q) is built on.

The file is the grid's own workbook format (JSON). Five sheets: instructions,
the deductor (labels in B, values in C, rows 9-62), the challans and the
deductees (row 1 headings, row 2 the model row that added rows copy), and the
salary details of the fourth quarter (rows 1-4 headings, row 5 the model row,
91 columns).
Headings and labels are locked; the cells a person fills are not.

Run: python3 templates/make_format_q4.py templates/FormatQ4.ss7
"""
import json
import sys

DATE, EDIT, NUMBER = 0, 1, 13
GREY, BLUE = 0xE0E0E0, 0xFFF0D0

formats = [
    {"type": EDIT, "locked": True, "bold": True, "backColor": GREY},   # 0 heading
    {"type": EDIT, "locked": True},                                    # 1 label
    {"type": EDIT, "locked": False},                                   # 2 text entry
    {"type": NUMBER, "locked": False},                                 # 3 amount
    {"type": DATE, "locked": False},                                   # 4 date
    {"type": EDIT, "locked": True, "bold": True, "backColor": BLUE},   # 5 title
]
HEADING, LABEL, TEXT, AMOUNT, DATECELL, TITLE = range(6)


def sheet(name, max_rows, max_cols, rows_frozen=0):
    return {"name": name, "visible": True, "protect": False, "maxRows": max_rows,
            "maxCols": max_cols, "colsFrozen": 0, "rowsFrozen": rows_frozen,
            "columns": [], "rows": [], "spans": [], "cells": []}


# Heading rows are high enough for their captions wrapped in the column's
# width: three lines of bold text, four on the salary sheet's narrower columns.
THREE_LINES, FOUR_LINES = 780, 1020


def cell(sh, col, row, value, fmt):
    sh["cells"].append({"col": col, "row": row, "value": value, "format": fmt})


instructions = sheet("Instructions", 8, 1)
instructions["columns"].append({"col": 1, "width": 12000, "format": LABEL})
for i, line in enumerate([
        "Quarterly statement of tax deducted at source from salaries (Form 24Q)",
        "Deductor: the employer's and the responsible person's particulars, column C.",
        "ChallanDetails: one row per challan of the quarter.",
        "Deductee: Annexure I, one row per employee, month and pay code under each challan.",
        "SalaryDetails: Annexure II, the year's salary of each employee (fourth quarter).",
        "Cells with a green back colour hold an error; its note says what is wrong.",
        "Write a state as listed, for example 9 - DELHI, and a PAN in capitals."], start=1):
    cell(instructions, 1, i, line, TITLE if i == 1 else LABEL)

deductor = sheet("Deductor", 62, 3)
deductor["columns"] += [{"col": 1, "width": 600, "format": LABEL},
                        {"col": 2, "width": 6000, "format": LABEL},
                        {"col": 3, "width": 6000, "format": TEXT}]
cell(deductor, 2, 1, "Particulars of the deductor (employer)", TITLE)
cell(deductor, 2, 8, "Particulars", HEADING)
cell(deductor, 3, 8, "Value", HEADING)
labels = {
    9: "Return period", 10: "Name of the deductor", 11: "Branch / division", 12: "TAN",
    13: "", 14: "PAN of the deductor", 15: "TDS circle", 16: "Flat / door / block no.",
    17: "Name of premises / building", 18: "Road / street / lane", 19: "Area / locality",
    20: "Town / city / district", 21: "State", 22: "PIN code", 23: "E-mail address",
    24: "STD code", 25: "Telephone number", 26: "Type of deductor",
    27: "Change of address of the deductor since the last return (Yes/No)",
    28: "", 29: "Particulars of the person responsible for deduction of tax",
    30: "Name", 31: "Designation", 32: "Flat / door / block no.",
    33: "Name of premises / building", 34: "Road / street / lane", 35: "Area / locality",
    36: "Town / city / district", 37: "State", 38: "PIN code", 39: "E-mail address",
    40: "STD code", 41: "Telephone number",
    42: "Change of address of the responsible person since the last return (Yes/No)",
    43: "Place", 44: "PAO code", 45: "DDO code",
    46: "Ministry name", 47: "Other ministry name (when the ministry is Others-99)",
    48: "PAO registration number", 49: "DDO registration number",
    50: "Mobile number of the responsible person", 51: "PAN of the responsible person",
    52: "", 53: "TAN registration number", 54: "Deductor's alternate STD code",
    55: "Deductor's alternate mobile number", 56: "Deductor's alternate e-mail address",
    57: "Responsible person's alternate STD code",
    58: "Responsible person's alternate mobile number",
    59: "Responsible person's alternate e-mail address",
    60: "Account office identification number",
    61: "Regular statement filed for the earlier period (Yes/No)",
    62: "Receipt number of the earlier statement",
}
for row, text in labels.items():
    cell(deductor, 1, row, row, LABEL)
    cell(deductor, 2, row, text, HEADING if row == 29 else LABEL)

challans = sheet("ChallanDetails", 2, 17, rows_frozen=1)
challan_cols = [
    ("Sr. No.", EDIT), ("Section", EDIT), ("TDS (income tax)", AMOUNT), ("Surcharge", AMOUNT),
    ("Education cess", AMOUNT), ("Interest", AMOUNT), ("Others", AMOUNT), ("Fee u/s 234E", AMOUNT),
    ("Total tax deposited", AMOUNT), ("Cheque / DD no.", EDIT),
    ("BSR code / receipt no. of transfer voucher", EDIT), ("Date of deposit", DATECELL),
    ("Challan serial no. / DDO serial no.", EDIT), ("Book entry (Yes/No)", EDIT),
    ("Minor head of challan", EDIT), ("Interest of the quarter", AMOUNT),
    ("Others of the quarter", AMOUNT)]
FORMAT_OF = {EDIT: TEXT, AMOUNT: AMOUNT, DATECELL: DATECELL}
for col, (title, kind) in enumerate(challan_cols, start=1):
    challans["columns"].append({"col": col, "width": 1800, "format": FORMAT_OF[kind]})
    cell(challans, col, 1, title, HEADING)
challans["rows"].append({"row": 1, "height": THREE_LINES})
challans["cells"].append({"col": 2, "row": 2, "value": "192", "format": TEXT})

deductees = sheet("Deductee", 2, 24, rows_frozen=1)
deductee_cols = [
    ("Challan Sr. No.", EDIT), ("Section", EDIT), ("Deductee code", EDIT), ("PAN", EDIT),
    ("Name of the employee", EDIT), ("Date of payment", EDIT), ("Amount paid", AMOUNT),
    ("Book entry / cash", EDIT), ("Grossing up indicator (blank for salaries)", EDIT),
    ("TDS (income tax)", AMOUNT), ("Surcharge", AMOUNT), ("Education cess", AMOUNT),
    ("Total tax deducted", AMOUNT), ("Date of deduction", EDIT),
    ("Rate of deduction (without %)", EDIT),
    ("Reason for lower / non deduction", EDIT), ("Remarks", EDIT),
    ("Total tax deposited", AMOUNT), ("", EDIT), ("", EDIT), ("", EDIT), ("", EDIT), ("", EDIT),
    ("Employee serial in Annexure II", EDIT)]
for col, (title, kind) in enumerate(deductee_cols, start=1):
    deductees["columns"].append({"col": col, "width": 1800, "format": FORMAT_OF[kind]})
    cell(deductees, col, 1, title, HEADING)
for col in range(19, 24):
    deductees["columns"][col - 1]["hidden"] = True
deductees["rows"].append({"row": 1, "height": THREE_LINES})

# Row 5 is the model row: no cells of its own, so it takes the columns' data
# formats, and every added row copies it.
salaries = sheet("SalaryDetails", 5, 91, rows_frozen=4)
salary_titles = {
    1: "Sr. No.", 2: "PAN", 3: "Name of the employee", 4: "Category (O/S/W/G)",
    5: "Employed from", 6: "Employed up to", 7: "Designation",
    8: "Gross salary less previous employer's income", 9: "Deduction u/s 16 (ii)",
    10: "Professional tax u/s 16 (iii)", 11: "Income chargeable under salaries",
    12: "Income from the previous employer", 13: "House property and other sources",
    14: "Gross total income", 15: "80C, 80CCC, 80CCD(1) gross", 16: "80C, 80CCC, 80CCD(1) deductible",
    21: "80CCD(2) gross", 22: "80CCD(2) deductible", 23: "80CCG gross", 24: "80CCG deductible",
    25: "Other chapter VI-A gross", 26: "Other chapter VI-A deductible",
    47: "Total chapter VI-A deductions", 48: "Total taxable income", 49: "Tax on total income",
    50: "Surcharge", 51: "Education cess", 52: "Relief u/s 89", 53: "Tax payable after relief",
    54: "Tax deducted", 55: "Tax deducted by the previous employer", 56: "Balance tax",
    57: "Higher rate (Yes/No)"}
cell(salaries, 1, 1, "Annexure II: details of salary paid and tax deducted for the year", TITLE)
cell(salaries, 1, 2, "All amounts in rupees", LABEL)
salaries["spans"] += [[1, 1, 7, 1], [1, 2, 7, 1]]  # the title and the note read whole
salaries["rows"].append({"row": 4, "height": FOUR_LINES})
for col in range(1, 92):
    kind = TEXT if col <= 7 or col == 57 else AMOUNT
    salaries["columns"].append({"col": col, "width": 1600, "format": kind})
    cell(salaries, col, 4, salary_titles.get(col, ""), HEADING)

workbook = {"format": "kestrum-grid", "version": 1, "activeSheet": 2, "formats": formats,
            "sheets": [instructions, deductor, challans, deductees, salaries]}
with open(sys.argv[1] if len(sys.argv) > 1 else "FormatQ4.ss7", "w", encoding="utf-8") as out:
    json.dump(workbook, out, indent=1, ensure_ascii=False)
    out.write("\n")
