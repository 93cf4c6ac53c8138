/*
 * Holds the pure arithmetic of bit cells: cell size from font metrics, cell symbols, slot order,
 * cell and title rectangles, and drop-down placement. Each rectangle is built from slot edges,
 * moved inside the frame and shrunk by the inner margin.
 */
#include "controls/BitCellGeometry.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>

namespace bitcells {

namespace {

// A rectangle given by its edges, the right and bottom edges exclusive.
QRect FromEdges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

QRect MovedAndShrunk(QRect cell, int bitBorder) {
    return cell.translated(kFrameWidth, kFrameWidth)
        .adjusted(bitBorder, bitBorder, -bitBorder, -bitBorder);
}

} // namespace

int CellSize(const QFontMetrics& metrics, int bitBorder) {
    static const QString kSample = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const int average = metrics.horizontalAdvance(kSample) / int(kSample.size());
    // Example: an average advance of 7, a height of 13 and bitBorder 1 give max(7, 13) + 2 + 2 =
    // 17.
    return std::max(average, metrics.height()) + 2 * bitBorder + 2;
}

QChar CellSymbol(QChar first, int index) {
    int code = first.unicode() + index;
    if (code > '9' && first.unicode() <= '9')
        code += 'A' - '9' - 1;
    return QChar(char16_t(code));
}

int LayoutSlot(int index, int count, bool inverted) {
    if (index < 0 || index >= count)
        return 0;
    return inverted ? count - 1 - index : index;
}

QRect GridCellRect(int slot, int columnCount, int cellSize, int bitBorder) {
    const int row = columnCount >= 1 ? slot / columnCount : 0;
    const int column = columnCount >= 1 ? slot % columnCount : slot;
    // Example: slot 5 with 4 columns, cellSize 17 and bitBorder 1 is row 1, column 1. Its edges
    // 17..34 move to 19 and shrink to (20, 20) with side 15.
    return MovedAndShrunk(
        FromEdges(column * cellSize, row * cellSize, (column + 1) * cellSize, (row + 1) * cellSize),
        bitBorder);
}

QRect ListCellRect(int slot, int cellSize, int bitBorder) {
    return MovedAndShrunk(FromEdges(0, slot * cellSize, cellSize, (slot + 1) * cellSize),
                          bitBorder);
}

QRect ListTitleRect(int slot, int cellSize, int bitBorder, int clientWidth) {
    return FromEdges(cellSize + kFrameWidth, slot * cellSize + kFrameWidth,
                     clientWidth - kFrameWidth, (slot + 1) * cellSize + kFrameWidth)
        .adjusted(bitBorder, bitBorder, -bitBorder, -bitBorder);
}

QPoint DropDownPosition(const QRect& anchor, int height, int screenBottom) {
    const int below = anchor.bottom() + 1;
    // QRect's bottom is inclusive, hence the +1 and -1. With anchor bottom 700, height 100 and
    // screenBottom 767, the last row would be 800, so the drop-down opens above.
    if (below + height - 1 > screenBottom)
        return QPoint(anchor.left(), anchor.top() - height);
    return QPoint(anchor.left(), below);
}

} // namespace bitcells
