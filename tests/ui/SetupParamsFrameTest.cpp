/*
 * Checks the setup-parameters frame of both editions against its control table and through round
 * trips of records. MakeFrame builds a frame and calls InitSetupParamsView, which fills the lists
 * and sets start values. Find looks controls up by object name, and Read copies the controls into
 * a zeroed RX58SetupParams. Records go in with ShowSetupParams and come back with ReadSetupParams;
 * the results are compared as encoded images from test_support. Focus, typing and scrolling are
 * driven with QTest on frames that are shown.
 */
#include "support/SetupRecordSamples.h"
#include "ui/views/TSetupParamsFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Loops over this array test V3 first, then V2.
const Edition* const BothEditions[] = {&EditionV3, &EditionV2};

std::unique_ptr<TSetupParamsFrame> MakeFrame(const Edition& edition) {
    auto frame = std::make_unique<TSetupParamsFrame>(edition);
    // Tests rely on this call having run: before it the lists are empty and the start values
    // unset.
    frame->InitSetupParamsView();
    return frame;
}

template <class W>
W* Find(const QWidget& frame, const char* name) {
    return frame.findChild<W*>(QString::fromLatin1(name));
}

RX58SetupParams Read(const TSetupParamsFrame& frame) {
    // The record is value-initialized, so any field the frame does not write reads as zero.
    RX58SetupParams record{};
    frame.ReadSetupParams(record);
    return record;
}

TEST(SetupParamsFrame, EveryControlHasItsNameAndKind) {
    for (const Edition* edition : BothEditions) {
        const auto frame = MakeFrame(*edition);
        // SetupParamsControls lists the name and kind of each control for one edition; each entry
        // must match a widget of the expected Qt class.
        for (const auto& control : views::SetupParamsControls(*edition)) {
            QWidget* widget = Find<QWidget>(*frame, control.Name);
            ASSERT_NE(widget, nullptr) << control.Name;
            const char* expected = "";
            switch (control.Kind) {
            case views::SetupControlKind::Edit:
                expected = "QLineEdit";
                break;
            case views::SetupControlKind::List:
            case views::SetupControlKind::EditableList:
                expected = "QComboBox";
                // A plain list and an editable list are both QComboBox; isEditable tells them
                // apart.
                EXPECT_EQ(static_cast<QComboBox*>(widget)->isEditable(),
                          control.Kind == views::SetupControlKind::EditableList)
                    << control.Name;
                break;
            case views::SetupControlKind::Spin:
                expected = "QSpinBox";
                break;
            case views::SetupControlKind::TimePicker:
                expected = "QTimeEdit";
                break;
            case views::SetupControlKind::DatePicker:
            // A season picker is also a QDateEdit, shown as day and month only (see the "dd / MM"
            // check below).
            case views::SetupControlKind::SeasonPicker:
                expected = "QDateEdit";
                break;
            }
            // className is compared exactly, so a subclass of the expected widget would not match.
            EXPECT_STREQ(widget->metaObject()->className(), expected) << control.Name;
        }
    }
    const auto v3 = MakeFrame(EditionV3);
    const auto v2 = MakeFrame(EditionV2);
    EXPECT_EQ(Find<QSpinBox>(*v3, "RtcCorrection")->minimum(), -30);
    EXPECT_EQ(Find<QSpinBox>(*v3, "RtcCorrection")->maximum(), 30);
    EXPECT_EQ(Find<QSpinBox>(*v3, "MounthDayCreate")->value(), 1);
    EXPECT_EQ(Find<QDateEdit>(*v3, "WinterStart")->displayFormat(), "dd / MM");
    // These V3 controls have no counterpart in the V2 frame.
    EXPECT_EQ(Find<QWidget>(*v2, "tmin1"), nullptr);
    EXPECT_EQ(Find<QWidget>(*v2, "W2max"), nullptr);
    EXPECT_EQ(Find<QWidget>(*v2, "ChanelReaction_dPReactionArray"), nullptr);
}

TEST(SetupParamsFrame, PagesInVersion3AndNoneInVersion2) {
    const auto v3 = MakeFrame(EditionV3);
    auto* pages = Find<QTabWidget>(*v3, "PageControl1");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(3), "Реакции на НС");
    EXPECT_TRUE(pages->isAncestorOf(Find<QWidget>(*v3, "Gmax5")));
    EXPECT_TRUE(pages->isAncestorOf(Find<QWidget>(*v3, "ChanelReaction_WminMaxReactionArray")));
    // W1min sits in the main column, outside the tabs.
    EXPECT_FALSE(pages->isAncestorOf(Find<QWidget>(*v3, "W1min")));
    pages->setCurrentIndex(2);
    // Calling InitSetupParamsView again sends the tabs back to the first page, here from index 2
    // to 0.
    v3->InitSetupParamsView();
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Find<QTabWidget>(*MakeFrame(EditionV2), "PageControl1"), nullptr);
}

