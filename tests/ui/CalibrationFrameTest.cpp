/*
 * Tests TCalibrationFrame by finding its widgets by object name: which fields are editable, the
 * captions of check boxes, buttons and labels, and the tab order. It also checks the buttons that
 * fill a field with the mean of the checked ADC codes or copy a single code, and the round trip of
 * values between RX58CurrentParams or RX58Calibration and the edits, including negative and
 * out-of-range numbers. Get reports a missing widget but lets the test go on. Type and Click drive
 * the widgets through simulated keys and mouse clicks rather than setters, as a user would.
 */
#include "ui/views/TCalibrationFrame.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CalibrationFrame : public ::testing::Test {
protected:
    template <class T = QLineEdit>
    T* Get(const char* name) {
        // Object names are plain ASCII, so Latin-1 conversion is enough.
        T* w = frame.findChild<T*>(QString::fromLatin1(name));
        // EXPECT_NE records the missing name but does not stop the test, so null can still be
        // returned.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Text(const char* name) { return Get(name)->text(); }
    void Type(const char* name, const QString& text) {
        QLineEdit* edit = Get(name);
        // Clearing first matters because keyClicks inserts at the cursor instead of replacing the
        // text.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // mouseClick sends real press and release events to the button.
    void Click(const char* name) { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }

    TCalibrationFrame frame;
};

TEST_F(CalibrationFrame, ControlsAndTheirCaptions) {
    // All eighteen code and calibration fields must be editable.
    for (const char* name :
         {"AdcCode_t1", "AdcCode_t2", "AdcCode_t3", "AdcCode_t4", "AdcCode_P1", "AdcCode_P2",
          "AdcCode_P3", "AdcCode_P4", "R100", "R700", "I20_1", "I20_2", "I20_3", "I20_4",
          "I_OFFSET_1", "I_OFFSET_2", "I_OFFSET_3", "I_OFFSET_4"})
        EXPECT_FALSE(Get(name)->isReadOnly()) << name;
    for (int i = 1; i <= 4; ++i) {
        const QByteArray name = QByteArray("CheckBoxCode_t") + QByteArray::number(i);
        QCheckBox* box = Get<QCheckBox>(name.constData());
        // Every code box starts checked, so a fresh frame averages all four codes.
        EXPECT_TRUE(box->isChecked()) << "checked at start";
        EXPECT_EQ(box->text(), QStringLiteral("Код t%1").arg(i));
    }
    const std::pair<const char*, const char*> buttons[] = {{"ButtonR100", "R100"},
                                                           {"ButtonR700", "R700"},
                                                           {"Button_I20_1", "I20_1"},
                                                           {"Button_I20_2", "I20_2"},
                                                           {"Button_I20_3", "I20_3"},
                                                           {"Button_I20_4", "I20_4"},
                                                           {"Button_I_OFFSET", "I_OFFSET_1"},
                                                           {"GetCalibration", "Считать"},
                                                           {"SetCalibration", "Записать"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Get<QPushButton>(name)->text(), QString::fromUtf8(caption)) << name;
    QStringList labels;
    for (const QLabel* label : frame.findChildren<QLabel*>())
        labels << label->text();
    // Labels are matched by text, because they are found without object names.
    for (const char* caption : {"Код P1", "Код P4", "R100", "I20_3", "I_OFFSET_4"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
}

TEST_F(CalibrationFrame, TabOrder) {
    const char* expected[] = {"AdcCode_t1",
                              "AdcCode_t2",
                              "AdcCode_t3",
                              "AdcCode_t4",
                              "AdcCode_P1",
                              "AdcCode_P2",
                              "AdcCode_P3",
                              "AdcCode_P4",
                              "CheckBoxCode_t1",
                              "CheckBoxCode_t2",
                              "CheckBoxCode_t3",
                              "CheckBoxCode_t4",
                              "ButtonR100",
                              "ButtonR700",
                              "Button_I20_1",
                              "Button_I20_2",
                              "Button_I20_3",
                              "Button_I20_4",
                              "Button_I_OFFSET",
                              "R100",
                              "R700",
                              "I20_1",
                              "I20_2",
                              "I20_3",
                              "I20_4",
                              "I_OFFSET_1",
                              "GetCalibration",
                              "SetCalibration",
                              "I_OFFSET_2",
                              "I_OFFSET_3",
                              "I_OFFSET_4"};
    QWidget* w = Get("AdcCode_t1");
    for (const char* name : expected) {
        ASSERT_EQ(w->objectName(), QString::fromLatin1(name));
        // Only widgets that take focus by Tab are compared, so labels and other non-focusable
        // widgets in the chain are skipped.
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !(w->focusPolicy() & Qt::TabFocus));
    }
}

TEST_F(CalibrationFrame, MeanOfTheCheckedCodes) {
    Type("AdcCode_t1", "1000");
    Type("AdcCode_t2", "1001");
    Type("AdcCode_t3", "5000");
    // An empty t4 field tests how a blank code is counted.
    Type("AdcCode_t4", "");
    for (const char* name :
         {"CheckBoxCode_t1", "CheckBoxCode_t2", "CheckBoxCode_t3", "CheckBoxCode_t4"})
        Get<QCheckBox>(name)->setChecked(false);
    // R100 is given 77 first, so that the reset to 0 is visible.
    Type("R100", "77");
    Click("ButtonR100");
    EXPECT_EQ(Text("R100"), QStringLiteral("0")) << "no box checked";

    Get<QCheckBox>("CheckBoxCode_t1")->setChecked(true);
    Get<QCheckBox>("CheckBoxCode_t2")->setChecked(true);
    // Codes 1000 and 1001 give a mean of 1000.5, shown as 1000.
    Click("ButtonR700");
    EXPECT_EQ(Text("R700"), QStringLiteral("1000"));

    Get<QCheckBox>("CheckBoxCode_t4")->setChecked(true);
    // With t4 checked but empty, (1000 + 1001 + 0) / 3 = 667.
    Click("ButtonR100");
    EXPECT_EQ(Text("R100"), QStringLiteral("667")) << "the empty box counts as 0";
}

TEST_F(CalibrationFrame, NegativeCodeThroughOffsetsAndBack) {
    RX58CurrentParams current{};
    // 65535 must show as unsigned, and the P codes as signed, down to -32768.
    current.AdcCode_t1 = 65535;
    current.AdcCode_P1 = -5;
    current.AdcCode_P2 = 300;
    current.AdcCode_P3 = 1;
    current.AdcCode_P4 = -32768;
    frame.ShowAdcCodes(current);
    EXPECT_EQ(Text("AdcCode_t1"), QStringLiteral("65535"));
    EXPECT_EQ(Text("AdcCode_P1"), QStringLiteral("-5"));

    // The offset button fills all four I_OFFSET fields, from codes P1 to P4.
    Click("Button_I_OFFSET");
    EXPECT_EQ(Text("I_OFFSET_1"), QStringLiteral("-5"));
    EXPECT_EQ(Text("I_OFFSET_4"), QStringLiteral("-32768"));
    // Button_I20_2 copies only P2, 300, into its own field.
    Click("Button_I20_2");
    EXPECT_EQ(Text("I20_2"), QStringLiteral("300"));
    EXPECT_EQ(Text("I20_1"), QString()) << "only its own number";

    // 70000 does not fit in 16 bits, and abc is not a number.
    Type("R100", "70000");
    Type("I20_3", "abc");
    RX58Calibration record{};
    record.R160 = 1600;
    record.R500 = 5000;
    record.I20_3 = 99;
    // R160 and R500 have no fields on the frame, so they must keep the record's values.
    frame.ReadCalibration(record);
    // -5 is stored as the 16-bit pattern 0xFFFB.
    EXPECT_EQ(static_cast<std::uint16_t>(record.I_OFFSET_1), 0xFFFB);
    EXPECT_EQ(record.I20_2, 300);
    // 70000 wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(record.R100, 4464);
    EXPECT_EQ(record.I20_3, 0);
    EXPECT_EQ(record.R160, 1600);
    EXPECT_EQ(record.R500, 5000);

    // Showing the record back must give the signed text -5 and the wrapped 4464.
    frame.ShowCalibration(record);
    EXPECT_EQ(Text("I_OFFSET_1"), QStringLiteral("-5"));
    EXPECT_EQ(Text("R100"), QStringLiteral("4464"));
    EXPECT_EQ(Text("I20_3"), QStringLiteral("0"));
}

TEST_F(CalibrationFrame, DeviceButtonsOnlySignal) {
    QSignalSpy reads(&frame, &TCalibrationFrame::ReadCalibrationRequested);
    QSignalSpy writes(&frame, &TCalibrationFrame::WriteCalibrationRequested);
    // Each button only emits its request signal, once per click; the frame does nothing else with
    // the device.
    Click("GetCalibration");
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(writes.count(), 0);
    Click("SetCalibration");
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(writes.count(), 1);
}

} // namespace
