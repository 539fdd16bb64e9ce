#!/usr/bin/env python3
"""Writes the certificate report templates into templates/:

  newRPTForm16_2017, newRPTForm16_2014          Form 16 Part B (the annexure)
  newRPTForm16_2017Full, newRPTForm16_2014Full  Form 16 Part A and Part B
  rptPerks12BA                                  Form 12BA

laid out as the statutory forms of assessment year 2016-17. Run it again after
changing the layout here; the .rpt files are what the component reads, and
scripts/make_certificate_templates_test.py fails while they differ from what
this script writes.

usage: make_certificate_templates.py [folder]   (templates/ when not given)

No text of a statutory form may be lost: every text and every field grows
onto further lines when it does not fit its box, pushing what follows down
(the amount columns hold up to 99 crore on one line). Only the page footer
keeps to one line.
"""
import json
import os
import sys

W = 10466  # printable width of an A4 page with 0.5 inch margins, in twips
ROW = 250
AMT = "amount"

# Each employee's pages are numbered from 1 and counted apart (the groups
# number their pages per employee): "Page 1 of 2" of his own certificate.
PAGE_OF_PAGES = "'Page ' & ToText(PageNumber(), 0) & ' of ' & ToText(TotalPageCount(), 0)"

# Part B's three amount columns (Rs. Rs. Rs.), each wide enough for a bold
# 99,99,99,999.99, and the description before them.
CW = 1560
C1, C2, C3 = W - 3 * CW, W - 2 * CW, W - CW


def capitals(value):
    """A PAN or TAN as the return sends it: it has no lower-case form."""
    return "UpperCase(" + value + ")"


def text(t, x, y, w, h=ROW, size=8, bold=False, align="left", italic=False, visible=None):
    item = {"type": "text", "text": t, "x": x, "y": y, "w": w, "h": h,
            "font": {"size": size, "bold": bold, "italic": italic}, "align": align,
            "canGrow": True}
    if visible:
        item["visibleIf"] = visible
    return item


def as_caption(items):
    """Marks a list's heading line as its caption: it stands over the list's first rows only,
    where the Gross and Deductible headings repeat on every page the list runs on to."""
    for i, item in enumerate(items):
        if item["type"] == "text":
            keys = list(item.items())
            at = [k for k, _ in keys].index("text") + 1
            items[i] = dict(keys[:at] + [("caption", True)] + keys[at:])
    return items


def field(v, x, y, w, h=ROW, size=8, bold=False, align="left", fmt="", visible=None,
          grow=None):
    item = {"type": "field", "value": v, "x": x, "y": y, "w": w, "h": h,
            "font": {"size": size, "bold": bold}, "align": align}
    if fmt:
        item["format"] = fmt
    if grow is None or grow:
        item["canGrow"] = True
    if visible:
        item["visibleIf"] = visible
    return item


def amount(v, x, y, w=CW - 60, bold=False, visible=None):
    return field(v, x, y, w, align="right", fmt=AMT, bold=bold, visible=visible)


def box(x, y, w, h, fill=None):
    item = {"type": "box", "x": x, "y": y, "w": w, "h": h, "width": 8}
    if fill:
        item["fill"] = fill
    return item


def line(x, y, w, h=0, width=8):
    return {"type": "line", "x": x, "y": y, "w": w, "h": h, "width": width}


def sub(name, x, y, w=W, h=None):
    item = {"type": "subreport", "name": name, "x": x, "y": y, "w": w}
    if h is not None:
        item["h"] = h
    return item


def section(items, height, kind="detail", new_page_after=False, group=None, blocks=(),
            headings=None):
    """A section of the report. blocks are the (top, bottom) spans the layout keeps whole on
    one page (a numbered heading and its lines); headings is the (top, bottom, rowsEnd) of a
    table's column headings, repeated on every page its rows run on to (rowsEnd None: the
    section's end). A section with a table names it and its blocks before its items."""
    s = {"kind": kind, "height": height}
    spans = [{"top": top, "bottom": bottom} for top, bottom in blocks]
    if headings:
        top, bottom, rows_end = headings
        s["columnHeadings"] = {"top": top, "bottom": bottom}
        if rows_end is not None:
            s["columnHeadings"]["rowsEnd"] = rows_end
        s["blocks"] = spans
    s["items"] = items
    if spans and not headings:
        s["blocks"] = spans
    if new_page_after:
        s["newPageAfter"] = True
    if group is not None:
        s["group"] = group
    return s


def cells(y, h, xs, fill=None):
    """Boxes side by side from the x positions xs (the last is the right edge)."""
    return [box(xs[i], y, xs[i + 1] - xs[i], h, fill) for i in range(len(xs) - 1)]


# ---------------------------------------------------------------- Form 16

F = "form16"


def f(col):
    return "{%s.%s}" % (F, col)


