#pragma once
// Where the bit cells of the bit-flag controls lie and what they show: plain
// functions of the font, the margins and the layout switches, so painting,
// hit-testing, the drop-down's size and the tests all read the same numbers.
#include <QChar>
#include <QPoint>
#include <QRect>

class QFontMetrics;

namespace bitcells {

// The frame around the cells: they start 2 pixels in from the client edge.
inline constexpr int kFrameWidth = 2;

// Side of one square cell: the average width of the 36 digits and capital
// letters in the font (or the font's height when that is larger), plus the
// inner margin on both sides and one pixel of frame on both sides.
int CellSize(const QFontMetrics& metrics, int bitBorder);

// The character of cell `index`: `first` + index; when `first` is a digit the
// digits run on into capital letters ("0" with 12 cells: 0..9, A, B).
QChar CellSymbol(QChar first, int index);

// The layout slot of item `index`: reversed when inverted, 0 for an index
// beyond the item count.
int LayoutSlot(int index, int count, bool inverted);

// Cell of slot j in a grid of `columnCount` cells per row (0: one row).
QRect GridCellRect(int slot, int columnCount, int cellSize, int bitBorder);

// Cell of slot j in a one-column list, and the title beside it that reaches
// to 2 pixels before the client's right edge.
QRect ListCellRect(int slot, int cellSize, int bitBorder);
QRect ListTitleRect(int slot, int cellSize, int bitBorder, int clientWidth);

// Top-left corner of a drop-down of `height` pixels under an anchor whose
// global rectangle is `anchor`: below it, or above it when the drop-down would
// pass `screenBottom` (the last pixel row of the desktop's work area).
QPoint DropDownPosition(const QRect& anchor, int height, int screenBottom);

} // namespace bitcells
