// Where the cells lie, what they show and how a set bit looks on screen.
#include "ItemNames.h"
#include "controls/BitCellGeometry.h"
#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"

#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Concatenates the character shown in each item's cell, in item order.
QString Symbols(const TCustomBitEdit& edit) {
    QString text;
    for (int i = 0; i < int(edit.GetItems().size()); ++i)
        text += edit.CellSymbol(i);
    return text;
}

struct SymbolCase {
    char first;
    int items;
    const char* cells;
};

class CellSymbols : public ::testing::TestWithParam<SymbolCase> {};

// Cell characters count up from the first symbol, and digits run on past '9' into capital letters;
// for example, '5' with eight items gives "56789ABC".
TEST_P(CellSymbols, DigitsRunOnIntoLetters) {
    const SymbolCase c = GetParam();
    TBitEditComboBox combo;
    combo.SetItems(ItemNames(c.items));
    combo.SetFirstBitSym(QLatin1Char(c.first));
    EXPECT_EQ(Symbols(combo), QString::fromLatin1(c.cells));
}

INSTANTIATE_TEST_SUITE_P(Cases, CellSymbols,
                         ::testing::Values(SymbolCase{'0', 12, "0123456789AB"},
                                           SymbolCase{'A', 12, "ABCDEFGHIJKL"},
                                           SymbolCase{'5', 8, "56789ABC"},
                                           SymbolCase{'1', 16, "123456789ABCDEFG"},
                                           SymbolCase{'a', 4, "abcd"}));

// A few fonts the controls may be given: the cells must follow the font,
// hold their character, and tile the grid without overlapping.
struct FontCase {
    const char* family;
    int pixelSize;
    int bitBorder;
    int columns;
};

class CellGeometry : public ::testing::TestWithParam<FontCase> {};