def form16_title(y, part):
    items = [
        text("FORM NO. 16", 0, y, W, 300, 13, True, "center"),
        text("[See rule 31(1)(a)]", 0, y + 300, W, 230, 8, align="center"),
        text(part, 0, y + 560, W, 260, 10, True, "center"),
        text("Certificate under section 203 of the Income-tax Act, 1961 for tax deducted at "
             "source on salary", 0, y + 830, W, 250, 8.5, True, "center"),
    ]
    return items, y + 1150


def particulars(y):
    """The employer and employee block both parts begin with."""
    half = W // 2
    items = []
    items += cells(y, 260, [0, half, W], "#eeeeee")
    items.append(text("Name and address of the Employer", 80, y, half - 160, 260, 8, True, "center"))
    items.append(text("Name and address of the Employee", half + 80, y, half - 160, 260, 8, True,
                      "center"))
    y += 260
    items += cells(y, 1060, [0, half, W])
    items.append(field(f("Deductername"), 100, y + 40, half - 200, ROW, 8.5, True))
    items.append(field("Trim(Trim(Trim(" + f("erFlat") + " & ' ' & " + f("erPRemise") + ") & ' ' & " +
                       f("erRoad") + ") & ' ' & " + f("erArea") + ")", 100, y + 290, half - 200))
    items.append(field("Trim(" + f("erTown") + " & ' ' & " + f("erState") + " & ' ' & " +
                       f("ERPinCode") + ")", 100, y + 540, half - 200))
    items.append(field(f("ercountry"), 100, y + 790, half - 200))
    items.append(field(f("DeducteeName"), half + 100, y + 40, half - 200, ROW, 8.5, True))
    items.append(field(f("EEDesignation"), half + 100, y + 290, half - 200))
    y += 1060
    q = W // 4
    xs = [0, q, 2 * q, 3 * q, W]
    heads = ["PAN of the Deductor", "TAN of the Deductor", "PAN of the Employee",
             "Employee Reference No. provided by the Employer (If available)"]
    items += cells(y, 600, xs, "#eeeeee")
    for i, h in enumerate(heads):
        size = 7 if len(h) > 30 else 7.5
        items.append(text(h, xs[i] + 40, y + 20, q - 80, 560, size, True, "center"))
    y += 600
    items += cells(y, 300, xs)
    for i, col in enumerate(["erpan", "TDNO", "EEPAn", "RefNo"]):
        value = f(col) if col == "RefNo" else capitals(f(col))
        items.append(field(value, xs[i] + 40, y + 25, q - 80, ROW, 8.5, align="center"))
    y += 300
    xs2 = [0, half, half + 1700, W]
    items += cells(y, 260, xs2, "#eeeeee")
    items.append(text("CIT (TDS)", 40, y, half - 80, 260, 8, True, "center"))
    items.append(text("Assessment Year", half + 40, y, 1620, 260, 8, True, "center"))
    items.append(text("Period with the Employer", half + 1740, y, W - half - 1780, 260, 8, True,
                      "center"))
    y += 260
    items += cells(y, 760, xs2)
    items.append(text("Address :", 80, y + 30, 900, ROW, 7.5, True))
    items.append(field("{@CITADD}", 980, y + 30, half - 1060))
    items.append(text("City :", 80, y + 270, 900, ROW, 7.5, True))
    items.append(field("{@CITCITY}", 980, y + 270, half - 1060))
    items.append(text("Pin code :", 80, y + 500, 900, ROW, 7.5, True))
    items.append(field("{@CITPINCODE}", 980, y + 500, half - 1060))
    items.append(field(f("AssessmentYear"), half + 40, y + 250, 1620, ROW, 9, True, "center"))
    pw = (W - half - 1700) // 2
    px = half + 1700
    items += cells(y, 300, [px, px + pw, W], "#f6f6f6")
    items.append(text("From", px + 40, y + 25, pw - 80, ROW, 7.5, True, "center"))
    items.append(text("To", px + pw + 40, y + 25, pw - 80, ROW, 7.5, True, "center"))
    items.append(field(f("FromthePeriod"), px + 40, y + 400, pw - 80, ROW, 8.5, align="center"))
    items.append(field(f("ToThePeriod"), px + pw + 40, y + 400, pw - 80, ROW, 8.5, align="center"))
    return items, y + 760


