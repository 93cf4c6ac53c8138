/*
 * Checks tasks::ProgramModemLines, which builds the list of modem lines from the serial ports it
 * is given and from the lines stored under ModemsKey in a RegistryDocument. The fixture's AddLine
 * stores a line's device and start-up command as text values. The tests check the order of the
 * result, how a stored line merges with a port of the same name, which stored lines are skipped,
 * the bounds on the guard time and the cap on the number of lines.
 */
#include "channels/modem/ModemLineList.h"

#include "persistence/ProgramKeys.h"
#include "persistence/StoredValues.h"
#include "tasks/ProgramTapi.h"

#include <gtest/gtest.h>
#include <string>

namespace channels {
namespace {

using namespace std::chrono_literals;

// Built by appending: GCC 12 at -O2 sees a false array-bounds overrun in the
// concatenation of temporaries once the test framework's precompiled header
// is in front of this file.
std::string Key(const std::string& name) {
    // A line's key is its name under ModemsKey, separated from it by a backslash.
    std::string key = persistence::ModemsKey;
    key += '\\';
    key += name;
    return key;
}

struct ModemLineList : ::testing::Test {
    persistence::RegistryDocument document;

    // With a null device only the key is created, which gives a line with no device value. An
    // init, when given, is stored as a second text value.
    void AddLine(const std::string& name, const char* device, const char* init = nullptr) {
        if (device) {
            document.Set(Key(name), persistence::ModemDeviceValue, persistence::TextValue(device));
        } else {
            document.CreateKey(Key(name));
        }
        if (init) {
            document.Set(Key(name), persistence::ModemInitValue, persistence::TextValue(init));
        }
    }
};

TEST_F(ModemLineList, PortsComeFirstThenTheUsersLinesInStoredOrder) {
    AddLine("Офис", "/dev/ttyACM0", "AT&F");
    AddLine("Склад", "/dev/ttyUSB3");
    const auto lines = tasks::ProgramModemLines(
        {{"COM1", "/dev/ttyS0"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"}}, document);
    ASSERT_EQ(lines.size(), 4u);
    // A port with no stored line gets an empty init and the default guard time of 1000 ms.
    EXPECT_EQ(lines[0], (ModemLineConfig{"COM1", "/dev/ttyS0", "", 1000ms}));
    EXPECT_EQ(lines[1].Name, "/dev/ttyUSB0");
    EXPECT_EQ(lines[2], (ModemLineConfig{"Офис", "/dev/ttyACM0", "AT&F", 1000ms}));
    EXPECT_EQ(lines[3], (ModemLineConfig{"Склад", "/dev/ttyUSB3", "", 1000ms}));
}

TEST_F(ModemLineList, AUsersLineNamedAfterAPortGivesThatPortItsSettings) {
    // A stored line named COM2 is not appended after the ports but fills in COM2's own entry, so
    // the list stays at two lines.
    AddLine("COM2", "/dev/ttyS1", "ATX3");
    const auto lines =
        tasks::ProgramModemLines({{"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"}}, document);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (ModemLineConfig{"COM2", "/dev/ttyS1", "ATX3", 1000ms}));
}

TEST_F(ModemLineList, LinesWithoutADeviceOrOfTheWrongTypeAreLeftOut) {
    AddLine("Пустой", nullptr);
    AddLine("Без пути", "");
    // A device stored as an integer has the wrong type and is skipped, like the missing and empty
    // ones.
    document.Set(Key("Число"), persistence::ModemDeviceValue, persistence::IntegerValue(5));
    AddLine("Годный", "/dev/ttyACM1");
    const auto lines = tasks::ProgramModemLines({}, document);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Name, "Годный");
}

TEST_F(ModemLineList, TheGuardTimeIsTakenWithinSaneBounds) {
    const struct {
        int Stored;
        std::chrono::milliseconds Used;
    } cases[] = {{250, 250ms}, {0, 20ms}, {-5, 20ms}, {600000, 5000ms}};
    for (const auto& c : cases) {
        // Each case uses a fresh document, so it holds only line M.
        persistence::RegistryDocument doc;
        doc.Set(Key("M"), persistence::ModemDeviceValue, persistence::TextValue("/dev/ttyACM0"));
        doc.Set(Key("M"), persistence::ModemGuardTimeValue, persistence::IntegerValue(c.Stored));
        const auto lines = tasks::ProgramModemLines({}, doc);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].GuardTime, c.Used) << c.Stored;
    }
}

TEST_F(ModemLineList, NoMoreThan255Lines) {
    std::vector<SerialPortEntry> ports;
    for (int i = 0; i < 300; ++i) {
        ports.push_back({"port" + std::to_string(i), "/dev/ttyX" + std::to_string(i)});
    }
    const auto lines = tasks::ProgramModemLines(ports, document);
    ASSERT_EQ(lines.size(), MaxModemLines);
    // Ports are taken in order and cut at the cap: port0 to port254 make 255 lines, the figure
    // MaxModemLines must equal.
    EXPECT_EQ(lines.back().Name, "port254");
}

} // namespace
} // namespace channels
