/*
 * Checks that the RX58ChanelSetup and ReadSettings records, and single program integers, survive a
 * round trip through a SettingsStore whose file is registry-export text. Each test builds a fresh
 * store in a temporary folder, writes records or single raw values into it, then loads and
 * compares field by field. Values that are missing, of the wrong registry type or outside their
 * accepted range load as that field's own default while the other fields still load. The next save
 * rewrites the whole file from the record. Further tests cover truncated and random file contents,
 * a read-only folder, saves racing loads on separate threads, and a store chosen by an environment
 * variable.
 */
#include "ForkedWork.h"
#include "persistence/ProgramKeys.h"
#include "persistence/ProgramSettings.h"
#include "persistence/RX58ChanelSetup.h"
#include "persistence/ReadSettings.h"
#include "persistence/RegistryText.h"
#include "persistence/StoredValues.h"
#include "support/TempFolder.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace persistence;

namespace {

// Fixture that gives each test its own temporary folder and a store file inside it, so no test
// sees another test's values.
class StoredSettings : public ::testing::Test {
protected:
    TempFolder folder;
    // Must stay declared after folder: members are initialised in declaration order, and this
    // initialiser already needs the folder's path.
    SettingsStore store{folder / "RX58Manager.reg"};

    // Writes one value straight into the document through the store's update callback, with
    // whatever registry type the caller built. This bypasses the records' own Save, so tests can
    // plant values a record would never write.
    void Put(const char* key, const char* name, RegistryValue value) {
        ASSERT_TRUE(store.Update([&](RegistryDocument& d) { d.Set(key, name, value); }));
    }
};

// The values a chanel record holds after loading from a store that has none of its values; every
// test that checks chanel defaults compares against this list.
void ExpectDefaults(const RX58ChanelSetup& s) {
    EXPECT_EQ(s.CurrentChanel, 0);
    EXPECT_EQ(s.ComPortName, "COM1");
    EXPECT_EQ(s.ModemName, "");
    EXPECT_EQ(s.PhoneNumber, "");
    EXPECT_EQ(s.MonitoringInterval, 6);
    EXPECT_EQ(s.NetAddress, 0);
    EXPECT_EQ(s.AdapterHost, "");
    EXPECT_EQ(s.AdapterDataPort, 4001);
    EXPECT_EQ(s.AdapterCommandPort, 966);
}

// Loaded defaults for the read settings: all four archive flags on, no read interval, and both
// interval dates at DefaultIntervalDate.
void ExpectDefaults(const ReadSettings& s) {
    EXPECT_TRUE(s.ReadHourArchive);
    EXPECT_TRUE(s.ReadDayArchive);
    EXPECT_TRUE(s.ReadMonthArchive);
    EXPECT_TRUE(s.ReadJournal);
    EXPECT_EQ(s.ReadInterval, 0);
    EXPECT_EQ(s.StartInterval, DefaultIntervalDate);
    EXPECT_EQ(s.FinishInterval, DefaultIntervalDate);
}

// Every stored field here differs from its default, so a field that fails to save or load shows
// up. The port name carries a quote and a backslash, and the modem name carries non-ASCII text;
// the text file must escape and encode both without loss.
RX58ChanelSetup SampleChanelSetup() {
    RX58ChanelSetup s;
    s.CurrentChanel = 1;
    s.NetAddress = 17;
    s.ComPortName = "/dev/serial/by-id/usb-\"FTDI\"\\port0";
    s.ModemName = "Модем на линии «Городская»";
    s.PhoneNumber = "+7 (495) 123-45-67";
    s.MonitoringInterval = 30;
    s.AdapterHost = "adapter-7.local";
    s.AdapterDataPort = 4003;
    s.AdapterCommandPort = 968;
    return s;
}

TEST_F(StoredSettings, AFreshStoreGivesTheDefaultsAndAnEmptyKey) {
    RX58ChanelSetup chanel;
    // Setting NetAddress to 9 beforehand shows that Load overwrites a field with its default when
    // the store lacks it, rather than keeping the caller's value.
    chanel.NetAddress = 9;
    EXPECT_TRUE(chanel.Load(store));
    ExpectDefaults(chanel);
    // Loading from an empty store still succeeds and leaves the key behind, with no values under
    // it.
    const RegistryDocument d = store.Read();
    EXPECT_TRUE(d.HasKey(ChanelSetupKey));
    EXPECT_TRUE(d.ValueNames(ChanelSetupKey).empty());

    ReadSettings read;
    // ReadCurrentData and ReadSetupData are not among the stored names, so Load must leave
    // whatever the caller set.
    read.ReadCurrentData = true;
    read.ReadSetupData = true;
    EXPECT_TRUE(read.Load(store));
    ExpectDefaults(read);
    EXPECT_TRUE(read.ReadCurrentData && read.ReadSetupData) << "the unstored flags stay";
    EXPECT_TRUE(store.Read().HasKey(ReadSettingsKey));
    EXPECT_TRUE(store.Read().ValueNames(ReadSettingsKey).empty());
}

TEST_F(StoredSettings, SaveThenLoadGivesBackEveryStoredField) {
    const RX58ChanelSetup chanel = SampleChanelSetup();
    ASSERT_TRUE(chanel.Save(store));
    RX58ChanelSetup loaded;
    loaded.Load(store);
    EXPECT_EQ(loaded.CurrentChanel, chanel.CurrentChanel);
    EXPECT_EQ(loaded.NetAddress, chanel.NetAddress);
    EXPECT_EQ(loaded.ComPortName, chanel.ComPortName);
    EXPECT_EQ(loaded.ModemName, chanel.ModemName);
    EXPECT_EQ(loaded.PhoneNumber, chanel.PhoneNumber);
    EXPECT_EQ(loaded.MonitoringInterval, chanel.MonitoringInterval);
    EXPECT_EQ(loaded.AdapterHost, chanel.AdapterHost);
    EXPECT_EQ(loaded.AdapterDataPort, chanel.AdapterDataPort);
    EXPECT_EQ(loaded.AdapterCommandPort, chanel.AdapterCommandPort);

    ReadSettings read;
    read.ReadHourArchive = false;
    read.ReadDayArchive = true;
    read.ReadMonthArchive = false;
    read.ReadJournal = true;
    // The flags alternate false, true, false, true, so a swapped or shifted flag would be caught.
    read.ReadInterval = 2;
    read.StartInterval = 43529.5880208333; // 5 March 2019 14:07:57
    read.FinishInterval = -1.25;           // before 1899 is still a date
    ASSERT_TRUE(read.Save(store));
    ReadSettings back;
    back.Load(store);
    EXPECT_EQ(back.ReadHourArchive, false);
    EXPECT_EQ(back.ReadDayArchive, true);
    EXPECT_EQ(back.ReadMonthArchive, false);
    EXPECT_EQ(back.ReadJournal, true);
    EXPECT_EQ(back.ReadInterval, 2);
    EXPECT_EQ(back.StartInterval, read.StartInterval) << "the date's 8 bytes are kept exactly";
    EXPECT_EQ(back.FinishInterval, read.FinishInterval);
}

TEST_F(StoredSettings, StoresTheRegistryValuesWithTheirTypesAndNames) {
    // A value-initialised ReadSettings is saved alongside, so both keys exist in the one file.
    ASSERT_TRUE(SampleChanelSetup().Save(store));
    ASSERT_TRUE(ReadSettings{}.Save(store));
    const RegistryDocument d = store.Read();
    // Compared as an ordered list, so adding or moving a stored field means updating this list.
    // FastExchange is written as 0 although the sample record never sets anything by that name.
    EXPECT_EQ(d.ValueNames(ChanelSetupKey),
              (std::vector<std::string>{"CurrentChanel", "ComPortName", "ModemName", "PhoneNumber",
                                        "MonitoringInterval", "NetAddress", "AdapterHost",
                                        "AdapterDataPort", "AdapterCommandPort", "FastExchange"}));
    EXPECT_EQ(d.GetDword(ChanelSetupKey, "NetAddress"), 17u);
    EXPECT_EQ(d.GetDword(ChanelSetupKey, "FastExchange"), 0u);
    EXPECT_EQ(d.GetString(ChanelSetupKey, "ModemName"), "Модем на линии «Городская»");
    EXPECT_EQ(d.ValueNames(ReadSettingsKey),
              (std::vector<std::string>{"ReadHourArchive", "ReadDayArchive", "ReadMonthArchive",
                                        "ReadJournal", "ReadInterval", "StartInterval",
                                        "FinishInterval"}));
    // A value-initialised ReadSettings writes ReadJournal as 0, whereas Load gives true when
    // nothing is stored, so the two starting states differ.
    EXPECT_EQ(d.GetDword(ReadSettingsKey, "ReadJournal"), 0u);
    // The start date is kept as binary of exactly 8 bytes, the size of a double, which is why it
    // comes back bit for bit.
    EXPECT_EQ(d.GetBinary(ReadSettingsKey, "StartInterval")->size(), 8u);
    // The raw file is checked too: the key appears as a bracketed header line, and the dword as
    // eight hex digits after "dword:".
    const std::string text = ReadWholeFile(store.File());
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Veldrin\\RX58Manager\\ChanelSetup]\n"
                        "\"CurrentChanel\"=dword:00000001\n"),
              std::string::npos)
        << text;
}

