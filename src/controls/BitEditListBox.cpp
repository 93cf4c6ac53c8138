/*
 * Implements the one-column bit list: each item gets a cell at the left and its name to the right,
 * both in the same layout slot. The base class paints and toggles the cells. This class adds the
 * names, the highlight of the selected name while focused, and selection by clicking a name.
 */
#include "controls/BitEditListBox.h"

#include "controls/BitCellGeometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>

TBitEditListBox::TBitEditListBox(QWidget* parent) : TCustomBitEdit(parent) {}

QRect TBitEditListBox::GetBitRect(int i) const {
    const int slot = bitcells::LayoutSlot(i, int(GetItems().size()), GetInverted());
    return bitcells::ListCellRect(slot, CellSize(), GetBitBorder());
}

QRect TBitEditListBox::GetTitleRect(int i) const {
    const int slot = bitcells::LayoutSlot(i, int(GetItems().size()), GetInverted());
    return bitcells::ListTitleRect(slot, CellSize(), GetBitBorder(), width());
}

QSize TBitEditListBox::sizeHint() const {
    const int size = CellSize();
    int widest = 0;
    for (const QString& item : GetItems())
        widest = std::max(widest, fontMetrics().horizontalAdvance(item));
    // Uses the same width formula as the combo box's drop-down, so a list there shows each name
    // whole.
    return {widest + size + 8 + 2 * GetBitBorder(),
            int(GetItems().size()) * size + 2 * bitcells::kFrameWidth};
}

void TBitEditListBox::DoPaint(QPainter& painter, const QRect&) {
    const QStringList& items = GetItems();
    for (int i = 0; i < int(items.size()); ++i) {
        const QRect title = GetTitleRect(i);
        // The selected name is highlighted only while the list has the focus.
        const bool highlighted = i == GetSelectedItem() && Focused();
        if (highlighted) {
            painter.fillRect(title, palette().color(QPalette::Highlight));
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = title;
            option.backgroundColor = palette().color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
        painter.setPen(palette().color(highlighted ? QPalette::HighlightedText : QPalette::Text));
        painter.drawText(title.adjusted(2, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, items[i]);
    }
}

void TBitEditListBox::mousePressEvent(QMouseEvent* event) {
    // The base handles a click on a cell by selecting and toggling it. A click on a name only
    // selects, so it never changes a bit.
    TCustomBitEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    for (int i = 0; i < int(GetItems().size()); ++i) {
        if (GetTitleRect(i).contains(point)) {
            SetSelectedItem(i);
            return;
        }
    }
}
