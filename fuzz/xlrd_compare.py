#!/usr/bin/python3
"""Compares the worksheet reader with xlrd on many workbooks, such as a fuzzing corpus.

    /usr/bin/python3 fuzz/xlrd_compare.py <xlsdump> <file or folder>... [--sheet NAME]

For every file the reader accepts and xlrd can open, both must read the same heading row
and the same values in the same cells (numbers by value, dates by their serial number).
Files the reader accepts and xlrd refuses are listed apart: xlrd refuses some damage the
reader has no need to look at (the compound file's directory, records it does not read).
Prints one line per file that does not agree and a summary; exits 1 when values differ.
"""

import argparse
import collections
import datetime
import json
import math
import os
import subprocess
import sys
import traceback

import xlrd

DAY = 86400.0


def serial(kind, text, datemode):
    """The serial day number of a date, date-time or time the reader gave."""
    if kind == "time":
        t = datetime.time.fromisoformat(text)
        return (t.hour * 3600 + t.minute * 60 + t.second) / DAY
    when = datetime.datetime.fromisoformat(text)
    if datemode == 1:
        days = (when.date() - datetime.date(1904, 1, 1)).days
    else:
        days = (when.date() - datetime.date(1899, 12, 30)).days
        if days < 61:  # Excel counts a 29 February 1900 that never was
            days -= 1
    seconds = when.hour * 3600 + when.minute * 60 + when.second
    return days + seconds / DAY


def xlrd_value(sheet, row, column):
    """A cell as text, a float, or None when it is empty."""
    if row >= sheet.nrows or column >= sheet.row_len(row):
        return None
    cell = sheet.cell(row, column)
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK, xlrd.XL_CELL_ERROR):
        return None
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return cell.value if cell.value != "" else None
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return "TRUE" if cell.value else "FALSE"
    return float(cell.value)


def same_number(a, b):
    return a == b or (math.isnan(a) and math.isnan(b))


def same(ours, theirs, datemode):
    """Whether a cell of the reader (JSON) and of xlrd hold the same value."""
    if ours is None or theirs is None:
        return ours is None and theirs is None
    kind, text = ours["t"], ours["v"]
    if isinstance(theirs, str):
        return kind == "text" and text == theirs
    if kind == "text":
        try:
            return same_number(float(text), theirs)
        except ValueError:
            return False
    value = serial(kind, text, datemode)
    if kind == "time":  # a time of day: the day itself is not shown
        theirs = theirs - math.floor(theirs)
    elif kind == "date":  # a date: its format shows no time of day
        theirs = math.floor(theirs)
    return abs(value - theirs) <= 1.0 / DAY


def compare(path, dump, sheet_name):
    """How the reader's dump of `path` and xlrd agree: ("same" | "differ" | "xlrd refuses
    the container" | "xlrd refuses the records", details)."""
    try:
        book = xlrd.open_workbook(path, on_demand=True, logfile=open(os.devnull, "w"))
        names = [n for n in book.sheet_names() if n.lower() == sheet_name.lower()]
        if not names:
            return "differ", ["xlrd finds no sheet %r" % sheet_name]
        sheet = book.sheet_by_name(names[0])
    except Exception as error:  # xlrd refuses in many ways
        where = traceback.extract_tb(error.__traceback__)[-1].filename
        kind = "container" if os.path.basename(where) == "compdoc.py" else "records"
        return "xlrd refuses the " + kind, ["%s: %s" % (type(error).__name__, error)]
    problems = []
    headings = dump["headings"]
    for column, heading in enumerate(headings):
        theirs = xlrd_value(sheet, 0, column)
        if isinstance(theirs, float):
            continue  # a number or date as a heading: the reader gives it as text
        if (theirs or "") != heading:
            problems.append("heading %d: reader %r, xlrd %r" % (column, heading, theirs))
    if sheet.nrows > 0:
        for column in range(len(headings), sheet.row_len(0)):
            if xlrd_value(sheet, 0, column) is not None:
                problems.append("heading row: xlrd has a value in column %d beyond the reader's" % column)
                break
    rows = dump["rows"]
    for row in range(1, max(len(rows) + 1, sheet.nrows)):
        for column in range(len(headings)):
            ours = rows[row - 1][column] if row - 1 < len(rows) else None
            theirs = xlrd_value(sheet, row, column)
            if not same(ours, theirs, book.datemode):
                problems.append("row %d column %d: reader %r, xlrd %r" % (row, column, ours, theirs))
    return ("differ" if problems else "same"), problems


def files(paths):
    for path in paths:
        if os.path.isdir(path):
            for name in sorted(os.listdir(path)):
                if os.path.isfile(os.path.join(path, name)):
                    yield os.path.join(path, name)
        else:
            yield path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("xlsdump")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--sheet", default="sheet1")
    arguments = parser.parse_args()
    refused = 0
    outcomes = collections.Counter()
    for path in files(arguments.paths):
        output = subprocess.run([arguments.xlsdump, path, arguments.sheet], capture_output=True, check=True,
                                timeout=60).stdout
        dump = json.loads(output)
        if not dump["ok"]:
            refused += 1
            continue
        outcome, details = compare(path, dump, arguments.sheet)
        outcomes[outcome] += 1
        if outcome != "same":
            print("%s: %s: %s%s" % (path, outcome, details[0],
                                    " (and %d more)" % (len(details) - 1) if len(details) > 1 else ""))
    print("reader refuses %d; reader accepts %d: %s"
          % (refused, sum(outcomes.values()), ", ".join("%s %d" % item for item in sorted(outcomes.items()))))
    return 1 if outcomes["differ"] else 0


if __name__ == "__main__":
    sys.exit(main())
