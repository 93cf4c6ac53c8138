// The combo box's drop-down list: opening, placing, the value passing both
// ways, closing and destruction.
#include "controls/BitCellGeometry.h"
#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A window with a combo box at `position` (global), shown and focused.
struct ComboWindow {
    // The window is placed at a global position, so the tests can put it near the screen's bottom.
    // One item name is much longer than the others, so the drop-down has to grow wider than the
    // combo box.
    explicit ComboWindow(QPoint position = QPoint(100, 100)) {
        window.setGeometry(QRect(position, QSize(260, 60)));
        combo = new TBitEditComboBox(&window);
        combo->setObjectName(QStringLiteral("Combo"));
        combo->SetItems({QStringLiteral("Первый"), QStringLiteral("Второй"),
                         QStringLiteral("Третий бит с длинным названием"),
                         QStringLiteral("Четвёртый")});
        combo->setGeometry(QRect(QPoint(0, 0), combo->sizeHint()));
        window.show();
        window.activateWindow();
        combo->setFocus();
    }

    // A click at a point of the combo box as the desktop delivers it: while
    // the drop-down is open, the pop-up holds the pointer and gets the press.
    void ClickCombo(QPoint point) {
        // The press goes to the pop-up only while its form exists and is visible. The point is
        // mapped from combo-box coordinates to global coordinates and then into the form.
        QWidget* form = combo->DropDownForm();
        if (form && form->isVisible()) {
            const QPoint local = form->mapFromGlobal(combo->mapToGlobal(point));
            // The click is sent to the form's window handle rather than to a widget, so it passes
            // through the same path as a press coming from the window system.
            QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, local);
        } else {
            QTest::mouseClick(combo, Qt::LeftButton, {}, point);
        }
    }

    void ClickButton() {
        QTest::mouseClick(combo, Qt::LeftButton, {}, combo->GetButtonRect().center());
    }

    QWidget window;
    TBitEditComboBox* combo = nullptr;
};

// With four items, 0x5 means bits 0 and 2. The list must copy the value, the item names, the
// selection and the Inverted flag, and it must take the focus.
TEST(DropDown, ButtonClickOpensTheListBelowWithTheComboBoxsValue) {
    ComboWindow w;
    w.combo->SetBitFlags(0x5);
    w.combo->SetSelectedItem(2);
    w.combo->SetInverted(true);
    w.ClickButton();

    ASSERT_TRUE(w.combo->DroppedDown());
    TBitEditListBox* list = w.combo->DropDownList();
    EXPECT_EQ(list->GetBitFlags(), 0x5);
    EXPECT_EQ(list->GetItems(), w.combo->GetItems());
    EXPECT_EQ(list->GetSelectedItem(), 2);
    EXPECT_TRUE(list->GetInverted());
    EXPECT_TRUE(list->GetSingleBorder());
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(w.combo->GetBitFlags(), 0x5) << "the button click must not toggle a bit";

    // The form sits flush against the combo box's bottom-left corner. It is four cells plus 4
    // pixels tall for the four items, and never narrower than the combo box.
    const QRect form = w.combo->DropDownForm()->geometry();
    const QPoint bottomLeft = w.combo->mapToGlobal(QPoint(0, w.combo->height()));
    EXPECT_EQ(form.topLeft(), bottomLeft);
    EXPECT_EQ(form.height(), 4 * w.combo->CellSize() + 4);
    EXPECT_GE(form.width(), w.combo->width());
    // Wide enough for the longest name beside its cell, with or without an
    // inner margin.
    const int longest = w.combo->fontMetrics().horizontalAdvance(w.combo->GetItems()[2]);
    // The title rectangle of item 2, less 2 pixels, must still fit the longest name. The check
    // repeats after SetBitBorder(3) with the list reopened, so a cell border must not push the
    // title below that width.
    EXPECT_GE(list->GetTitleRect(2).width() - 2, longest);
    w.combo->HideChildList();
    w.combo->SetBitBorder(3);
    w.ClickButton();
    EXPECT_GE(list->GetTitleRect(2).width() - 2, longest);
}