TEST(SetupParamsFrame, InitFillsTheListsFromTheEnumerations) {
    // Each row gives a list, its item count and its first text. The same list can differ by
    // edition: ThermoSheme1 has 11 items in V3 but 9 in V2. maxVisibleItems equals the count, so
    // the whole list drops down without scrolling, and no item is selected until a record is
    // shown.
    const struct {
        const Edition* Ed;
        const char* Name;
        int Count;
        const char* First;
    } cases[] = {
        {&EditionV3, "MeasurePeriod", 2, "ЛЕТНИЙ"},
        {&EditionV3, "ThermoSheme1", 11, "ОТОПЛ_1"},
        {&EditionV2, "ThermoSheme1", 9, "ОТОПЛ_1"},
        {&EditionV3, "ThermoSheme2", 8, "ВЫКЛ"},
        {&EditionV3, "ChanelReaction_G_MIN", 5, "Нет теста"},
        {&EditionV2, "ChanelReaction_DISBALANSE_2", 7, "Нет теста"},
        {&EditionV3, "ImpulseWeight5", 15, "0.001"},
        {&EditionV3, "PressureSensorCurrent4", 2, "0..5 мА"},
    };
    for (const auto& c : cases) {
        const auto frame = MakeFrame(*c.Ed);
        auto* combo = Find<QComboBox>(*frame, c.Name);
        ASSERT_NE(combo, nullptr) << c.Name;
        EXPECT_EQ(combo->count(), c.Count) << c.Name;
        EXPECT_EQ(combo->itemText(0), QString::fromUtf8(c.First)) << c.Name;
        EXPECT_EQ(combo->maxVisibleItems(), c.Count) << c.Name;
        EXPECT_EQ(combo->currentIndex(), -1) << c.Name;
    }
}

// A technician reads a device and writes its setup back without touching
// anything: the device gets the registers it already holds.
TEST(SetupParamsFrame, ShowingAndReadingBackKeepsEveryRegister) {
    for (const Edition* edition : BothEditions) {
        const auto frame = MakeFrame(*edition);
        RX58SetupParams fromDevice{};
        // The record is decoded from an encoded image of BusyRecord, as it would be read from the
        // device.
        DecodeSetupParams(*edition,
                          test_support::SetupImage(*edition, test_support::BusyRecord()).data(),
                          fromDevice);
        // The flag is set before showing to check that the frame does not carry it back. It is
        // cleared again before the comparison, so the images can be equal.
        fromDevice.ArchiveResetPending = true;
        frame->ShowSetupParams(fromDevice);
        const RX58SetupParams back = Read(*frame);
        EXPECT_FALSE(back.ArchiveResetPending);
        fromDevice.ArchiveResetPending = false;
        // Comparing encoded images rather than structs compares exactly the registers that would
        // be written.
        EXPECT_EQ(test_support::SetupImage(*edition, back),
                  test_support::SetupImage(*edition, fromDevice))
            << "edition " << edition->Name;
        // Examples of the display formats: three decimals, seven-digit pulse weights, a five-digit
        // zero-padded serial, a day and month, and seconds in the time.
        EXPECT_EQ(Find<QLineEdit>(*frame, "Kprev")->text(), "1.234");
        EXPECT_EQ(Find<QComboBox>(*frame, "ImpulseWeight3")->currentText(), "0.1234567");
        EXPECT_EQ(Find<QLineEdit>(*frame, "SerialNum")->text(), "00042");
        EXPECT_EQ(Find<QDateEdit>(*frame, "SummerStart")->text(), "15 / 04");
        EXPECT_EQ(Find<QTimeEdit>(*frame, "CurrentTime")->text(), "23:59:58");
    }
}

TEST(SetupParamsFrame, ACodeWithoutAnItemShowsNoSelectionAndReadsBackAsZero) {
    const auto frame = MakeFrame(EditionV3);
    RX58SetupParams record = test_support::BusyRecord();
    // 261 matches none of the eight ThermoSheme2 items, while MeasurePeriod 0 selects its first
    // item.
    record.ThermoSheme2 = 261;
    record.MeasurePeriod = 0;
    frame->ShowSetupParams(record);
    EXPECT_EQ(Find<QComboBox>(*frame, "ThermoSheme2")->currentIndex(), -1);
    EXPECT_EQ(Read(*frame).ThermoSheme2, 0);
    EXPECT_EQ(Find<QComboBox>(*frame, "MeasurePeriod")->currentText(), "ЛЕТНИЙ");
}