def quarter_summary(y):
    items = [text("Summary of tax deducted at source in respect of the employee", 0, y, W, 260,
                  8.5, True)]
    y += 300
    xs = [0, 1500, 5000, 7733, W]
    items += cells(y, 660, xs, "#eeeeee")
    items.append(text("Quarter", 40, y + 200, 1420, ROW, 8, True, "center"))
    heads = ["Receipt Numbers of original quarterly statements of TDS under sub-section (3) "
             "of section 200",
             "Amount of tax deducted in respect of the employee (Rs.)",
             "Amount of tax deposited/remitted in respect of the employee (Rs.)"]
    for i, head in enumerate(heads):
        items.append(text(head, xs[i + 1] + 40, y + 20, xs[i + 2] - xs[i + 1] - 80, 620, 7, True,
                          "center"))
    y += 660
    for q in range(1, 5):
        items += cells(y, 270, xs)
        items.append(text("Q%d" % q, 40, y + 10, 1420, ROW, 8, align="center"))
        items.append(field("{@Q%d}" % q, xs[1] + 80, y + 10, xs[2] - xs[1] - 160, ROW, 8,
                           align="center"))
        items.append(amount(f("Q%dDed" % q), xs[2] + 40, y + 10, xs[3] - xs[2] - 120))
        items.append(amount(f("Q%dDep" % q), xs[3] + 40, y + 10, W - xs[3] - 120))
        y += 270
    items += cells(y, 270, xs, "#f6f6f6")
    items.append(text("Total (Rs.)", 40, y + 10, 1420, ROW, 8, True, "center"))
    items.append(amount(f("QTotDed"), xs[2] + 40, y + 10, xs[3] - xs[2] - 120, True))
    items.append(amount(f("QTotDep"), xs[3] + 40, y + 10, W - xs[3] - 120, True))
    return items, y + 270


CHALLAN_X = [0, 800, 3100, 5000, 7000, 8700, W]


def part_a_challans(y):
    top = y
    items = [
        text("I. DETAILS OF TAX DEDUCTED AND DEPOSITED IN THE CENTRAL GOVERNMENT ACCOUNT THROUGH "
             "BOOK ADJUSTMENT", 0, y, W, 250, 7.5, True),
        text("(The deductor to provide payment wise details of tax deducted and deposited with "
             "respect to the deductee)  Not applicable: deposited through challans.",
             0, y + 250, W, 240, 7, italic=True),
        text("II. DETAILS OF TAX DEDUCTED AND DEPOSITED IN THE CENTRAL GOVERNMENT ACCOUNT THROUGH "
             "CHALLAN", 0, y + 560, W, 250, 7.5, True),
        text("(The deductor to provide payment wise details of tax deducted and deposited with "
             "respect to the deductee)", 0, y + 810, W, 240, 7, italic=True),
    ]
    y += 1100
    items.append(sub("Challans", 0, y))
    # The total stands under the last challan (below the list's designed
    # height, 240); the row after a list stays on the page of its last row.
    y += 240
    total = cells(y, 270, [0, CHALLAN_X[1], CHALLAN_X[2], W], "#f6f6f6")
    total.append(text("Total", 40, y + 10, CHALLAN_X[1] - 80, ROW, 7.5, True, "center"))
    total.append(amount(f("Amount"), CHALLAN_X[1] + 40, y + 10,
                        CHALLAN_X[2] - CHALLAN_X[1] - 120, True))
    # Each of the two notes is a block: I with its line, II with its list and total.
    return items + total, y + 270, [(top, top + 560), (top + 560, y + 270)]


def challan_headings():
    xs = CHALLAN_X
    items = cells(0, 260, [0, xs[2], W], "#eeeeee")
    items.append(text("Challan Identification Number (CIN)", xs[2] + 40, 0, W - xs[2] - 80, 260,
                      7.5, True, "center"))
    items += cells(260, 480, xs, "#eeeeee")
    heads = ["Cheque No.", "Tax Deposited in respect of the deductee (Rs.)",
             "BSR Code of the Bank Branch", "Date on which tax deposited (dd/mm/yyyy)",
             "Challan Serial Number", "Income tax + Surcharge + Cess"]
    for i, head in enumerate(heads):
        items.append(text(head, xs[i] + 30, 270, xs[i + 1] - xs[i] - 60, 460, 7, True, "center"))
    return {"height": 740, "items": items}


def challan_rows():
    xs = CHALLAN_X
    items = cells(0, 240, xs)
    items += [
        field("{ChequeNo}", xs[0] + 40, 0, xs[1] - xs[0] - 80, 230, 7.5, align="center"),
        field("{AmountPaid}", xs[1] + 40, 0, xs[2] - xs[1] - 120, 230, 8, align="right", fmt=AMT),
        field("{BankDesc}", xs[2] + 40, 0, xs[3] - xs[2] - 80, 230, 8, align="center"),
        field("{DateOfPayment}", xs[3] + 40, 0, xs[4] - xs[3] - 80, 230, 8, align="center"),
        field("{ChallanNo}", xs[4] + 40, 0, xs[5] - xs[4] - 80, 230, 8, align="center"),
        field("Amount({IncomeTax}, 0) & ' + ' & Amount({Surcharge}, 0) & ' + ' & "
              "Amount({Ecess}, 0)", xs[5] + 30, 0, xs[6] - xs[5] - 60, 230, 6.5, align="center"),
    ]
    return items


