// The two settings dialogs: first-start defaults, OK stores, Cancel does
// not, and a store that cannot be written is told about.
#include "WindowFixture.h"
#include "persistence/ProgramKeys.h"
#include "persistence/RegistryDocument.h"
#include "support/TempFolder.h"
#include "ui/dialogs/TChanelSetup.h"
#include "ui/dialogs/TReadParamsSetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <fstream>
#include <gtest/gtest.h>

using namespace window_testing;

namespace {

// Finds a child by object name and records a non-fatal failure that names it when it is absent, so
// every lookup in these tests reports which widget is missing.
template <class W>
W* Child(QWidget& dialog, const char* name) {
    W* w = dialog.findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// Each test gets a fresh temporary folder with the settings store file inside it, so stored values
// never carry over between tests.
class DialogsTest : public ::testing::Test {
protected:
    TempFolder folder;
    persistence::SettingsStore store{folder / persistence::StoreFileName};

    // Builds the dialog's inputs: the store, no choice kept from the run, two port names for the
    // port list, and the given modem names. The last test shows that the second field takes a
    // run's collected choice.
    TChanelSetup::Sources Sources(std::vector<std::string> modems = {}) {
        return {store, std::nullopt, {"/dev/ttyS0", "/dev/ttyUSB0"}, std::move(modems)};
    }
};

TEST_F(DialogsTest, ChanelSetupFirstStartShowsTheDefaultsAndStoresNothingUntilOk) {
    TChanelSetup dialog(Sources());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Настройка подключения");
    EXPECT_EQ(Child<QComboBox>(dialog, "ChanelCombo")->currentText().toStdString(), "COM порт");
    // COM1 is shown even though it is not one of the two listed port names; the count checks only
    // the list's entries.
    EXPECT_EQ(Child<QComboBox>(dialog, "ComPortCombo")->currentText().toStdString(), "COM1");
    EXPECT_EQ(Child<QComboBox>(dialog, "ComPortCombo")->count(), 2);
    EXPECT_TRUE(Child<QComboBox>(dialog, "ModemCombo")->currentText().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(dialog, "PhoneNumber")->text().isEmpty());
    EXPECT_EQ(Child<QSpinBox>(dialog, "MonitoringInterval")->value(), 6);
    EXPECT_EQ(Child<QSpinBox>(dialog, "NetAddress")->value(), 0);
    EXPECT_EQ(Child<QCheckBox>(dialog, "FastExchange")->text().toStdString(), "Быстрый обмен");
    EXPECT_FALSE(Child<QCheckBox>(dialog, "FastExchange")->isChecked()) << "an old store: off";
    // With the first connection kind, only the port combo is enabled; the modem and phone fields
    // turn on only after index 1 is chosen below.
    EXPECT_TRUE(Child<QComboBox>(dialog, "ComPortCombo")->isEnabled());
    EXPECT_FALSE(Child<QComboBox>(dialog, "ModemCombo")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(dialog, "PhoneNumber")->isEnabled());
    // The key exists after loading but holds no values.
    const persistence::RegistryDocument stored = store.Read();
    EXPECT_TRUE(stored.HasKey(persistence::ChanelSetupKey));
    EXPECT_TRUE(stored.ValueNames(persistence::ChanelSetupKey).empty());

    Child<QComboBox>(dialog, "ChanelCombo")->setCurrentIndex(1);
    EXPECT_FALSE(Child<QComboBox>(dialog, "ComPortCombo")->isEnabled());
    EXPECT_TRUE(Child<QComboBox>(dialog, "ModemCombo")->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(dialog, "PhoneNumber")->isEnabled());
    // Rejecting after switching to index 1 must leave the stored kind at its default of 0.
    dialog.reject();
    RX58ChanelSetup loaded{};
    loaded.Load(store);
    EXPECT_EQ(loaded.CurrentChanel, 0);
}

TEST_F(DialogsTest, ChanelSetupOkStoresWhatWasTypedAndReopensWithIt) {
    {
        // The dialog lives in its own scope, so the values checked below are read back from the
        // store and not from the widgets.
        TChanelSetup dialog(Sources());
        Child<QComboBox>(dialog, "ChanelCombo")->setCurrentIndex(1);
        Child<QComboBox>(dialog, "ComPortCombo")->setEditText(QStringLiteral("/tmp/any path "));
        Child<QComboBox>(dialog, "ModemCombo")->setEditText(QStringLiteral("Модем на ttyS1"));
        Child<QLineEdit>(dialog, "PhoneNumber")->setText(QStringLiteral("8-800-1"));
        Child<QSpinBox>(dialog, "NetAddress")->setValue(17);
        Child<QSpinBox>(dialog, "MonitoringInterval")->setValue(30);
        Child<QCheckBox>(dialog, "FastExchange")->setChecked(true);
        dialog.accept();
        EXPECT_TRUE(dialog.Stored());
    }
    RX58ChanelSetup loaded{};
    loaded.Load(store);
    EXPECT_EQ(loaded.CurrentChanel, 1);
    EXPECT_EQ(loaded.ComPortName, "/tmp/any path "); // as typed, not trimmed
    EXPECT_EQ(loaded.ModemName, "Модем на ttyS1");
    EXPECT_EQ(loaded.PhoneNumber, "8-800-1");
    EXPECT_EQ(loaded.NetAddress, 17);
    EXPECT_EQ(loaded.MonitoringInterval, 30);
    EXPECT_EQ(loaded.FastExchange, 1);

    // A new dialog reads the same store and must show the accepted kind, port, address and switch.
    TChanelSetup again(Sources());
    EXPECT_EQ(Child<QComboBox>(again, "ChanelCombo")->currentIndex(), 1);
    EXPECT_EQ(Child<QComboBox>(again, "ComPortCombo")->currentText().toStdString(),
              "/tmp/any path ");
    EXPECT_EQ(Child<QSpinBox>(again, "NetAddress")->value(), 17);
    EXPECT_TRUE(Child<QCheckBox>(again, "FastExchange")->isChecked());
}

TEST_F(DialogsTest, ChanelSetupNetworkAdapterIsKindTwoWithItsHostAndPorts) {
    {
        TChanelSetup dialog(Sources());
        EXPECT_FALSE(Child<QLineEdit>(dialog, "AdapterHost")->isEnabled());
        EXPECT_EQ(Child<QSpinBox>(dialog, "AdapterDataPort")->value(), 4001);
        EXPECT_EQ(Child<QSpinBox>(dialog, "AdapterCommandPort")->value(), 966);
        // Index 2 enables the adapter host and ports and disables the serial and phone fields.
        Child<QComboBox>(dialog, "ChanelCombo")->setCurrentIndex(2);
        EXPECT_EQ(Child<QComboBox>(dialog, "ChanelCombo")->currentText().toStdString(),
                  "Сетевой адаптер");
        EXPECT_FALSE(Child<QComboBox>(dialog, "ComPortCombo")->isEnabled());
        EXPECT_FALSE(Child<QLineEdit>(dialog, "PhoneNumber")->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(dialog, "AdapterHost")->isEnabled());
        EXPECT_TRUE(Child<QSpinBox>(dialog, "AdapterCommandPort")->isEnabled());
        // The spaces around the host show that the host, unlike the port name, is trimmed when it
        // is stored.
        Child<QLineEdit>(dialog, "AdapterHost")->setText(QStringLiteral(" 192.168.1.20 "));
        Child<QSpinBox>(dialog, "AdapterDataPort")->setValue(4003);
        Child<QSpinBox>(dialog, "AdapterCommandPort")->setValue(968);
        dialog.accept();
        EXPECT_TRUE(dialog.Stored());
    }
    RX58ChanelSetup loaded{};
    loaded.Load(store);
    EXPECT_EQ(loaded.CurrentChanel, 2);
    EXPECT_EQ(loaded.AdapterHost, "192.168.1.20") << "no spaces around a host name";
    EXPECT_EQ(loaded.AdapterDataPort, 4003);
    EXPECT_EQ(loaded.AdapterCommandPort, 968);
    EXPECT_EQ(loaded.ComPortName, "COM1") << "the other kinds' values stay";

    TChanelSetup again(Sources());
    EXPECT_EQ(Child<QComboBox>(again, "ChanelCombo")->currentIndex(), 2);
    EXPECT_EQ(Child<QLineEdit>(again, "AdapterHost")->text().toStdString(), "192.168.1.20");
    EXPECT_EQ(Child<QSpinBox>(again, "AdapterDataPort")->value(), 4003);
}

TEST_F(DialogsTest, ChanelSetupRefusesANetworkAdapterWithoutAHost) {
    TChanelSetup dialog(Sources());
    dialog.show();
    Child<QComboBox>(dialog, "ChanelCombo")->setCurrentIndex(2);
    // A host made only of spaces counts as empty, since it is trimmed before the check.
    Child<QLineEdit>(dialog, "AdapterHost")->setText(QStringLiteral("   "));
    // Set up before accept() so that the problem box raised during accept() gets OK pressed.
    ModalAnswer told(Press(QMessageBox::Ok), QStringLiteral("ChanelSetupProblem"));
    dialog.accept();
    EXPECT_TRUE(told.Answered());
    EXPECT_EQ(told.Text.toStdString(),
              "Не задан адрес сетевого адаптера: укажите его имя или IP-адрес");
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for the address";
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.Stored());
    RX58ChanelSetup loaded{};
    loaded.Load(store);
    EXPECT_EQ(loaded.CurrentChanel, 0) << "nothing was stored";

    // Another kind of connection needs no adapter address.
    Child<QComboBox>(dialog, "ChanelCombo")->setCurrentIndex(0);
    dialog.accept();
    EXPECT_TRUE(dialog.Stored());
}

TEST_F(DialogsTest, ChanelSetupIntervalBelowTheRangeIsStoredAtItsBound) {
    // Writes an interval of 1 straight through the settings type, which bypasses the dialog's
    // range.
    RX58ChanelSetup setup{};
    setup.Load(store);
    setup.MonitoringInterval = 1;
    ASSERT_TRUE(setup.Save(store));
    TChanelSetup dialog(Sources({"Модем 1"}));
    // The spin box raises the stored 1 to its minimum of 2, and accepting stores that 2, so the
    // out-of-range value does not survive a round trip.
    EXPECT_EQ(Child<QSpinBox>(dialog, "MonitoringInterval")->value(), 2);
    EXPECT_EQ(Child<QComboBox>(dialog, "ModemCombo")->count(), 1);
    dialog.accept();
    RX58ChanelSetup loaded{};
    loaded.Load(store);
    EXPECT_EQ(loaded.MonitoringInterval, 2);
}

TEST_F(DialogsTest, ReadParamsFirstStartDefaultsAndOkCancel) {
    {
        // CheckBox1 and CheckBox2 are both ticked and disabled, so those two parts cannot be
        // deselected; the other four start ticked on a first start.
        TReadParamsSetupDialog dialog(store);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Чтение параметров");
        EXPECT_EQ(Child<QCheckBox>(dialog, "CheckBox2")->text().toStdString(),
                  "Настроечные  параметры");
        for (const char* name : {"CheckBox1", "CheckBox2"}) {
            EXPECT_TRUE(Child<QCheckBox>(dialog, name)->isChecked());
            EXPECT_FALSE(Child<QCheckBox>(dialog, name)->isEnabled());
        }
        for (const char* name : {"CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"})
            EXPECT_TRUE(Child<QCheckBox>(dialog, name)->isChecked()) << name;
        EXPECT_TRUE(Child<QRadioButton>(dialog, "RadioButton1")->isChecked());
        EXPECT_FALSE(Child<QGroupBox>(dialog, "GroupBox2")->isEnabled());
        EXPECT_EQ(Child<QDateEdit>(dialog, "DateTimePicker1")->date(), QDate(2012, 1, 1));
        EXPECT_EQ(Child<QDateEdit>(dialog, "DateTimePicker2")->date(), QDate(2012, 1, 1));
        // Unticking and then cancelling must leave the journal flag as the first start stored it.
        Child<QCheckBox>(dialog, "CheckBox6")->setChecked(false);
        dialog.reject();
    }
    ReadSettings loaded{};
    loaded.Load(store);
    EXPECT_TRUE(loaded.ReadJournal); // Cancel stored nothing
    {
        TReadParamsSetupDialog dialog(store);
        Child<QCheckBox>(dialog, "CheckBox6")->setChecked(false);
        dialog.accept();
    }
    loaded.Load(store);
    EXPECT_FALSE(loaded.ReadJournal);
    EXPECT_TRUE(loaded.ReadHourArchive);
    // The untouched start date keeps the store's default value.
    EXPECT_EQ(loaded.StartInterval, persistence::DefaultIntervalDate);
    TReadParamsSetupDialog again(store);
    EXPECT_FALSE(Child<QCheckBox>(again, "CheckBox6")->isChecked());
}

TEST_F(DialogsTest, ReadParamsKeepsAnUnknownModeAndTheDatesThroughOk) {
    // A ReadInterval of 5 matches none of the three radio buttons, and both dates carry fractional
    // days.
    ReadSettings hand{};
    hand.Load(store);
    hand.ReadInterval = 5;
    hand.StartInterval = 43000.75;
    hand.FinishInterval = 43100.25;
    ASSERT_TRUE(hand.Save(store));
    // Three rounds of OK show that a mode with no button and the fractional parts both survive
    // repeated storing, even though a QDateEdit holds only whole dates.
    for (int round = 0; round < 3; ++round) {
        TReadParamsSetupDialog dialog(store);
        for (const char* name : {"RadioButton1", "RadioButton2", "RadioButton3"})
            EXPECT_FALSE(Child<QRadioButton>(dialog, name)->isChecked()) << name;
        dialog.accept();
    }
    ReadSettings loaded{};
    loaded.Load(store);
    EXPECT_EQ(loaded.ReadInterval, 5);
    EXPECT_EQ(loaded.StartInterval, 43000.75);
    EXPECT_EQ(loaded.FinishInterval, 43100.25);
}

TEST_F(DialogsTest, AStoreThatCannotBeWrittenIsToldAndTheChoiceKeptForTheRun) {
    // A file stands where the settings folder should be: no user, root
    // included, can store there.
    const auto blocker = folder / "not-a-folder";
    { std::ofstream(blocker) << "x"; }
    // The store file's path runs through a regular file, so its folder can never be created.
    persistence::SettingsStore readOnly(blocker / "Veldrin" / persistence::StoreFileName);

    // No port or modem names are passed; only the interval matters here.
    TChanelSetup dialog({readOnly, std::nullopt, {}, {}});
    Child<QSpinBox>(dialog, "MonitoringInterval")->setValue(44);
    ModalAnswer warning(Press(QMessageBox::Ok));
    dialog.accept();
    EXPECT_TRUE(warning.Answered());
    // Storing failed, yet the warning names the store file and Collected() still returns the typed
    // 44 for the rest of the run.
    EXPECT_FALSE(dialog.Stored());
    EXPECT_NE(warning.Text.toStdString().find(readOnly.File().string()), std::string::npos)
        << warning.Text.toStdString();
    EXPECT_EQ(dialog.Collected().MonitoringInterval, 44);

    // Reopened with the run's choice, it shows it.
    TChanelSetup again({readOnly, dialog.Collected(), {}, {}});
    // The 44 can only come from the passed choice, because the store holds nothing.
    EXPECT_EQ(Child<QSpinBox>(again, "MonitoringInterval")->value(), 44);
}

} // namespace
