/*
 * Implements the shared base of the bit editors: a 32-bit value, a list of item names, and the
 * painting, mouse and keyboard handling common to both layouts. Subclasses place cells through
 * GetBitRect, add drawing through DoPaint and add keys through DoKeyDown. paintEvent fills, frames
 * and clips the client, then paints the cells and calls DoPaint. Value changes emit OnChange, and
 * focus changes emit OnSetFocus and OnKillFocus.
 */
#include "controls/CustomBitEdit.h"

#include "controls/BitCellGeometry.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace {

constexpr int kValueBits = 32;

// What an exclusive-or with `mask` makes of `color`: how a set bit's cell is
// inverted.
QColor XorColor(const QColor& color, const QColor& mask) {
    // The mask's alpha byte is cleared, so the colour keeps its alpha and only red, green and blue
    // flip.
    return QColor::fromRgb(color.rgb() ^ (mask.rgb() & 0x00FFFFFFu));
}

} // namespace

TCustomBitEdit::TCustomBitEdit(QWidget* parent) : QWidget(parent), FItems(DefaultItems()) {
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole client first, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QStringList TCustomBitEdit::DefaultItems() {
    QStringList items;
    for (int i = 0; i < 8; ++i)
        items << QStringLiteral("Bit %1").arg(i);
    return items;
}

int TCustomBitEdit::GetBitFlags() const {
    const auto count = FItems.size();
    // With fewer than 32 items only the low bits are returned: 8 items mask the value with 0xFF,
    // and higher stored bits are kept but hidden.
    if (count >= kValueBits)
        return int(FBitFlags);
    return int(FBitFlags & ((std::uint32_t{1} << count) - 1));
}

void TCustomBitEdit::SetItems(const QStringList& items) {
    if (Store(FItems, items))
        updateGeometry();
}

void TCustomBitEdit::SetBitFlags(int flags) {
    if (Store(FBitFlags, std::uint32_t(flags)))
        DoChange();
}

void TCustomBitEdit::SetReadOnly(bool readOnly) {
    Store(FReadOnly, readOnly);
}

void TCustomBitEdit::SetBitBorder(int border) {
    if (Store(FBitBorder, border))
        updateGeometry();
}

void TCustomBitEdit::SetFirstBitSym(QChar symbol) {
    Store(FFirstBitSym, symbol);
}

void TCustomBitEdit::SetSelectedItem(int item) {
    Store(FSelectedItem, item);
}

void TCustomBitEdit::SetBitSelectColor(const QColor& color) {
    Store(FBitSelectColor, color);
}

void TCustomBitEdit::SetSingleBorder(bool single) {
    Store(FSingleBorder, single);
}

void TCustomBitEdit::SetInverted(bool inverted) {
    Store(FInverted, inverted);
}

void TCustomBitEdit::SetColor(const QColor& color) {
    Store(FColor, color);
}

void TCustomBitEdit::ChangeBitFlag(int i) {
    // Indexes outside 0..31 are ignored, and the item count is not checked here.
    if (i < 0 || i >= kValueBits)
        return;
    FBitFlags ^= std::uint32_t{1} << i;
    update();
    DoChange();
}

QRect TCustomBitEdit::GetBitRect(int) const {
    return {};
}

int TCustomBitEdit::CellSize() const {
    return bitcells::CellSize(fontMetrics(), FBitBorder);
}

QChar TCustomBitEdit::CellSymbol(int i) const {
    return bitcells::CellSymbol(FFirstBitSym, i);
}

void TCustomBitEdit::DoPaint(QPainter&, const QRect&) {}

bool TCustomBitEdit::DoKeyDown(int key) {
    const int last = int(FItems.size()) - 1;
    switch (key) {
    case Qt::Key_Space:
        // Space toggles the selected bit unless the control is read-only, and returns false either
        // way.
        if (ValidItem(FSelectedItem) && !FReadOnly)
            ChangeBitFlag(FSelectedItem);
        return false;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Left and Up move one item back, while Right and Down move one forward, stopping at the
        // first and last item.
        if (FSelectedItem > 0) {
            SetSelectedItem(FSelectedItem - 1);
            return true;
        }
        return false;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (FSelectedItem < last) {
            SetSelectedItem(FSelectedItem + 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TCustomBitEdit::DoChange() {
    emit OnChange(this);
}

int TCustomBitEdit::CellAt(const QPoint& point) const {
    for (int i = 0; i < int(FItems.size()); ++i) {
        if (GetBitRect(i).contains(point))
            return i;
    }
    // Returns the first item whose rect holds the point, or -1. The base GetBitRect is empty, so
    // on the base class no point hits a cell.
    return -1;
}

void TCustomBitEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, FColor);
    QRect inside;
    if (FSingleBorder) {
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(client.adjusted(0, 0, -1, -1));
        inside = client.adjusted(1, 1, -1, -1);
    } else {
        qDrawWinPanel(&painter, client, palette(), true);
        inside = client.adjusted(bitcells::kFrameWidth, bitcells::kFrameWidth,
                                 -bitcells::kFrameWidth, -bitcells::kFrameWidth);
    }
    painter.setClipRect(inside);
    PaintCells(painter);
    DoPaint(painter, client);
    painter.setClipping(false);
}

void TCustomBitEdit::PaintCells(QPainter& painter) {
    const QColor text = palette().color(QPalette::Text);
    // Example: with FColor white, a set cell is white ^ (select ^ white), which is the select
    // colour itself, and its black text turns into that colour's inverse.
    const QColor mask = XorColor(FBitSelectColor, Qt::white);
    for (int i = 0; i < int(FItems.size()); ++i) {
        const QRect cell = GetBitRect(i).adjusted(1, 1, -1, -1);
        // Each cell is shrunk by one pixel on every side, and a slot too small for that is
        // skipped.
        if (cell.isEmpty())
            continue;
        const bool set = i < kValueBits && (FBitFlags >> i & 1u) != 0;
        // The frame stays black: an exclusive-or with a black pen leaves it as it was.
        painter.setPen(Qt::black);
        painter.setBrush(set ? XorColor(FColor, mask) : FColor);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        painter.setPen(set ? XorColor(text, mask) : text);
        painter.drawText(cell, Qt::AlignCenter, QString(CellSymbol(i)));
    }
    painter.setBrush(Qt::NoBrush);
}

void TCustomBitEdit::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int item = CellAt(event->position().toPoint());
    if (item < 0)
        return;
    SetSelectedItem(item);
    // A read-only control still moves its selection on a click and repaints, but keeps its value.
    if (FReadOnly)
        update();
    else
        ChangeBitFlag(item);
}

void TCustomBitEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The result of DoKeyDown is not used here. These five keys are accepted either way, so they
    // never reach the parent.
    DoKeyDown(key);
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void TCustomBitEdit::focusInEvent(QFocusEvent* event) {
    emit OnSetFocus(this);
    FFocused = true;
    update();
    QWidget::focusInEvent(event);
}

void TCustomBitEdit::focusOutEvent(QFocusEvent* event) {
    emit OnKillFocus(this);
    update();
    FFocused = false;
    QWidget::focusOutEvent(event);
}

void TCustomBitEdit::changeEvent(QEvent* event) {
    // The cell size comes from the font metrics, so a new font changes the size hint.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
