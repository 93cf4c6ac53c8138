/*
 * Builds a current-parameters frame for each edition and checks what it shows and how it behaves.
 * MakeFrame constructs the frame and calls InitCurrentParamsView before any lookup, because the
 * tests find every box and check box by its object name. ShowCurrentParams formats a record into
 * the line edits and check boxes and also keeps the record itself. ReadCurrentParams hands that
 * kept record back instead of parsing the boxes, while ShownTexts reports the texts as they are
 * displayed. The later tests cover focus during a refresh, read-only mode, tab order and the
 * palette of a disabled frame.
 */
#include "ui/views/TCurrentParamsFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

const Edition* const BothEditions[] = {&EditionV3, &EditionV2};

// Every test goes through here, so the frame is always initialised before its children are looked
// up.
std::unique_ptr<TCurrentParamsFrame> MakeFrame(const Edition& edition) {
    auto frame = std::make_unique<TCurrentParamsFrame>(edition);
    frame->InitCurrentParamsView();
    return frame;
}

// Returns a marker instead of the text when the named box is absent, so a missing box fails the
// comparison with a readable value rather than crashing.
QString Text(const QWidget& frame, const char* name) {
    const auto* edit = frame.findChild<QLineEdit*>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<missing>");
}

TEST(CurrentParamsFrame, HasEveryBoxAndCheckBoxOfItsEdition) {
    for (const Edition* edition : BothEditions) {
        const auto frame = MakeFrame(*edition);
        for (const auto& box : views::CurrentParamsBoxes(*edition)) {
            EXPECT_NE(frame->findChild<QLineEdit*>(QString::fromLatin1(box.Name)), nullptr)
                << box.Name;
        }
        // The check box count differs by edition; dGv2 and NS_5_13 exist only in the V3 frame,
        // while NS_5_8 exists in both.
        EXPECT_EQ(frame->findChildren<QCheckBox*>().size(), edition == &EditionV3 ? 70 : 45);
        EXPECT_EQ(frame->findChild<QLineEdit*>(QStringLiteral("dGv2")) != nullptr,
                  edition == &EditionV3);
        EXPECT_EQ(frame->findChild<QCheckBox*>(QStringLiteral("NS_5_13")) != nullptr,
                  edition == &EditionV3);
        EXPECT_NE(frame->findChild<QCheckBox*>(QStringLiteral("NS_5_8")), nullptr);
    }
}

TEST(CurrentParamsFrame, InitCaptionsTheCheckBoxes) {
    const auto frame = MakeFrame(EditionV3);
    const std::pair<const char*, const char*> cases[] = {
        {"NS_1_0", "1.Неисправность ПТ1"},
        {"NS_1_8", "9.Отрицат.небал.ТС1"},
        {"NS_1_13", "E.W1>Wmax1"},
        {"NS_5_8", "9."},
    };
    for (const auto& [name, caption] : cases) {
        EXPECT_EQ(frame->findChild<QCheckBox*>(QString::fromLatin1(name))->text(),
                  QString::fromUtf8(caption));
    }
}

TEST(CurrentParamsFrame, ShowsARecordAndKeepsItForReading) {
    const auto frame = MakeFrame(EditionV3);
    RX58CurrentParams read{};
    // Q1 is set to 99 so that the read below visibly replaces the whole record with the frame's
    // kept one.
    read.Q1 = 99;
    frame->ReadCurrentParams(read);
    EXPECT_EQ(read, RX58CurrentParams{}); // nothing shown yet: the zero record

    frame->ShowCurrentParams({});
    // An all-zero record shows each kind of box in its own fixed format, with a different digit
    // count per field.
    EXPECT_EQ(Text(*frame, "Q1"), "0000000.00000");
    EXPECT_EQ(Text(*frame, "Gm1"), "0.0000");
    EXPECT_EQ(Text(*frame, "t1"), "0.00");
    EXPECT_EQ(Text(*frame, "P1"), "0.000");
    EXPECT_EQ(Text(*frame, "TStime_2_1"), "00:00");

    RX58CurrentParams record{};
    record.dM1 = -1.5;
    record.NS5 = 0x1801;
    record.TworkV5 = 125;
    frame->ShowCurrentParams(record);
    // -1.5 keeps the 13-character width of 0000000.00000: the minus takes one of the seven integer
    // places, leaving six digits before the point.
    EXPECT_EQ(Text(*frame, "dM1"), "-000001.50000");
    // 125 splits as 2×60+5, which is shown as 02:05.
    EXPECT_EQ(Text(*frame, "TworkV5"), "02:05");
    // 0x1801 has bits 0, 11 and 12 set, so exactly those three of the fourteen NS_5 boxes are
    // ticked.
    for (int bit = 0; bit < 14; ++bit) {
        const auto* check = frame->findChild<QCheckBox*>(QStringLiteral("NS_5_%1").arg(bit));
        EXPECT_EQ(check->isChecked(), bit == 0 || bit == 11 || bit == 12) << bit;
    }

    // Typed text is shown (and reaches the report) but never read back.
    frame->findChild<QLineEdit*>(QStringLiteral("dM1"))->setText(QStringLiteral("12,5"));
    frame->ReadCurrentParams(read);
    // The kept record comes back unchanged despite the typed 12,5, while ShownTexts reports the
    // typed text; Ns[4] is the fifth group's bit word.
    EXPECT_EQ(read, record);
    EXPECT_EQ(*frame->ShownTexts().Find("dM1"), "12,5");
    EXPECT_EQ(frame->ShownTexts().Ns[4], 0x1801u);
}

