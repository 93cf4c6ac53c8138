// Mouse and keyboard on the bit-flag controls.
#include "ItemNames.h"
#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A shown, focused combo box with `count` items in `columns` columns.
struct ShownCombo {
    // The control is sized to its own sizeHint, shown, activated and focused before any test runs,
    // so GetBitRect and GetButtonRect describe cells that lie inside a visible widget holding the
    // focus.
    ShownCombo(int count, int columns) {
        combo.SetItems(ItemNames(count));
        combo.SetColumnCount(columns);
        combo.resize(combo.sizeHint());
        combo.show();
        combo.activateWindow();
        combo.setFocus();
    }
    TBitEditComboBox combo;
};

// One arrow-key case: `items` items laid out in `columns` columns (0 gives the single row
// described below), the selection starting at `from`, the key pressed, and the item expected to be
// selected afterwards.
struct KeyCase {
    int items;
    int columns;
    int from;
    Qt::Key key;
    int to;
};

class ComboKeys : public ::testing::TestWithParam<KeyCase> {};

// The value must stay 0 after the key, so arrows only move the selection and never toggle a bit on
// the way.
TEST_P(ComboKeys, ArrowMovesTheSelection) {
    const KeyCase c = GetParam();
    ShownCombo shown(c.items, c.columns);
    shown.combo.SetSelectedItem(c.from);
    QTest::keyClick(&shown.combo, c.key);
    EXPECT_EQ(shown.combo.GetSelectedItem(), c.to);
    EXPECT_EQ(shown.combo.GetBitFlags(), 0);
}

// In the 4-column grid, item 5 sits in row 1, column 1: Up gives 1 and Down gives 9. Item 6 has no
// cell directly below it, because row 2 ends at 9, and it also lands on 9. Item 2 has no row above
// it and goes to 0, just as Up does in a single row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComboKeys,
    ::testing::Values(
        // One row: left/right step, up goes to the first, down to the last.
        KeyCase{8, 0, 3, Qt::Key_Left, 2}, KeyCase{8, 0, 3, Qt::Key_Right, 4},
        KeyCase{8, 0, 0, Qt::Key_Left, 0}, KeyCase{8, 0, 7, Qt::Key_Right, 7},
        KeyCase{8, 0, 5, Qt::Key_Up, 0}, KeyCase{8, 0, 2, Qt::Key_Down, 7},
        // A grid of 4 columns, 10 items: rows 0-3, 4-7, 8-9.
        KeyCase{10, 4, 5, Qt::Key_Up, 1}, KeyCase{10, 4, 1, Qt::Key_Down, 5},
        KeyCase{10, 4, 5, Qt::Key_Down, 9}, KeyCase{10, 4, 6, Qt::Key_Down, 9},
        KeyCase{10, 4, 2, Qt::Key_Up, 0}, KeyCase{10, 4, 3, Qt::Key_Left, 2},
        KeyCase{10, 4, 3, Qt::Key_Right, 4},
        // Nothing above item 0 or below the last: the plain step applies and stops at the ends.
        KeyCase{10, 4, 0, Qt::Key_Up, 0}, KeyCase{10, 4, 9, Qt::Key_Down, 9},
        // One column: up and down step by one.
        KeyCase{5, 1, 2, Qt::Key_Up, 1}, KeyCase{5, 1, 2, Qt::Key_Down, 3}));

// Item 2 maps to bit 1 << 2 = 0x04. The second Space clears that bit again, and each toggle raises
// OnChange once, so the spy reaches 2.
TEST(BitEditKeys, SpaceTogglesTheSelectedBit) {
    ShownCombo shown(8, 0);
    QSignalSpy changes(&shown.combo, &TCustomBitEdit::OnChange);
    shown.combo.SetSelectedItem(2);
    QTest::keyClick(&shown.combo, Qt::Key_Space);
    EXPECT_EQ(shown.combo.GetBitFlags(), 0x04);
    QTest::keyClick(&shown.combo, Qt::Key_Space);
    EXPECT_EQ(shown.combo.GetBitFlags(), 0);
    EXPECT_EQ(changes.count(), 2);
    // A selection outside the items toggles nothing.
    shown.combo.SetSelectedItem(8);
    QTest::keyClick(&shown.combo, Qt::Key_Space);
    EXPECT_EQ(changes.count(), 2);
}

// The list starts with item 0 selected. Down, Down, Up leaves item 1 selected, and Space then sets
// bit 1, which is 0x02.
TEST(BitEditKeys, ListStepsOneItemPerArrow) {
    TBitEditListBox list;
    list.resize(list.sizeHint());
    list.show();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.GetSelectedItem(), 1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(list.GetBitFlags(), 0x02);
}