// A store an earlier version wrote has no adapter values: it loads as it
// was, with the adapter's defaults; kind 2 and bad ports are kept or
// refused value by value.
TEST_F(StoredSettings, AnOlderStoreLoadsAndTheAdapterValuesAreCheckedOneByOne) {
    // Only two values are planted, as a file without the adapter entries would hold, so the
    // adapter fields must fall back.
    Put(ChanelSetupKey, "CurrentChanel", RegistryValue::MakeDword(1));
    Put(ChanelSetupKey, "PhoneNumber", RegistryValue::MakeString("5551234"));
    RX58ChanelSetup old;
    old.Load(store);
    EXPECT_EQ(old.CurrentChanel, 1);
    EXPECT_EQ(old.PhoneNumber, "5551234");
    EXPECT_EQ(old.AdapterHost, "");
    EXPECT_EQ(old.AdapterDataPort, 4001);
    EXPECT_EQ(old.AdapterCommandPort, 966);

    // The second round adds adapter values to the same key. The host is accepted, while each port
    // is judged on its own: 70000 is above 65535 and 0 is not a usable port, so each falls back to
    // its own default.
    Put(ChanelSetupKey, "CurrentChanel", RegistryValue::MakeDword(2));
    Put(ChanelSetupKey, "AdapterHost", RegistryValue::MakeString("10.0.0.5"));
    Put(ChanelSetupKey, "AdapterDataPort", RegistryValue::MakeDword(70000));
    Put(ChanelSetupKey, "AdapterCommandPort", RegistryValue::MakeDword(0));
    RX58ChanelSetup adapter;
    adapter.Load(store);
    EXPECT_EQ(adapter.CurrentChanel, 2);
    EXPECT_EQ(adapter.AdapterHost, "10.0.0.5");
    EXPECT_EQ(adapter.AdapterDataPort, 4001) << "no TCP port above 65535";
    EXPECT_EQ(adapter.AdapterCommandPort, 966) << "no TCP port 0";
}

