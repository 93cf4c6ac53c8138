// The value of the bit-flag controls: masking to the item count, the
// setters' rule and the change events.
#include "ItemNames.h"
#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// `stored` goes to SetBitFlags, and `reported` is what GetBitFlags must return when the control
// has `items` items.
struct MaskCase {
    int items;
    int stored;
    int reported;
};

class BitFlagsMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BitFlagsMask, ReportsOnlyTheBitsOfItems) {
    const MaskCase c = GetParam();
    TBitEditComboBox combo;
    combo.SetItems(ItemNames(c.items));
    combo.SetBitFlags(c.stored);
    EXPECT_EQ(combo.GetBitFlags(), c.reported);
}

// Only the low `items` bits survive. With 8 items, 0x1FF reads as 0xFF; with 0 items it reads as
// 0; with 31 items, -1 reads as 0x7FFFFFFF. From 32 items on, every bit of the int belongs to an
// item, so -1 and 0x80000001 pass through whole, even with 40 items.
INSTANTIATE_TEST_SUITE_P(Cases, BitFlagsMask,
                         ::testing::Values(MaskCase{8, 0x1FF, 0xFF}, MaskCase{0, 0x1FF, 0},
                                           MaskCase{1, 0x3, 0x1}, MaskCase{12, 0xFFFF, 0xFFF},
                                           MaskCase{31, -1, 0x7FFFFFFF}, MaskCase{32, -1, -1},
                                           MaskCase{40, int(0x80000001u), int(0x80000001u)}));

TEST(BitEditDefaults, NewControlShowsEightNamedBitsAndNothingSet) {
    TBitEditComboBox combo;
    const QStringList expected = {"Bit 0", "Bit 1", "Bit 2", "Bit 3",
                                  "Bit 4", "Bit 5", "Bit 6", "Bit 7"};
    EXPECT_EQ(combo.GetItems(), expected);
    EXPECT_EQ(combo.GetBitFlags(), 0);
    EXPECT_FALSE(combo.GetReadOnly());
    EXPECT_EQ(combo.GetBitBorder(), 0);
    EXPECT_EQ(combo.GetFirstBitSym(), QLatin1Char('0'));
    EXPECT_EQ(combo.GetSelectedItem(), 0);
    EXPECT_EQ(combo.GetBitSelectColor(), QColor(Qt::black));
    EXPECT_FALSE(combo.GetSingleBorder());
    EXPECT_FALSE(combo.GetInverted());
    EXPECT_EQ(combo.GetColumnCount(), 0);
    EXPECT_EQ(combo.GetButtonWidth(), 18);
    EXPECT_EQ(combo.GetColor(), QColor(Qt::white));
    EXPECT_TRUE(combo.CanFocus());
    // Strong focus lets the control take the focus from both Tab and a click, which the keyboard
    // tests rely on.
    EXPECT_EQ(combo.focusPolicy(), Qt::StrongFocus);
}

// Setting the value the control already holds raises nothing; the first real change raises one
// OnChange.
TEST(BitEditChange, SameValueRaisesNothingANewOneRaisesOnce) {
    TBitEditListBox list;
    QSignalSpy changes(&list, &TCustomBitEdit::OnChange);
    list.SetBitFlags(0);
    EXPECT_EQ(changes.count(), 0);
    list.SetBitFlags(0x10);
    ASSERT_EQ(changes.count(), 1);
    // The signal's first argument is the control that changed.
    EXPECT_EQ(changes.at(0).at(0).value<TCustomBitEdit*>(), &list);
    list.SetBitFlags(0x10);
    EXPECT_EQ(changes.count(), 1);
}

// 0x81 holds bits 0 and 7. Toggling bit 7 leaves 0x01, and toggling bit 3 then gives 0x09.
TEST(BitEditChange, ChangeBitFlagTogglesOneBitAndRaisesOnChange) {
    TBitEditComboBox combo;
    combo.SetBitFlags(0x81);
    // The spy is attached after the start value is set, so it counts only the toggles.
    QSignalSpy changes(&combo, &TCustomBitEdit::OnChange);
    combo.ChangeBitFlag(7);
    EXPECT_EQ(combo.GetBitFlags(), 0x01);
    combo.ChangeBitFlag(3);
    EXPECT_EQ(combo.GetBitFlags(), 0x09);
    EXPECT_EQ(changes.count(), 2);
    // No bit of the value belongs to these: nothing changes, nothing is raised.
    combo.ChangeBitFlag(-1);
    combo.ChangeBitFlag(32);
    EXPECT_EQ(combo.GetBitFlags(), 0x09);
    EXPECT_EQ(changes.count(), 2);
}

TEST(BitEditChange, PropertiesReadAndWriteThroughQtPropertySystem) {
    // Designer and forms set the controls through these names.
    TBitEditComboBox combo;
    // BitFlags is written while the default 8 items are in place. Setting Items to two names
    // afterwards leaves bit 2 of 0x5 without an item, so the value reads back as 0x1.
    EXPECT_TRUE(combo.setProperty("BitFlags", 0x5));
    EXPECT_TRUE(combo.setProperty("Items", QStringList{"a", "b"}));
    EXPECT_TRUE(combo.setProperty("ColumnCount", 2));
    EXPECT_TRUE(combo.setProperty("FirstBitSym", QChar('A')));
    EXPECT_EQ(combo.property("BitFlags").toInt(), 0x1);
    EXPECT_EQ(combo.GetColumnCount(), 2);
    // With FirstBitSym set to 'A', cell 1 shows 'B', so cell symbols count on from the first
    // symbol.
    EXPECT_EQ(combo.CellSymbol(1), QLatin1Char('B'));
}

} // namespace