TEST(DropDown, OpensAboveNearTheScreensBottom) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The combo box's top is 30 rows above the screen's available bottom, which leaves no room
    // below it for a four-item list.
    ComboWindow w(QPoint(100, screen.bottom() - 30));
    w.ClickButton();
    ASSERT_TRUE(w.combo->DroppedDown());
    const QRect form = w.combo->DropDownForm()->geometry();
    // The form's last row is the one just above the combo box's top.
    EXPECT_EQ(form.bottom() + 1, w.combo->mapToGlobal(QPoint(0, 0)).y());
}

// The anchor covers rows 100 to 119. A 480-row form starting at row 120 ends on row 599, the last
// allowed row, so it stays below. A 481-row form would end on row 600, so it moves above to 100 -
// 481 = -381, and the result is not clamped to the screen's top.
TEST(DropDownPosition, BelowUnlessItWouldPassTheBottom) {
    const QRect anchor(50, 100, 80, 20); // rows 100..119
    EXPECT_EQ(bitcells::DropDownPosition(anchor, 50, 599), QPoint(50, 120));
    EXPECT_EQ(bitcells::DropDownPosition(anchor, 480, 599), QPoint(50, 120)); // ends on row 599
    EXPECT_EQ(bitcells::DropDownPosition(anchor, 481, 599), QPoint(50, 100 - 481));
}