TEST_F(StoredSettings, AnExpandableComPortNameLoadsAsTheDefault) {
    // ComPortName has the expandable-string type rather than the plain one. The type alone makes
    // it load as COM1, even though the text is a device path.
    Put(ChanelSetupKey, "ComPortName", RegistryValue::MakeExpandString("/dev/ttyS3"));
    Put(ChanelSetupKey, "PhoneNumber", TextValue("112"));
    RX58ChanelSetup s;
    s.Load(store);
    EXPECT_EQ(s.ComPortName, "COM1");
    EXPECT_EQ(s.PhoneNumber, "112") << "one value's default does not stop the others";
}

TEST_F(StoredSettings, AnyNonzeroFlagLoadsTrueAndIsStoredBackAsOne) {
    // 7 is neither 0 nor 1; it loads as true, and Save then writes 1 rather than echoing 7.
    Put(ReadSettingsKey, "ReadJournal", RegistryValue::MakeDword(7));
    ReadSettings s;
    s.Load(store);
    EXPECT_TRUE(s.ReadJournal);
    ASSERT_TRUE(s.Save(store));
    EXPECT_EQ(store.Read().GetDword(ReadSettingsKey, "ReadJournal"), 1u);
}

TEST_F(StoredSettings, AReadIntervalWrittenByHandLoadsAsWritten) {
    // The file is written by hand with only a version line, one key and one dword. This shows the
    // parser accepts text the program did not write, with every other field left at its default.
    WriteWholeFile(store.File(),
                   "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Veldrin\\RX58Manager\\ReadSettings]\n"
                   "\"ReadInterval\"=dword:00000005\n");
    ReadSettings s;
    s.Load(store);
    EXPECT_EQ(s.ReadInterval, 5);
}