def verification(y, part_a):
    items = [box(0, y, W, 1800), text("Verification", 0, y + 40, W, 260, 9, True, "center")]
    y += 340
    first = ("'I, ' & " + f("son") + " & ', son / daughter of ' & " + f("Father") +
             " & ', working in the capacity of ' & " + f("Desi") + " & ' (designation) '")
    if part_a:
        paragraph = (first + " & 'do hereby certify that a sum of Rs. ' & Amount(" + f("Amount") +
                     ", 2) & ' [Rs. ' & " + f("Inwords") + " & ' (in words)] has been deducted "
                     "and deposited to the credit of the Central Government. I further certify "
                     "that the information given above is true, complete and correct and is based "
                     "on the books of account, documents, TDS statements, TDS deposited and other "
                     "available records.'")
        items.append(field(paragraph, 120, y, W - 240, ROW, 8))
    else:
        paragraph = (first + " & 'do hereby certify that the information given above is true, "
                     "complete and correct and is based on the books of account, documents, TDS "
                     "statements, and other available records.'")
        items.append(field(paragraph, 120, y, W - 240, ROW, 8))
    # The paragraph grows by the lines it needs and takes what follows along.
    y += ROW + 150
    half = W // 2
    items.append(text("Place :", 120, y, 1400, ROW, 8, True))
    items.append(field(f("Place"), 1550, y, half - 1700))
    items.append(text("Date :", 120, y + 300, 1400, ROW, 8, True))
    items.append(field(f("Date"), 1550, y + 300, half - 1700))
    items.append(text("Designation :", 120, y + 600, 1400, ROW, 8, True))
    items.append(field(f("Designation"), 1550, y + 600, half - 1700))
    items.append(line(half + 400, y + 250, W - half - 520))
    items.append(text("(Signature of person responsible for deduction of tax)", half + 400,
                      y + 280, W - half - 520, ROW, 7.5, align="center"))
    items.append(text("Full Name :", half + 400, y + 600, 1400, ROW, 8, True))
    items.append(field(f("Signatory"), half + 1800, y + 600, W - half - 1920))
    return items


# The space the amounts leave at a frame's right side, and the item numbers at
# its left.
PAD = 60


def part_b_line(y, number, label, value=None, col=3, bold=False, indent=0, visible=None):
    items = []
    if number:
        # An item's number stands clear of the frame round items 10 to 19.
        items.append(text(number, indent + PAD, y, 420 - PAD, ROW, 8, bold))
    items.append(text(label, indent + 420, y, C1 - indent - 480, ROW, 8, bold,
                      visible=visible))
    if value is not None:
        x = {1: C1, 2: C2, 3: C3}[col]
        items.append(amount(value, x, y, CW - 60, bold, visible))
    return items


def part_b_computation():
    """Part B's computation from its heading to item 19: one section, so that the
    layout keeps its numbered items whole and repeats the Rs. columns' heading on
    every page the computation runs on to."""
    a, b, c = f("f1a"), f("f1b"), f("f1c")
    gross = "(%s + %s + %s)" % (a, b, c)
    balance = "(%s - %s)" % (gross, f("f2"))
    deductions = "(%s + %s + %s)" % (f("f4a"), f("f4b"), f("f4c"))
    salaries = "(%s - %s)" % (balance, deductions)
    blocks = []
    items = [text("Details of Salary Paid and any other income and tax deducted", 0, 0, W, 260,
                  9.5, True, "center")]
    y = 350
    columns = (y, y + 280, None)
    items.append(box(0, y, W, 280, "#eeeeee"))
    for x in (C1, C2, C3):
        items.append(text("Rs.", x, y + 15, CW, ROW, 8, True, "center"))
    y += 300
    blocks.append((0, y))
    top = y
    items += part_b_line(y, "1.", "Gross Salary", bold=True)
    y += ROW
    items += part_b_line(y, "", "(a) Salary as per provisions contained in sec. 17(1)", a, 1,
                         indent=200)
    y += ROW
    items += part_b_line(y, "", "(b) Value of perquisites u/s 17(2) (as per Form No. 12BA)", b, 1,
                         indent=200)
    y += ROW
    items += part_b_line(y, "", "(c) Profits in lieu of salary u/s 17(3) (as per Form No. 12BA)",
                         c, 1, indent=200)
    y += ROW
    items += part_b_line(y, "", "(d) Total", gross, 2, True, indent=200)
    y += ROW + 60
    blocks.append((top, y))
    top = y
    items += part_b_line(y, "2.", "Less: Allowance to the extent exempt u/s 10", bold=True)
    y += ROW
    # The exempt allowances' total stands under the schedule's last row.
    items.append(sub("Exempt", 0, y, h=0))
    items += part_b_line(y, "", "Total of allowances exempt u/s 10", f("f2"), 2, indent=200)
    y += ROW + 60
    blocks.append((top, y))
    items += part_b_line(y, "3.", "Balance (1 - 2)", balance, 3, True)
    y += ROW + 60
    top = y
    items += part_b_line(y, "4.", "Deductions :", bold=True)
    y += ROW
    items += part_b_line(y, "", "(a) Standard deduction", f("f4a"), 1, indent=200)
    y += ROW
    items += part_b_line(y, "", "(b) Entertainment allowance", f("f4b"), 1, indent=200)
    y += ROW
    items += part_b_line(y, "", "(c) Tax on employment", f("f4c"), 1, indent=200)
    y += ROW + 60
    items += part_b_line(y, "5.", "Aggregate of 4 (a) to (c)", deductions, 2)
    y += ROW + 60
    blocks.append((top, y))
    items += part_b_line(y, "6.", "Income chargeable under the head 'Salaries' (3 - 5)", salaries,
                         3, True)
    y += ROW + 60
    top = y
    items += part_b_line(y, "7.", "Add: Any other income reported by the employee", f("f7"), 2)
    y += ROW
    items += part_b_line(y, "", "of which: income (or admissible loss) from house property",
                         f("HousingLoanInterest"), 1, indent=200)
    y += ROW
    items += part_b_line(y, "", "income from a previous employer (included in 1 (a))",
                         f("fPreviousEmpIncome"), 1, indent=200)
    y += ROW + 60
    blocks.append((top, y))
    items += part_b_line(y, "8.", "Gross total income (6 + 7)", f("f8"), 3, True)
    y += ROW + 60
    top = y
    items += part_b_line(y, "9.", "Deductions under Chapter VI-A", bold=True)
    y += ROW
    items += part_b_line(y, "", "(A) sections 80C, 80CCC and 80CCD", bold=True, indent=200)
    y += ROW
    items.append(sub("VIA80C", 0, y, h=0))
    y += 60
    items.append(sub("VIAOther", 0, y, h=0))
    tax, height, item18 = part_b_tax(y)
    blocks.append((top, y + 10))
    blocks.append(item18)
    return section(items + tax, height, blocks=blocks, headings=columns)