// A press on the button marks it as pressed, and a move away from the button with the left button
// held clears that mark. The release away from the button then leaves the list closed.
TEST(DropDown, ButtonReleasedAwayFromItDoesNotOpen) {
    ComboWindow w;
    const QPoint button = w.combo->GetButtonRect().center();
    QTest::mousePress(w.combo, Qt::LeftButton, {}, button);
    EXPECT_TRUE(w.combo->ButtonPressed());
    QTest::mouseMove(w.combo, QPoint(1, 1));
    // This move event is built by hand so that the left button is held in its button state.
    QMouseEvent away(QEvent::MouseMove, QPointF(1, 1), w.combo->mapToGlobal(QPointF(1, 1)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(w.combo, &away);
    EXPECT_FALSE(w.combo->ButtonPressed());
    QTest::mouseRelease(w.combo, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(w.combo->DroppedDown());
}

// A click on list cell 3 sets 0x8 on the combo box at once. Up then selects item 2, and Space adds
// bit 2, giving 0x8 | 0x4 = 0xC. Each toggle raises exactly one OnChange on the combo box, and the
// list stays open.
TEST(DropDown, ToggleInTheListChangesTheComboBoxAtOnceWithOneOnChange) {
    ComboWindow w;
    w.ClickButton();
    TBitEditListBox* list = w.combo->DropDownList();
    ASSERT_TRUE(list);
    QSignalSpy changes(w.combo, &TCustomBitEdit::OnChange);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->GetBitRect(3).center());
    EXPECT_EQ(w.combo->GetBitFlags(), 0x8);
    EXPECT_EQ(changes.count(), 1);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(w.combo->GetBitFlags(), 0xC);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(w.combo->DroppedDown());
}

// Setting the combo box pushes the value into the open list. The list raises its own OnChange, but
// the combo box still raises only one.
TEST(DropDown, SettingTheComboBoxUpdatesTheOpenListWithoutASecondOnChange) {
    ComboWindow w;
    w.ClickButton();
    TBitEditListBox* list = w.combo->DropDownList();
    ASSERT_TRUE(list);
    QSignalSpy comboChanges(w.combo, &TCustomBitEdit::OnChange);
    QSignalSpy listChanges(list, &TCustomBitEdit::OnChange);
    w.combo->SetBitFlags(0x6);
    EXPECT_EQ(list->GetBitFlags(), 0x6);
    EXPECT_EQ(listChanges.count(), 1);
    EXPECT_EQ(comboChanges.count(), 1);
}

// 0x35 holds bits 0, 2, 4 and 5. With four items, only 0x5 can be read back, and opening the list
// must not report that as a change.
TEST(DropDown, OpeningDoesNotChangeAValueWithBitsBeyondTheItems) {
    ComboWindow w;
    w.combo->SetBitFlags(0x35); // bits 4 and 5 belong to no item
    QSignalSpy changes(w.combo, &TCustomBitEdit::OnChange);
    w.ClickButton();
    ASSERT_TRUE(w.combo->DroppedDown());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(w.combo->property("BitFlags").toInt(), 0x5);
}

// The first click only closes the list, so bit 1 stays clear. The second click toggles bit 1,
// giving 0x2.
TEST(DropDown, ClickOnTheComboBoxWhileOpenClosesItWithoutToggling) {
    ComboWindow w;
    w.ClickButton();
    ASSERT_TRUE(w.combo->DroppedDown());
    QSignalSpy changes(w.combo, &TCustomBitEdit::OnChange);
    w.ClickCombo(w.combo->GetBitRect(1).center());
    EXPECT_FALSE(w.combo->DroppedDown());
    EXPECT_EQ(w.combo->GetBitFlags(), 0);
    EXPECT_EQ(changes.count(), 0);
    // The next click is an ordinary one again.
    w.ClickCombo(w.combo->GetBitRect(1).center());
    EXPECT_EQ(w.combo->GetBitFlags(), 0x2);
}

TEST(DropDown, PressPassedOnAfterTheListClosedIsIgnoredOnce) {
    // Desktops that hand the closing press on to the window under the
    // pointer do so right after the list lost the focus.
    ComboWindow w;
    w.ClickButton();
    ASSERT_TRUE(w.combo->DroppedDown());
    TBitEditListBox* list = w.combo->DropDownList();
    // The test emits the signal by hand to stand for the focus leaving the list. The combo box
    // must close the list and then ignore the one press that follows.
    emit list->OnKillFocus(list); // the focus went to the window under the pointer
    EXPECT_FALSE(w.combo->DroppedDown());
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, w.combo->GetBitRect(1).center());
    EXPECT_EQ(w.combo->GetBitFlags(), 0);
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, w.combo->GetBitRect(1).center());
    EXPECT_EQ(w.combo->GetBitFlags(), 0x2);
}

// Escape leaves no press waiting to be ignored. Once pending events are processed, the very next
// click sets bit 0.
TEST(DropDown, ClosedWithEscapeTheNextClickStillCounts) {
    ComboWindow w;
    w.ClickButton();
    ASSERT_TRUE(w.combo->DroppedDown());
    QTest::keyClick(w.combo->DropDownList(), Qt::Key_Escape);
    EXPECT_FALSE(w.combo->DroppedDown());
    // Lets the events queued by closing the list run before the click is sent.
    QApplication::processEvents();
    QTest::mouseClick(w.combo, Qt::LeftButton, {}, w.combo->GetBitRect(0).center());
    EXPECT_EQ(w.combo->GetBitFlags(), 0x1);
}

// The window is created on the heap, so it can be deleted while the list is open. The QPointers
// then show whether the form and the list went with it.
TEST(DropDown, ListIsReusedAndDestroyedWithTheComboBox) {
    auto* w = new ComboWindow;
    w->ClickButton();
    QPointer<QWidget> form = w->combo->DropDownForm();
    QPointer<TBitEditListBox> list = w->combo->DropDownList();
    ASSERT_TRUE(form);
    w->combo->HideChildList();
    w->ClickButton();
    // Reopening the list reuses the same form instead of building a new one.
    EXPECT_EQ(w->combo->DropDownForm(), form.data());
    EXPECT_TRUE(w->combo->DroppedDown());
    delete w; // with the list open and focused
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(list.isNull());
}

} // namespace
