"""Writes the cells of a report, dumped by rx58_bench_report, with openpyxl's
write-only mode, formatted as the report formats them: header rows bold and
centred, data cells as text-format cells with their alignment.

Usage: openpyxl_report.py CELLS.tsv OUT.xlsx
Prints "write_s parse_s": the time of the whole writing (reading the dump
included) and of reading the dump alone, so that the difference is what
openpyxl itself takes.
"""

import sys
import time

from openpyxl import Workbook
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Alignment, Font


def rows(path):
    with open(path, encoding="utf-8") as dump:
        for line in dump:
            fields = line.rstrip("\n").split("\t")
            sheet, row, kind = int(fields[0]), int(fields[1]), fields[2]
            values = []
            for field in fields[3:]:
                if not field:
                    values.append(None)
                elif field[0] == "n":
                    values.append(float(field[1:]))
                else:
                    values.append(field[1:].replace("\\n", "\n"))
            yield sheet, row, kind, values


def parse_only(path):
    start = time.monotonic()
    for _ in rows(path):
        pass
    return time.monotonic() - start


def write(path, out):
    start = time.monotonic()
    book = Workbook(write_only=True)
    header_font = Font(bold=True)
    centred = Alignment(horizontal="center", vertical="justify")
    left = Alignment(horizontal="left", vertical="justify")
    sheets = {}
    for sheet, row, kind, values in rows(path):
        ws = sheets.get(sheet)
        if ws is None:
            ws = sheets[sheet] = book.create_sheet(f"sheet{sheet}")
        cells = []
        for value in values:
            cell = WriteOnlyCell(ws, value=value)
            if kind == "h":
                cell.font = header_font
                cell.alignment = centred
            else:
                cell.number_format = "@"
                cell.alignment = left if kind == "p" else centred
            cells.append(cell)
        ws.append(cells)
    book.save(out)
    return time.monotonic() - start


if __name__ == "__main__":
    parse = parse_only(sys.argv[1])
    total = write(sys.argv[1], sys.argv[2])
    print(f"{total:.3f} {parse:.3f}")