def exempt_rows():
    return [field("{Id}", 620, 0, 400, ROW, 8), field("{Head}", 1020, 0, C1 - 1100, ROW, 8),
            field("{Amount}", C1, 0, CW - 60, ROW, 8, align="right", fmt=AMT)]


def via_80c_headings():
    items = as_caption(part_b_line(0, "", "(a) section 80C", indent=400))
    items.append(text("Gross", C1, 0, CW, ROW, 7.5, True, "center"))
    items.append(text("Deductible", C3, 0, CW, ROW, 7.5, True, "center"))
    return {"height": ROW, "items": items}


def via_other_headings():
    items = as_caption(part_b_line(0, "", "(B) other sections (e.g. 80E, 80G, 80TTA) "
                                   "under Chapter VI-A", bold=True, indent=200))
    items.append(text("Gross", C1, 0, CW, ROW, 7.5, True, "center"))
    items.append(text("Qualifying", C2, 0, CW, ROW, 7.5, True, "center"))
    items.append(text("Deductible", C3, 0, CW, ROW, 7.5, True, "center"))
    return {"height": ROW, "items": items}


def via_80c_rows():
    return [field("{Id}", 620, 0, 700, ROW, 8), field("{Head}", 1320, 0, C1 - 1400, ROW, 8),
            field("{GAmount}", C1, 0, CW - 60, ROW, 8, align="right", fmt=AMT),
            field("{DAmount}", C3, 0, CW - 60, ROW, 8, align="right", fmt=AMT)]


def via_other_rows():
    return [field("{Id}", 820, 0, 400, ROW, 8), field("{Head}", 1220, 0, C1 - 1300, ROW, 8),
            field("{GAmount}", C1, 0, CW - 60, ROW, 8, align="right", fmt=AMT),
            field("{QAmount}", C2, 0, CW - 60, ROW, 8, align="right", fmt=AMT),
            field("{DAmount}", C3, 0, CW - 60, ROW, 8, align="right", fmt=AMT)]


