"""Reads an .xlsx file with openpyxl and prints what the tests compare, as JSON.

Usage: read_xlsx.py FILE [MAX_ROWS]

For each sheet in order: its name, its dimensions, the width of every column
that has one, and the cells of the first MAX_ROWS rows (all when absent) that
hold a value or a format, each with its value, its kind (n number, s text,
b boolean, f formula), its number format, alignment and font.
"""

import json
import sys

import openpyxl


def cell_json(cell):
    return {
        "v": cell.value,
        "t": cell.data_type,
        "fmt": cell.number_format,
        "h": cell.alignment.horizontal,
        "vert": cell.alignment.vertical,
        "bold": bool(cell.font.b),
        "italic": bool(cell.font.i),
        "u": cell.font.u,
    }


def main():
    path = sys.argv[1]
    max_rows = int(sys.argv[2]) if len(sys.argv) > 2 else None
    book = openpyxl.load_workbook(path)
    sheets = []
    for ws in book.worksheets:
        widths = {}
        for key, dim in ws.column_dimensions.items():
            # openpyxl groups columns min..max under the first letter.
            for col in range(dim.min or 0, (dim.max or 0) + 1):
                if col > 0:
                    widths[str(col)] = dim.width
        max_row, max_column = ws.max_row, ws.max_column  # before iterating adds cells
        cells = {}
        rows = ws.iter_rows(max_row=max_rows) if max_rows else ws.iter_rows()
        for row in rows:
            for cell in row:
                if cell.value is None and not cell.has_style:
                    continue
                cells[f"{cell.row},{cell.column}"] = cell_json(cell)
        sheets.append({
            "name": ws.title,
            "max_row": max_row,
            "max_column": max_column,
            "widths": widths,
            "cells": cells,
        })
    json.dump({"sheets": sheets}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