// Each stored value given a wrong type or an untrustworthy content loads as
// its own default while the rest of the record loads.
TEST_F(StoredSettings, WrongTypesAndUnsoundValuesLoadAsDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each case plants one value under its key with a type or content that the record must refuse.
    struct Case {
        const char* Key;
        const char* Name;
        RegistryValue Value;
    } cases[] = {
        {ChanelSetupKey, "CurrentChanel", TextValue("1")},
        {ChanelSetupKey, "ModemName", RegistryValue::MakeBinary({0x41, 0})},
        {ChanelSetupKey, "PhoneNumber", RegistryValue::MakeDword(5)},
        {ChanelSetupKey, "MonitoringInterval", DateValue(1.0)},
        {ChanelSetupKey, "NetAddress", RegistryValue::MakeDword(255)},
        {ReadSettingsKey, "ReadHourArchive", TextValue("0")},
        {ReadSettingsKey, "ReadInterval", RegistryValue::MakeRaw(0xb, {2, 0, 0, 0, 0, 0, 0, 0})},
        {ReadSettingsKey, "StartInterval", RegistryValue::MakeBinary({0, 0, 0, 0, 0, 0, 0})},
        {ReadSettingsKey, "FinishInterval", DateValue(nan)},
    };
    // Among the cases, NetAddress 255 is one past the highest trusted address, 254. StartInterval
    // is 7 bytes where a date needs 8, and FinishInterval is a NaN date. ReadInterval carries
    // eight bytes under another raw type, so the value is refused for its type alone.
    for (const Case& c : cases)
        Put(c.Key, c.Name, c.Value);
    // Two sound values are planted alongside, one under each key, to show that a refused neighbour
    // does not stop them from loading.
    Put(ChanelSetupKey, "ComPortName", TextValue("/dev/ttyUSB0"));
    Put(ReadSettingsKey, "ReadDayArchive", FlagValue(false));

    RX58ChanelSetup chanel;
    chanel.Load(store);
    EXPECT_EQ(chanel.CurrentChanel, 0);
    EXPECT_EQ(chanel.ModemName, "");
    EXPECT_EQ(chanel.PhoneNumber, "");
    EXPECT_EQ(chanel.MonitoringInterval, 6);
    EXPECT_EQ(chanel.NetAddress, 0) << "an address beyond 254 is not trusted";
    EXPECT_EQ(chanel.ComPortName, "/dev/ttyUSB0");

    ReadSettings read;
    read.Load(store);
    EXPECT_TRUE(read.ReadHourArchive);
    EXPECT_EQ(read.ReadInterval, 0);
    EXPECT_EQ(read.StartInterval, DefaultIntervalDate);
    EXPECT_EQ(read.FinishInterval, DefaultIntervalDate);
    // ReadDayArchive defaults to true, so loading false proves the stored flag was used and not
    // replaced by the default.
    EXPECT_FALSE(read.ReadDayArchive);
}