TEST_P(CellGeometry, CellsFollowTheFontAndTileTheGrid) {
    const FontCase c = GetParam();
    QFont font(QString::fromLatin1(c.family));
    font.setPixelSize(c.pixelSize);
    TBitEditComboBox combo;
    combo.setFont(font);
    combo.SetItems(ItemNames(12, QStringLiteral("Название бита %1")));
    combo.SetBitBorder(c.bitBorder);
    combo.SetColumnCount(c.columns);

    const QFontMetrics metrics(font);
    const int size = combo.CellSize();
    // A cell is at least the font height plus both borders plus two frame pixels.
    EXPECT_GE(size, metrics.height() + 2 * c.bitBorder + 2);
    EXPECT_EQ(size, bitcells::CellSize(metrics, c.bitBorder));

    // A column count below 1 puts all 12 cells on one row.
    const int perRow = c.columns >= 1 ? c.columns : 12;
    for (int i = 0; i < 12; ++i) {
        const QRect cell = combo.GetBitRect(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(cell.width(), size - 2 * c.bitBorder);
        EXPECT_EQ(cell.height(), size - 2 * c.bitBorder);
        // Cells start 2 pixels plus the border from the widget edge and step by the cell size. For
        // example, with border 1 and 6 columns, item 7 sits at left 3 + size and top 3 + size.
        EXPECT_EQ(cell.left(), 2 + c.bitBorder + (i % perRow) * size);
        EXPECT_EQ(cell.top(), 2 + c.bitBorder + (i / perRow) * size);
        // The character fits inside the cell's one-pixel frame.
        const QRect glyph = metrics.boundingRect(combo.CellSymbol(i));
        EXPECT_LE(glyph.width(), cell.width() - 2);
        EXPECT_LE(metrics.height(), cell.height() - 2 + 2 * c.bitBorder);
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(cell.intersects(combo.GetBitRect(j))) << "overlaps cell " << j;
    }
    // The preferred size holds every cell and the button beside them.
    const QSize hint = combo.sizeHint();
    combo.resize(hint);
    // At the preferred size, the last cell clears the drop-down button and lies inside the widget.
    EXPECT_FALSE(combo.GetBitRect(11).intersects(combo.GetButtonRect()));
    EXPECT_TRUE(combo.rect().contains(combo.GetBitRect(11)));
}

INSTANTIATE_TEST_SUITE_P(Fonts, CellGeometry,
                         ::testing::Values(FontCase{"DejaVu Sans", 11, 0, 0},
                                           FontCase{"DejaVu Sans", 16, 1, 6},
                                           FontCase{"DejaVu Sans Mono", 24, 2, 4},
                                           FontCase{"DejaVu Serif", 9, 0, 5}));

TEST(CellGeometry, IndexBeyondTheItemsLiesOnTheFirstCell) {
    TBitEditComboBox combo;
    // Both an index of -1 and 8, which is past a default combo's items, fall back to the first
    // cell's rectangle.
    EXPECT_EQ(combo.GetBitRect(8), combo.GetBitRect(0));
    EXPECT_EQ(combo.GetBitRect(-1), combo.GetBitRect(0));
}

TEST(CellGeometry, ListPutsOneCellPerLineWithItsTitleBeside) {
    TBitEditListBox list;
    list.SetBitBorder(1);
    list.resize(200, 200);
    const int size = list.CellSize();
    for (int i = 0; i < 8; ++i) {
        const QRect cell = list.GetBitRect(i);
        const QRect title = list.GetTitleRect(i);
        // List cells stack one per line, each title starts just past its cell at size + 3, and the
        // title reaches 4 pixels short of the right edge of the 200-pixel widget.
        EXPECT_EQ(cell.top(), 2 + 1 + i * size);
        EXPECT_EQ(title.top(), cell.top());
        EXPECT_EQ(title.left(), size + 2 + 1);
        EXPECT_EQ(title.right(), 200 - 2 - 1 - 1);
        EXPECT_GT(title.left(), cell.right());
    }
}

QImage Rendered(QWidget& widget) {
    // The widget is sized to its hint before grabbing, so every cell is inside the captured image.
    widget.resize(widget.sizeHint());
    return widget.grab().toImage();
}

// A pixel inside the cell of item i, clear of its frame and its character.
QColor CellFill(const TCustomBitEdit& edit, const QImage& image, int i) {
    const QRect cell = edit.GetBitRect(i);
    return image.pixelColor(cell.left() + 2, cell.top() + 2);
}

TEST(CellPainting, SetBitsAreFilledWithTheSelectColour) {
    TBitEditComboBox combo;
    combo.SetBitSelectColor(QColor(200, 30, 40));
    // 0x09 sets bits 0 and 3, so only those two cells should be filled.
    combo.SetBitFlags(0x09);
    const QImage image = Rendered(combo);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const bool set = i == 0 || i == 3;
        EXPECT_EQ(CellFill(combo, image, i), set ? QColor(200, 30, 40) : QColor(Qt::white));
    }
}

TEST(CellPainting, InvertedDrawsItemZeroInTheLastCell) {
    TBitEditComboBox combo;
    combo.SetInverted(true);
    combo.SetBitFlags(0x01);
    const QImage image = Rendered(combo);
    const int size = combo.CellSize();
    // Inverted, item 0 takes the rightmost of the eight cells and item 7 the leftmost; with no
    // border these start at 2 + 7 × size and at 2.
    EXPECT_EQ(combo.GetBitRect(0).left(), 2 + 7 * size);
    EXPECT_EQ(combo.GetBitRect(7).left(), 2);
    // The last cell on screen is the black one; the first is white.
    EXPECT_EQ(image.pixelColor(2 + 7 * size + 2, 4), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2 + 2, 4), QColor(Qt::white));
}

TEST(CellPainting, CellCharacterIsWrittenInsideItsCell) {
    // A set cell is black with a white character: some pixels of the cell's
    // inside must be light, or the character was not drawn there.
    TBitEditComboBox combo;
    // 0xFF sets all eight bits, so every cell is black, and a pixel counts as light when its
    // lightness is above 128.
    combo.SetBitFlags(0xFF);
    const QImage image = Rendered(combo);
    for (int i = 0; i < 8; ++i) {
        const QRect inside = combo.GetBitRect(i).adjusted(2, 2, -2, -2);
        int light = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                light += image.pixelColor(x, y).lightness() > 128;
        EXPECT_GT(light, 0) << "cell " << i;
    }
}

} // namespace
