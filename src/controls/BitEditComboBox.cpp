/*
 * Implements the combo variant of the bit editor: cells in a grid of FColumnCount per row with a
 * drop-down button at the right. A press and release on the button creates, on first use, a pop-up
 * holding a TBitEditListBox, copies the combo's items and properties into it and focuses it. The
 * list's changes flow back through OnChangeList, and its loss of focus closes the pop-up.
 * FUpdatingList marks copies made by the combo itself so they are not taken back as changes.
 */
#include "controls/BitEditComboBox.h"

#include "controls/BitCellGeometry.h"
#include "controls/BitEditListBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <qdrawutil.h>

TBitEditComboBox::TBitEditComboBox(QWidget* parent) : TCustomBitEdit(parent) {
    // The combo's own focus loss also lands in OnKillFocusList, where it clears FIgnoreNextPress.
    connect(this, &TCustomBitEdit::OnKillFocus, this, &TBitEditComboBox::OnKillFocusList);
}

TBitEditComboBox::~TBitEditComboBox() {
    // The list must not report its focus loss to a combo box half destroyed.
    if (FList)
        disconnect(FList, &TCustomBitEdit::OnKillFocus, this, &TBitEditComboBox::OnKillFocusList);
    delete FDropDown;
}

void TBitEditComboBox::SetColumnCount(int count) {
    if (Store(FColumnCount, count))
        updateGeometry();
}

void TBitEditComboBox::SetButtonWidth(int width) {
    if (Store(FButtonWidth, width))
        updateGeometry();
}

void TBitEditComboBox::SetBitFlags(int flags) {
    TCustomBitEdit::SetBitFlags(flags);
    // Setting the open list under FUpdatingList keeps the list's change signal from calling this
    // method again.
    if (DroppedDown()) {
        FUpdatingList = true;
        FList->SetBitFlags(flags);
        FUpdatingList = false;
    }
}

QRect TBitEditComboBox::GetBitRect(int i) const {
    const int slot = bitcells::LayoutSlot(i, int(GetItems().size()), GetInverted());
    return bitcells::GridCellRect(slot, FColumnCount, CellSize(), GetBitBorder());
}

QRect TBitEditComboBox::GetButtonRect() const {
    const QRect inside = rect().adjusted(2, 2, -2, -2);
    // Example: a width of 100 gives an inside rect from x 2 of width 96, so an 18-pixel button
    // spans x 80..97.
    return QRect(inside.x() + inside.width() - FButtonWidth, inside.y(), FButtonWidth,
                 inside.height());
}

bool TBitEditComboBox::DroppedDown() const {
    return FDropDown && FDropDown->isVisible();
}

QSize TBitEditComboBox::sizeHint() const {
    const int count = int(GetItems().size());
    // Example: 12 items with FColumnCount 8 give 8 columns and (12 + 7) / 8 = 2 rows, while
    // FColumnCount 0 puts all items in one row.
    const int columns = FColumnCount >= 1 ? std::min(FColumnCount, std::max(count, 1)) : count;
    const int rows = FColumnCount >= 1 ? (count + FColumnCount - 1) / FColumnCount : 1;
    const int size = CellSize();
    return {columns * size + 2 * bitcells::kFrameWidth + FButtonWidth + 2,
            std::max(rows, 1) * size + 2 * bitcells::kFrameWidth};
}

void TBitEditComboBox::DoPaint(QPainter& painter, const QRect&) {
    if (Focused() && ValidItem(GetSelectedItem())) {
        const int border = GetBitBorder();
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The cell rect was shrunk by the inner margin, so growing it back by the same margin
        // draws the focus frame around the whole slot.
        option.rect = GetBitRect(GetSelectedItem()).adjusted(-border, -border, border, border);
        option.backgroundColor = GetColor();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    const QRect button = GetButtonRect();
    if (button.isEmpty())
        return;
    const QBrush face = palette().button();
    qDrawWinButton(&painter, button, palette(), FButtonPressed, &face);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect =
        button.adjusted(3, 3, -3, -3).translated(FButtonPressed ? 1 : 0, FButtonPressed ? 1 : 0);
    arrow.palette.setColor(QPalette::ButtonText, palette().color(QPalette::ButtonText));
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

bool TBitEditComboBox::DoKeyDown(int key) {
    const int count = int(GetItems().size());
    const int selected = GetSelectedItem();
    const int n = FColumnCount;
    int target = selected;
    if (count > 0 && key == Qt::Key_Up)
        target = n >= 1 && selected - n >= 0 ? selected - n : 0;
    else if (count > 0 && key == Qt::Key_Down)
        target = n >= 1 && selected + n <= count - 1 ? selected + n : count - 1;
    if (target != selected) {
        SetSelectedItem(target);
        return true;
    }
    // Left, Right, Space, and Up or Down that did not move, all go to the base handling.
    return TCustomBitEdit::DoKeyDown(key);
}

void TBitEditComboBox::mousePressEvent(QMouseEvent* event) {
    if (FIgnoreNextPress) {
        // This press is the one that took the focus from the open list and
        // closed it; it must not toggle a bit as well.
        FIgnoreNextPress = false;
        event->accept();
        return;
    }
    TCustomBitEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton &&
        GetButtonRect().contains(event->position().toPoint())) {
        // FTracking routes later moves and the release to the button instead of the cells.
        FTracking = true;
        FButtonPressed = true;
        update();
    }
}

void TBitEditComboBox::mouseMoveEvent(QMouseEvent* event) {
    if (!FTracking) {
        TCustomBitEdit::mouseMoveEvent(event);
        return;
    }
    const bool over = GetButtonRect().contains(event->position().toPoint());
    // Dragging off the button shows it raised again, and dragging back shows it pressed.
    if (over != FButtonPressed) {
        FButtonPressed = over;
        update();
    }
}

void TBitEditComboBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!FTracking) {
        TCustomBitEdit::mouseReleaseEvent(event);
        return;
    }
    const bool open = FButtonPressed;
    FTracking = false;
    FButtonPressed = false;
    update();
    // Only a release still over the button opens the list.
    if (open)
        DoDropDown();
}