def part_b_tax(top):
    """Items 10 to 19 in their frame below the schedules that end at top; with the section's
    height and item 18's span (a block)."""
    # Item 13 holds the rebate under section 87A and any other rebate of the
    # projection, so that 12 - 13 is the projection's tax after rebate.
    rebate = "(%s + %s)" % (f("Rebate87A"), f("FinalRebate"))
    after_rebate = "(%s - %s)" % (f("f12"), rebate)
    cess = "(%s - %s)" % (f("f15"), after_rebate)
    payable = "(%s - %s)" % (f("f15"), f("f13III"))
    deducted = "(%s + %s)" % (f("f16"), f("fTDSOthers"))
    y = top + 60
    items = []
    lines = [
        ("10.", "Aggregate of deductible amount under Chapter VI-A", f("f10"), 3, True),
        ("11.", "Total Income (8 - 10)", f("f11"), 3, True),
        ("12.", "Tax on total income", f("f12"), 3, False),
        ("13.", "Rebate under section 87A", rebate, 3, False),
        ("14.", "Surcharge and education cess",
         cess, 3, False),
        ("15.", "Tax payable (12 - 13 + 14)", f("f15"), 3, True),
        ("16.", "Less: Relief under section 89 (attach details)", f("f13III"), 3, False),
        ("17.", "Tax payable (15 - 16)", payable, 3, True),
        ("18.", "Less: Tax deducted at source", None, 3, False),
        ("", "(a) by this employer", f("f16"), 2, False),
        ("", "(b) by previous employer(s), as reported by the employee", f("fTDSOthers"), 2,
         False),
        ("", "Total tax deducted", deducted, 3, True),
        ("19.", "Tax payable / (refundable) (17 - 18)", "(%s - %s)" % (payable, deducted), 3,
         True),
    ]
    item18 = None
    for number, label, value, col, bold in lines:
        if number == "18.":
            item18 = y
        elif number == "19.":
            item18 = (item18, y)
        indent = 200 if not number else 0
        items += part_b_line(y, number, label, value, col, bold, indent)
        y += ROW + 40
    items += part_b_line(y, "", "Tax on perquisites paid by the employer u/s 192(1A)", f("TaxOnPerqs"), 2,
                         indent=200, visible=f("TaxOnPerqs") + " <> 0")
    y += ROW + 40
    # The frame begins just below the schedules' place, so that they are not
    # kept whole with it.
    return [box(0, top + 10, W, y - top - 10)] + items, y + 200, item18


def form16_template(full):
    sections = []
    subreports = [
        {"name": "Exempt", "data": {"source": "Form16F2"}, "link": {"reportid": "ReportId"},
         "rowHeight": ROW, "items": exempt_rows()},
        {"name": "VIA80C", "data": {"source": "qryForm16ChapterVIA80C"},
         "link": {"reportid": "ReportId"}, "header": via_80c_headings(), "rowHeight": ROW,
         "items": via_80c_rows()},
        {"name": "VIAOther", "data": {"source": "qryForm16ChapterVIAOther"},
         "link": {"reportid": "ReportId"}, "header": via_other_headings(), "rowHeight": ROW,
         "items": via_other_rows()},
    ]
    if full:
        subreports.insert(0, {"name": "Challans", "data": {"source": "Form16Details"},
                              "link": {"ReportId": "ReportId"}, "header": challan_headings(),
                              "rowHeight": 240, "items": challan_rows()})
        head, y = form16_title(0, "PART A")
        title = (0, y)
        items, y = particulars(y)
        head += items
        summary = y + 200
        items, y = quarter_summary(summary)
        head += items
        sections.append(section(head, y + 200, blocks=[title, (summary, y + 200)]))
        items, y, blocks = part_a_challans(0)
        sections.append(section(items, y, blocks=blocks))
        sections.append(section(verification(180, part_a=True), 2230, new_page_after=True))
    head, y = form16_title(0, "PART B (Annexure)" if not full else "PART B")
    if full:
        head = head[:2] + [text("PART B (Annexure)", 0, 560, W, 260, 10, True, "center")] + head[3:]
    title = (0, y)
    items, y = particulars(y)
    head += items
    sections.append(section(head, y + 200, blocks=[title]))
    sections.append(part_b_computation())
    sections.append(section(verification(0, part_a=False), 2050))
    return {
        "page": {"width": 11906, "height": 16838,
                 "margins": {"top": 620, "left": 720, "bottom": 620, "right": 720}},
        "data": {"source": F, "sort": ["ReportId"]},
        "formulas": {"f_Did": "0", "Q1": "''", "Q2": "''", "Q3": "''", "Q4": "''",
                     "CITADD": "''", "CITCITY": "''", "CITPINCODE": "''", "EMPNAME": "''",
                     "DEDUCTERNAME": "''", "Address": "''", "Title": "''", "NoOfEmployees": "0"},
        "selection": "{@f_Did} = 0 or {form16.ReportId} = {@f_Did}",
        "groups": [{"by": "{form16.ReportId}", "newPagePerGroup": True,
                    "pageNumbersPerGroup": True}],
        "subreports": subreports,
        "sections": sections + [section([
            line(0, 20, W, 0, 6),
            field("'Form 16 of employee ' & {form16.empid} & ', assessment year ' & "
                  "{form16.AssessmentYear}", 0, 60,
                  W - 1500, 220, 7, grow=False),
            field(PAGE_OF_PAGES, W - 1500, 60, 1500, 220, 7, align="right", grow=False),
        ], 320, kind="pageFooter")],
    }


# ---------------------------------------------------------------- Form 12BA

P = "qryPerks12BA"


def p(col):
    return "{%s.%s}" % (P, col)