TEST_F(StoredSettings, ATruncatedStoreLoadsWhatSurvivedAndIsRepairedByTheNextSave) {
    const RX58ChanelSetup saved = SampleChanelSetup();
    ASSERT_TRUE(saved.Save(store));
    const std::string full = ReadWholeFile(store.File());
    // The last value, NetAddress, cut inside its digits.
    const std::size_t insideLast = full.find("\"NetAddress\"=dword:") + 20;
    ASSERT_LT(insideLast, full.size());
    // The cuts are an empty file, the first 70 bytes, half the file, and the point inside
    // NetAddress.
    for (std::size_t cut : {std::size_t{0}, std::size_t{70}, full.size() / 2, insideLast}) {
        WriteWholeFile(store.File(), full.substr(0, cut));
        RX58ChanelSetup loaded;
        loaded.Load(store);
        // Whatever the cut, each field is either the saved value or its default, never a fragment
        // of a value.
        EXPECT_TRUE(loaded.PhoneNumber == saved.PhoneNumber || loaded.PhoneNumber.empty());
        EXPECT_TRUE(loaded.ModemName == saved.ModemName || loaded.ModemName.empty());
        EXPECT_TRUE(loaded.MonitoringInterval == saved.MonitoringInterval ||
                    loaded.MonitoringInterval == 6);
        if (cut == insideLast) {
            EXPECT_EQ(loaded.NetAddress, 0) << "the half-written value reads as missing";
            EXPECT_EQ(loaded.MonitoringInterval, saved.MonitoringInterval);
            EXPECT_EQ(loaded.PhoneNumber, saved.PhoneNumber);
        }
        // Saving from the record rewrites the file; the comparison shows one record's output is
        // the same byte for byte each time, so the damage leaves no trace.
        ASSERT_TRUE(saved.Save(store));
        EXPECT_EQ(ReadWholeFile(store.File()), full) << "cut at " << cut;
    }
}