TEST(SetupParamsFrame, APulseWeightOutsideTheItemsRoundTrips) {
    const auto frame = MakeFrame(EditionV2);
    RX58SetupParams record{};
    // These values are shown as text in the editable list and read back as the same number.
    record.ImpulseWeight2 = 0.25;
    record.ImpulseWeight3 = 0.01;
    frame->ShowSetupParams(record);
    EXPECT_EQ(Find<QComboBox>(*frame, "ImpulseWeight2")->currentText(), "0.25");
    EXPECT_EQ(Find<QComboBox>(*frame, "ImpulseWeight3")->currentText(), "0.01");
    EXPECT_DOUBLE_EQ(Read(*frame).ImpulseWeight2, 0.25);
}

TEST(SetupParamsFrame, TypedTextsReadBackByTheNumberRules) {
    const auto frame = MakeFrame(EditionV3);
    frame->ShowSetupParams(test_support::BusyRecord());
    // keyClicks sends real key events, so the frame is shown first.
    frame->show();
    auto* gmin = Find<QLineEdit>(*frame, "Gmin1");
    gmin->clear();
    // A comma is accepted as the decimal separator: "1,5" reads back as 1.5.
    QTest::keyClicks(gmin, "1,5");
    EXPECT_DOUBLE_EQ(Read(*frame).Gmin1, 1.5);
    // Text that is not a number reads back as 0, and so does an emptied serial number.
    gmin->setText("abc");
    EXPECT_EQ(Read(*frame).Gmin1, 0);
    Find<QLineEdit>(*frame, "SerialNum")->clear();
    EXPECT_EQ(Read(*frame).SerialNum, 0);
    // Typing into a pulse-weight list gives the typed value, neither an
    // added item nor the first item that starts with the text.
    auto* weight = Find<QComboBox>(*frame, "ImpulseWeight1");
    weight->lineEdit()->clear();
    QTest::keyClicks(weight->lineEdit(), "0");
    QTest::keyClick(weight->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(weight->currentText(), "0");
    // The count stays at 15: Return added no item, and "0" was not completed to the first item
    // starting with it, "0.001".
    EXPECT_EQ(weight->count(), 15);
    EXPECT_EQ(Read(*frame).ImpulseWeight1, 0);
}

TEST(SetupParamsFrame, BeforeAnyShowTheControlsReadAsTheirStartValues) {
    const auto frame = MakeFrame(EditionV3);
    const RX58SetupParams record = Read(*frame);
    // MounthDayCreate starts at 1, as its spin box does; the other fields checked here start at
    // zero.
    EXPECT_EQ(record.MounthDayCreate, 1);
    EXPECT_EQ(record.RtcCorrection, 0);
    EXPECT_FALSE(record.ChanelV5Enable);
    EXPECT_EQ(record.ThermoSheme1, 0);
    EXPECT_EQ(record.CurrentDate, 0);
}

} // namespace

namespace {

// The name of the control that has the focus (an editable list's line edit
// counts as its list).
QString FocusedControl() {
    QWidget* focused = QApplication::focusWidget();
    // Climbs from the focused widget to the nearest ancestor with an object name, so an editable
    // list's inner line edit reports the list's name.
    while (focused && focused->objectName().isEmpty()) {
        focused = focused->parentWidget();
    }
    return focused ? focused->objectName() : QString();
}

TEST(SetupParamsFrame, TabGoesDownTheMainColumnAndOnToThePages) {
    const auto frame = MakeFrame(EditionV3);
    frame->show();
    frame->activateWindow();
    // Keyboard focus needs an active window, so the test waits for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    Find<QLineEdit>(*frame, "Kprev")->setFocus();
    // setFocus may take effect only after events are processed, so the test polls for up to five
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FocusedControl() == "Kprev"; }, 5000));
    const char* expected[] = {"W1min", "W1max", "W2min", "W2max", "ImpulseWeight1"};
    for (const char* name : expected) {
        // Tab goes to whatever widget holds focus, which for an editable list is its line edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(FocusedControl(), name);
    }
}

} // namespace

namespace {

// A small screen or a large font must not force the window beyond the
// screen: the views scroll instead.
TEST(SetupParamsFrame, ScrollsRatherThanDemandingItsFullSize) {
    for (const Edition* edition : BothEditions) {
        const auto frame = MakeFrame(*edition);
        const QSize full = frame->sizeHint();
        // The minimum size hint must be under half the full hint in both directions, so a small
        // screen does not force the frame to its full size.
        EXPECT_LT(frame->minimumSizeHint().width(), full.width() / 2);
        EXPECT_LT(frame->minimumSizeHint().height(), full.height() / 2);
        // At half its hinted size the content cannot fit, so a vertical scroll bar must appear
        // once layout has run.
        frame->resize(full / 2);
        frame->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->verticalScrollBar()->isVisible(); }, 5000));
        EXPECT_GT(frame->verticalScrollBar()->maximum(), 0);
    }
}

} // namespace