ITEMS_12BA = [
    "Accommodation",
    "Cars / Other automotive",
    "Sweeper, gardener, watchman or personal attendant",
    "Gas, electricity, water",
    "Interest free or concessional loans",
    "Holiday expenses",
    "Free or concessional travel",
    "Free meals",
    "Free education",
    "Gifts, vouchers, etc.",
    "Credit card expenses",
    "Club expenses",
    "Use of movable assets by employees",
    "Transfer of assets to employees",
    "Stock options (non-qualified options)",
    "Other benefits or amenities",
    "Any other benefit / amenity / service / privilege",
]


def form12ba_template():
    y = 0
    items = [
        text("FORM NO. 12BA", 0, y, W, 300, 13, True, "center"),
        text("[See rule 26A(2)(b)]", 0, y + 300, W, 230, 8, align="center"),
        text("Statement showing particulars of perquisites, other fringe benefits or amenities",
             0, y + 560, W, 250, 8.5, True, "center"),
        text("and profits in lieu of salary with value thereof", 0, y + 810, W, 250, 8.5, True,
             "center"),
    ]
    y += 1200
    label_w = 5600
    rows = [
        ("1.", "Name and address of employer", p("Nameofemployer")),
        ("", "", p("AddressEmployer")),
        ("2.", "TAN", capitals(p("TAN"))),
        ("3.", "TDS Assessment Range of the employer", p("TDSCircle")),
        ("4.", "Name, designation and PAN of employee",
         "Trim(" + p("nameofemployee") + ")"),
        ("", "", "Trim(" + p("DesignationEmployee") + " & '   PAN: ' & " + capitals(p("PANofEmp"))
         + ")"),
        ("5.", "Is the employee a director or a person with substantial",
         "IIf(" + p("ISEMPDIRECTOR") + ", 'Yes', 'No')"),
        ("", "interest in the company (where the employer is a company)", None),
        ("6.", "Income under the head \"Salaries\" of the employee", None),
        ("", "(other than from perquisites)", None),
        ("7.", "Financial year", p("FinancialYear")),
        ("8.", "Valuation of Perquisites", None),
    ]
    top = y
    for number, label, value in rows:
        if number == "8.":
            valuation = y
        items.append(text(number, 80, y, 400, ROW, 8, True))
        if label:
            items.append(text(label, 480, y, label_w - 560, ROW, 8))
        if value:
            items.append(field(value, label_w, y, W - label_w - 100, ROW, 8.5, number != ""))
        if number == "6.":
            items.append(field(p("SalaryIncome"), label_w, y, 2200, ROW, 8.5, True,
                               align="right", fmt=AMT))
            items.append(text("Rs.", label_w + 2300, y, 500, ROW, 8))
        y += ROW + 20
    items.append(box(0, top - 60, W, y - top + 60))
    blocks = [(0, top - 60)]
    y += 80
    table = y
    xs = [0, 650, 4700, 6550, 8450, W]
    items += cells(y, 700, xs, "#eeeeee")
    heads = ["S.No.", "Nature of perquisites (see rule 3)", "Value of perquisite as per rules "
             "(Rs.)", "Amount, if any, recovered from the employee (Rs.)",
             "Amount of perquisite chargeable to tax Col.(3) - Col.(4) (Rs.)"]
    for i, head in enumerate(heads):
        items.append(text(head, xs[i] + 30, y + 20, xs[i + 1] - xs[i] - 60, 660, 7, True,
                          "center"))
    y += 700
    items += cells(y, 240, xs, "#f6f6f6")
    for i in range(5):
        items.append(text("(%d)" % (i + 1), xs[i], y, xs[i + 1] - xs[i], 240, 7, align="center"))
    y += 240
    # The particulars go on with the table's headings; item 8, which heads the table, with
    # its headings and first perquisite; the last perquisite with the totals.
    blocks.append((top - 60, y))
    headings = y
    blocks.append((valuation, headings + 245))
    for n, label in enumerate(ITEMS_12BA, start=1):
        items += cells(y, 245, xs)
        items.append(text("%d." % n, xs[0], y, xs[1] - xs[0], 245, 8, align="center"))
        items.append(text(label, xs[1] + 60, y, xs[2] - xs[1] - 100, 245, 7))
        for i, part in enumerate(["ValueOfPerq", "AmountPaidbuEmp", "AmountTaxa"]):
            items.append(field(p("%d%s" % (n, part)), xs[2 + i] + 40, y,
                               xs[3 + i] - xs[2 + i] - 120, 245, 8, align="right", fmt=AMT))
        y += 245
    last_row = y - 245
    totals = [("18.", "Total value of perquisites",
               ["18TotalValueOfperq", "18TotalAmountPaidbEmp", "18TotalAmountTaxa"]),
              ("19.", "Total profits in lieu of salary u/s 17(3)",
               ["19TotalValuesofProfitinLieave", "19TotalValueProfitinleavePaid",
                "19TotalProfitinLeaveTax"])]
    for number, label, cols in totals:
        items += cells(y, 270, xs, "#f6f6f6")
        items.append(text(number, xs[0], y + 10, xs[1] - xs[0], ROW, 8, True, "center"))
        items.append(text(label, xs[1] + 60, y + 10, xs[2] - xs[1] - 100, ROW, 8, True))
        for i, col in enumerate(cols):
            items.append(field(p(col), xs[2 + i] + 40, y + 10, xs[3 + i] - xs[2 + i] - 120, ROW,
                               8, True, align="right", fmt=AMT))
        y += 270
    y += 120
    blocks.append((last_row, y))
    columns = (table, headings, y)
    top = y
    items.append(text("9.", 80, y, 400, ROW, 8, True))
    items.append(text("Details of tax,", 480, y, 3000, ROW, 8, True))
    y += ROW + 40
    tax_rows = [
        ("(a)", "Tax deducted from salary of the employee under section 192(1)",
         p("TaxDeduFromSal")),
        ("(b)", "Tax paid by employer on behalf of the employee under section 192(1A)", None),
        ("(c)", "Total tax paid", p("TotalTaxPaid")),
        ("(d)", "Date of payment into Government treasury", None),
    ]
    for letter, label, value in tax_rows:
        items.append(text(letter, 480, y, 400, ROW, 8))
        items.append(text(label, 880, y, 6500, ROW, 8))
        if value:
            items.append(field(value, 7400, y, 2200, ROW, 8.5, align="right", fmt=AMT))
        y += ROW + 10
    y += 120
    blocks.append((top, y))
    decl_top = y
    items.append(text("DECLARATION BY EMPLOYER", 0, y + 40, W, 260, 9, True, "center"))
    y += 360
    items.append(field("'I, ' & Trim(" + p("declartionname") + ") & ', son / daughter of ' & " +
                       p("DeclartionFatherName") + " & ', working as ' & " +
                       p("declartiondesignation") + " & ' (designation) do hereby declare on "
                       "behalf of ' & " + p("Nameofemployer") + " & ' (name of the employer) that "
                       "the information given above is based on the books of account, documents "
                       "and other relevant records or information available with us and the "
                       "details of value of each such perquisite are in accordance with section 17 "
                       "and rules framed thereunder and that such information is true and "
                       "correct.'", 120, y, W - 240, ROW, 8))
    y += ROW + 150
    half = W // 2
    items.append(line(half + 400, y + 250, W - half - 520))
    items.append(text("Signature of the person responsible for deduction of tax", half + 400,
                      y + 280, W - half - 520, ROW, 7.5, align="center"))
    items.append(text("Place :", 120, y, 1400, ROW, 8, True))
    items.append(field(p("Place"), 1550, y, half - 1700))
    items.append(text("Date :", 120, y + 300, 1400, ROW, 8, True))
    items.append(field(p("DateOfIssue"), 1550, y + 300, half - 1700))
    items.append(text("Full Name :", half + 400, y + 600, 1400, ROW, 8, True))
    items.append(field("Trim(" + p("declartionname") + ")", half + 1800, y + 600,
                       W - half - 1920))
    items.append(text("Designation :", half + 400, y + 900, 1400, ROW, 8, True))
    items.append(field(p("declartiondesignation"), half + 1800, y + 900, W - half - 1920))
    y += 1250
    items.append(box(0, decl_top, W, y - decl_top))
    return {
        "page": {"width": 11906, "height": 16838,
                 "margins": {"top": 620, "left": 720, "bottom": 620, "right": 720}},
        "data": {"source": P, "sort": ["empid"]},
        "formulas": {"f_Did": "''", "EMPNAME": "''", "DEDUCTERNAME": "''", "Address": "''",
                     "Title": "''", "NoOfEmployees": "0"},
        "selection": "{@f_Did} = '' or {%s.empid} = {@f_Did}" % P,
        "groups": [{"by": "{%s.empid}" % P, "newPagePerGroup": True,
                    "pageNumbersPerGroup": True}],
        "sections": [
            section(items, y, blocks=blocks, headings=columns),
            section([line(0, 20, W, 0, 6),
                     field("'Form 12BA of employee ' & " + p("empid") + " & ', financial year ' & " +
                           p("FinancialYear"),
                           0, 60, W - 1500, 220, 7, grow=False),
                     field(PAGE_OF_PAGES, W - 1500, 60, 1500, 220, 7, align="right",
                           grow=False)], 320, kind="pageFooter"),
        ],
    }


TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "templates")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else TEMPLATES
    outputs = {
        "newRPTForm16_2017": form16_template(False),
        "newRPTForm16_2017Full": form16_template(True),
        "newRPTForm16_2014": form16_template(False),
        "newRPTForm16_2014Full": form16_template(True),
        "rptPerks12BA": form12ba_template(),
    }
    for name, tpl in outputs.items():
        with open(os.path.join(root, name + ".rpt"), "w") as out:
            json.dump(tpl, out, indent=1)
            out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