// Every click aims at the centre of GetBitRect, so the test follows whatever layout the control
// computes. Cell 5 is bit 1 << 5 = 0x20.
TEST(BitEditMouse, ClickSelectsAndTogglesTheCellUnderThePointer) {
    ShownCombo shown(8, 0);
    QSignalSpy changes(&shown.combo, &TCustomBitEdit::OnChange);
    QTest::mouseClick(&shown.combo, Qt::LeftButton, {}, shown.combo.GetBitRect(5).center());
    EXPECT_EQ(shown.combo.GetSelectedItem(), 5);
    EXPECT_EQ(shown.combo.GetBitFlags(), 0x20);
    EXPECT_EQ(changes.count(), 1);
    // Between the frame and the cells nothing is hit.
    QTest::mouseClick(&shown.combo, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(shown.combo.GetSelectedItem(), 5);
    EXPECT_EQ(changes.count(), 1);
    // Other buttons toggle nothing.
    QTest::mouseClick(&shown.combo, Qt::RightButton, {}, shown.combo.GetBitRect(1).center());
    // The value still holds only bit 5 from the left click, and the right click on cell 1 left it
    // unchanged.
    EXPECT_EQ(shown.combo.GetBitFlags(), 0x20);
}

// Each list item has a title rectangle beside its cell. A click on the title selects item 4 and
// changes nothing, while a click on item 4's cell sets 1 << 4 = 0x10.
TEST(BitEditMouse, ListTitleClickSelectsWithoutToggling) {
    TBitEditListBox list;
    list.resize(list.sizeHint());
    list.show();
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.GetTitleRect(4).center());
    EXPECT_EQ(list.GetSelectedItem(), 4);
    EXPECT_EQ(list.GetBitFlags(), 0);
    QTest::mouseClick(&list, Qt::LeftButton, {}, list.GetBitRect(4).center());
    EXPECT_EQ(list.GetBitFlags(), 0x10);
}

// The same checks run once for each concrete control, through the TCustomBitEdit base. The start
// value 0x11 holds bits 0 and 4. Without read-only, Space on item 4 would clear bit 4 and Space on
// item 5 would set bit 5. The unchanged 0x11 and the zero OnChange count therefore show that every
// toggle is refused while the selection still moves from 4 to 5.
TEST(BitEditReadOnly, MouseAndKeysMoveTheSelectionButNeverChangeTheValue) {
    for (const bool isList : {false, true}) {
        SCOPED_TRACE(isList ? "list" : "combo");
        std::unique_ptr<TCustomBitEdit> edit;
        if (isList)
            edit = std::make_unique<TBitEditListBox>();
        else
            edit = std::make_unique<TBitEditComboBox>();
        edit->SetReadOnly(true);
        // The value is set before the spy is attached at the line below, so this change is not
        // counted.
        edit->SetBitFlags(0x11);
        edit->resize(edit->sizeHint());
        edit->show();
        edit->setFocus();
        QSignalSpy changes(edit.get(), &TCustomBitEdit::OnChange);
        QTest::mouseClick(edit.get(), Qt::LeftButton, {}, edit->GetBitRect(4).center());
        EXPECT_EQ(edit->GetSelectedItem(), 4);
        QTest::keyClick(edit.get(), Qt::Key_Space);
        QTest::keyClick(edit.get(), Qt::Key_Right);
        EXPECT_EQ(edit->GetSelectedItem(), 5);
        QTest::keyClick(edit.get(), Qt::Key_Space);
        EXPECT_EQ(edit->GetBitFlags(), 0x11);
        EXPECT_EQ(changes.count(), 0);
    }
}

// Both controls share one window, so moving the focus from the first control to the second gives
// the first control exactly one loss. Focus is requested before the window is shown, and the test
// then waits for the window to become active before it reads Focused().
TEST(BitEditFocus, FocusEventsAreRaisedAndTracked) {
    QWidget window;
    auto* first = new TBitEditComboBox(&window);
    auto* second = new TBitEditListBox(&window);
    // Moves the list off the combo box's origin so the two controls do not share the same top-left
    // corner.
    second->move(0, 60);
    QSignalSpy gained(first, &TCustomBitEdit::OnSetFocus);
    QSignalSpy lost(first, &TCustomBitEdit::OnKillFocus);
    first->setFocus();
    window.show();
    window.activateWindow();
    // The focus checks that follow only mean something in an active window, so the test stops here
    // if activation never happens.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(first->Focused());
    second->setFocus();
    EXPECT_FALSE(first->Focused());
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(gained.count(), 1);
    EXPECT_EQ(lost.count(), 1);
}

} // namespace