TEST_F(StoredSettings, GarbageInTheStoreGivesDefaultsAndIsReplacedByTheNextSave) {
    // A fixed seed makes the 4096 bytes the same on every run, so any failure reproduces.
    std::mt19937 random(7);
    std::string garbage(4096, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    WriteWholeFile(store.File(), garbage);
    RX58ChanelSetup chanel;
    // Unreadable content is not an error: Load returns true and gives all the defaults.
    EXPECT_TRUE(chanel.Load(store));
    ExpectDefaults(chanel);
    ReadSettings read;
    EXPECT_TRUE(read.Load(store));
    ExpectDefaults(read);

    ASSERT_TRUE(SampleChanelSetup().Save(store));
    RX58ChanelSetup back;
    back.Load(store);
    EXPECT_EQ(back.ModemName, SampleChanelSetup().ModemName);
    // After the save, the file holds exactly the formatter's text for the parsed document, so none
    // of the garbage is kept.
    EXPECT_EQ(ReadWholeFile(store.File()), FormatRegistryText(store.Read()));
}

TEST_F(StoredSettings, AReadOnlyFolderGivesDefaultsSilently) {
    // The store file sits one level down, in a folder set to mode 0555, so the file cannot be
    // created there.
    const auto config = folder / "config";
    std::filesystem::create_directory(config);
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod(config.c_str(), 0555);
    const SettingsStore readOnly(config / "RX58Manager.reg");
    // The checks run through RunInChild and report through the returned string, where empty means
    // every check passed; the test compares that string with empty.
    EXPECT_EQ(RunInChild(
                  [&]() -> std::string {
                      RX58ChanelSetup chanel;
                      ReadSettings read;
                      // Loads from a folder that cannot be written still report success and give
                      // the defaults.
                      if (!chanel.Load(readOnly) || !read.Load(readOnly))
                          return "a load failed";
                      if (chanel.ComPortName != "COM1" || chanel.MonitoringInterval != 6 ||
                          !read.ReadJournal || read.StartInterval != DefaultIntervalDate)
                          return "no defaults";
                      // ReadProgramInteger falls back to the given 0 even though here it cannot
                      // create the key.
                      if (ReadProgramInteger(EnableCalibrationValue, 0, readOnly) != 0)
                          return "EnableCalibration not 0";
                      // Each of the three writes must return false; any one of them reporting
                      // success fails the check.
                      if (SampleChanelSetup().Save(readOnly) || read.Save(readOnly) ||
                          WriteProgramInteger(EnableCalibrationValue, 1, readOnly))
                          return "a store into a read-only folder claimed success";
                      return std::string();
                  },
                  true),
              "");
    // No file was created behind the failed writes.
    EXPECT_FALSE(std::filesystem::exists(readOnly.File()));
}

TEST_F(StoredSettings, EnableCalibrationIsAnIntegerWithADefault) {
    EXPECT_EQ(ReadProgramInteger(EnableCalibrationValue, 0, store), 0);
    EXPECT_TRUE(store.Read().HasKey(ProgramKey)) << "reading opens the key, creating it";
    // Asking with a default of 3 now returns 3, so the earlier read created only the key, not a
    // value.
    EXPECT_EQ(ReadProgramInteger(EnableCalibrationValue, 3, store), 3);
    ASSERT_TRUE(WriteProgramInteger(EnableCalibrationValue, 1, store));
    EXPECT_EQ(ReadProgramInteger(EnableCalibrationValue, 0, store), 1);
    // A string "1" under the same name is not taken as an integer, so the caller's default 0 comes
    // back.
    Put(ProgramKey, EnableCalibrationValue, TextValue("1"));
    EXPECT_EQ(ReadProgramInteger(EnableCalibrationValue, 0, store), 0) << "a text is no integer";
}

// A dialog storing while a task loads: every load sees one whole record,
// never fields of two different stores.
TEST_F(StoredSettings, LoadsDuringSavesNeverSeeATornRecord) {
    constexpr int Saves = 60;
    // saving tells the loader thread when to stop; torn counts loads whose fields disagree with
    // each other.
    std::atomic<bool> saving{true};
    std::atomic<int> torn{0}, loads{0};
    // Every save below derives all four fields from one i. A whole record therefore always agrees
    // with itself, and a mix of two saves shows up as a mismatch.
    std::thread loader([&] {
        for (int i = 0; i < 100000 && saving.load(); ++i) {
            RX58ChanelSetup s;
            s.Load(store);
            // An empty phone number means the load came before the first save, so there is nothing
            // to compare.
            if (s.PhoneNumber.empty())
                continue;
            const int n = std::stoi(s.PhoneNumber);
            if (s.MonitoringInterval != n || s.ModemName != "Линия " + std::to_string(n) ||
                s.NetAddress != n % 255)
                ++torn;
            ++loads;
        }
    });
    // A second thread saves the other record into the same file at the same time, so each save
    // must keep the key it does not touch.
    std::thread other([&] {
        for (int i = 0; i < Saves; ++i) {
            ReadSettings r;
            r.ReadInterval = i;
            r.Save(store);
        }
    });
    for (int i = 1; i <= Saves; ++i) {
        RX58ChanelSetup s;
        s.PhoneNumber = std::to_string(i);
        s.MonitoringInterval = i;
        s.ModemName = "Линия " + std::to_string(i);
        s.NetAddress = i % 255;
        ASSERT_TRUE(s.Save(store));
    }
    // The loader is told to stop only after every save has finished; otherwise its bound of 100000
    // iterations ends it.
    other.join();
    saving = false;
    loader.join();
    EXPECT_EQ(torn.load(), 0);
    RX58ChanelSetup last;
    last.Load(store);
    // The last chanel save used i = 60, and the other thread's last ReadInterval was 59, checked
    // below.
    EXPECT_EQ(last.MonitoringInterval, Saves);
    ReadSettings lastRead;
    lastRead.Load(store);
    EXPECT_EQ(lastRead.ReadInterval, Saves - 1) << "the other record's saves were not lost";
}

TEST(StoredSettingsDefaultStore, RecordsUseTheFolderNamedByTheEnvironment) {
    TempFolder folder;
    // The third argument, 1, overwrites any value already set for the variable.
    ASSERT_EQ(::setenv(ConfigDirVariable, folder.Path().c_str(), 1), 0);
    RX58ChanelSetup s = SampleChanelSetup();
    // Save and Load without a store argument use the file RX58Manager.reg in the folder the
    // variable names.
    ASSERT_TRUE(s.Save());
    RX58ChanelSetup back;
    back.Load();
    ::unsetenv(ConfigDirVariable);
    EXPECT_EQ(back.PhoneNumber, s.PhoneNumber);
    EXPECT_TRUE(std::filesystem::exists(folder / "RX58Manager.reg"));
}

} // namespace