void TBitEditComboBox::CreateDropDown() {
    // A widget with Qt::Popup is a top-level pop-up window; it parents the list, so deleting it
    // also deletes the list.
    FDropDown = new QWidget(this, Qt::Popup);
    FDropDown->setObjectName(QStringLiteral("DropDownForm"));
    FList = new TBitEditListBox(FDropDown);
    FList->setObjectName(QStringLiteral("DropDownList"));
    auto* layout = new QVBoxLayout(FDropDown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FList);
    connect(FList, &TCustomBitEdit::OnChange, this, &TBitEditComboBox::OnChangeList);
    connect(FList, &TCustomBitEdit::OnKillFocus, this, &TBitEditComboBox::OnKillFocusList);
}

void TBitEditComboBox::DoDropDown() {
    if (!FDropDown)
        CreateDropDown();
    FList->setFont(font());

    const QStringList& items = GetItems();
    const int cell = CellSize();
    // The list is as tall as all its lines plus the frame on both sides, and its width is at least
    // the combo's own width.
    const int height = int(items.size()) * cell + 2 * bitcells::kFrameWidth;
    // The names' margins grow with the cells' inner margin too, or a long
    // name would lose its last letters.
    int width = this->width();
    for (const QString& item : items)
        width =
            std::max(width, fontMetrics().horizontalAdvance(item) + cell + 8 + 2 * GetBitBorder());

    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* screen = this->screen();
    const int screenBottom =
        screen ? screen->availableGeometry().bottom() : anchor.bottom() + height + 1;
    FDropDown->setGeometry(
        QRect(bitcells::DropDownPosition(anchor, height, screenBottom), QSize(width, height)));

    // Copying the value must not come back as a change of the combo box.
    FUpdatingList = true;
    FList->SetItems(items);
    FList->SetBitFlags(GetBitFlags());
    FList->SetBitBorder(GetBitBorder());
    FList->SetReadOnly(GetReadOnly());
    FList->SetFirstBitSym(GetFirstBitSym());
    FList->SetBitSelectColor(GetBitSelectColor());
    FList->SetColor(GetColor());
    FList->SetInverted(GetInverted());
    FList->SetSingleBorder(true);
    // An unselected combo (-1) opens the list on its first item.
    FList->SetSelectedItem(std::max(GetSelectedItem(), 0));
    FUpdatingList = false;

    FDropDown->show();
    // The focus lets the list's later focus loss close the pop-up through OnKillFocusList.
    FList->setFocus(Qt::PopupFocusReason);
}

void TBitEditComboBox::HideChildList() {
    if (FDropDown)
        FDropDown->hide();
}

void TBitEditComboBox::OnChangeList(TCustomBitEdit*) {
    if (!FUpdatingList)
        SetBitFlags(FList->GetBitFlags());
}

void TBitEditComboBox::OnKillFocusList(TCustomBitEdit* sender) {
    if (sender == FList && FList) {
        // A press that closed the list reaches this control within the same
        // dispatch (where the platform passes it on at all); after that the
        // flag must not eat a later, ordinary press.
        FIgnoreNextPress = true;
        // A zero-time timer fires on a later turn of the event loop, after the current dispatch
        // has finished.
        QTimer::singleShot(0, this, [this] { FIgnoreNextPress = false; });
        HideChildList();
    } else if (sender == this) {
        FIgnoreNextPress = false;
    }
}