// During monitoring the user may click into a time counter to read or copy
// it: that box keeps its text while the others refresh.
TEST(CurrentParamsFrame, AFocusedEditableTimeBoxKeepsItsText) {
    const auto frame = MakeFrame(EditionV3);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    auto* focused = frame->findChild<QLineEdit*>(QStringLiteral("TStime_1_2"));
    RX58CurrentParams first{};
    // Both time counters get the same values, so the unfocused TStime_1_3 serves as the control
    // for the focused box.
    first.TStime_1_2 = 60;
    first.TStime_1_3 = 60;
    frame->ShowCurrentParams(first);
    focused->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused->hasFocus(); }, 5000));

    RX58CurrentParams second = first;
    second.TStime_1_2 = 120;
    second.TStime_1_3 = 120;
    frame->ShowCurrentParams(second);
    // The focused time box still shows the first record, while its unfocused neighbour has moved
    // on to 02:00.
    EXPECT_EQ(focused->text(), "01:00");
    EXPECT_EQ(Text(*frame, "TStime_1_3"), "02:00");

    // A focused numeric box refreshes; so does the time box once read-only.
    auto* q1 = frame->findChild<QLineEdit*>(QStringLiteral("Q1"));
    q1->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return q1->hasFocus(); }, 5000));
    second.Q1 = 5;
    frame->ShowCurrentParams(second);
    EXPECT_EQ(q1->text(), "0000005.00000");
    focused->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused->hasFocus(); }, 5000));
    frame->SetReadOnly(true);
    frame->ShowCurrentParams(second);
    // Once the frame is read-only, focus no longer protects the box, so it takes 120 as 02:00; the
    // read afterwards returns the second record as shown.
    EXPECT_EQ(focused->text(), "02:00");
    RX58CurrentParams read{};
    frame->ReadCurrentParams(read);
    EXPECT_EQ(read, second);
}

TEST(CurrentParamsFrame, ReadOnlyKeepsTheBoxesFromEditingAndTheCheckBoxesFromClicks) {
    const auto frame = MakeFrame(EditionV2);
    frame->SetReadOnly(true);
    frame->show();
    auto* check = frame->findChild<QCheckBox*>(QStringLiteral("NS_2_3"));
    // Both a mouse click and the space key are tried, since either one can toggle a QCheckBox.
    QTest::mouseClick(check, Qt::LeftButton);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(frame->findChild<QLineEdit*>(QStringLiteral("V5"))->isReadOnly());
    frame->SetReadOnly(false);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(check->isChecked()); // the same click counts on an editable frame
}

} // namespace

namespace {

TEST(CurrentParamsFrame, TabGoesDownEachColumn) {
    const auto frame = MakeFrame(EditionV3);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    frame->findChild<QLineEdit*>(QStringLiteral("dV1"))->setFocus();
    // From dV1, focus moves first to dV2 below it and then to the top of the next column, so the
    // order runs down columns rather than along rows.
    const char* expected[] = {"dV2", "W1", "W2", "Gm1"};
    for (const char* name : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
}

} // namespace

namespace {

// The main window disables this view; its readings must not turn grey.
TEST(CurrentParamsFrame, ADisabledFrameKeepsItsTextsLegible) {
    const auto frame = MakeFrame(EditionV3);
    frame->setEnabled(false);
    for (const char* name : {"Q1", "TStime_2_3"}) {
        const QPalette& palette =
            frame->findChild<QLineEdit*>(QString::fromLatin1(name))->palette();
        // The disabled and active text colours are compared directly, so any greying in the
        // disabled palette fails the test.
        EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text),
                  palette.color(QPalette::Active, QPalette::Text))
            << name;
    }
    // Check boxes draw their caption in the WindowText role rather than Text, so that role is the
    // one compared for them.
    const QPalette& check = frame->findChild<QCheckBox*>(QStringLiteral("NS_1_0"))->palette();
    EXPECT_EQ(check.color(QPalette::Disabled, QPalette::WindowText),
              check.color(QPalette::Active, QPalette::WindowText));
}

} // namespace
