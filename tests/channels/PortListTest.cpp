/*
 * Checks four things: how port names become device paths, how names are ordered, which devices
 * ComList offers from a sysfs and /dev tree, and the texts for open failures. PortListFixture
 * builds a throw-away tree under the temporary directory with tty entries and by-id links, and
 * List points ComList at its sys and dev roots. Each test therefore decides exactly which devices
 * exist. When nothing qualifies, or the roots are missing, ComList falls back to COM1 to COM20.
 */
#include "channels/serial/comprt/ComList.h"
#include "channels/serial/comprt/PortErrors.h"
#include "channels/serial/comprt/PortNames.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PortNames, DevicePathOfANameTable) {
    struct Case {
        const char* name;
        const char* path;
    };
    // COMn with n from 1 maps to /dev/ttyS(n-1) in any letter case, so COM10 gives ttyS9. A name
    // with a path separator stays as given, and any other name is placed under /dev.
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com3", "/dev/ttyS2"},
        {"COM10", "/dev/ttyS9"},
        {"COM0", "/dev/COM0"},                   // no COM0: any other name is a device name
        {"COMX", "/dev/COMX"},                   // a letter after COM
        {"COM1234567890", "/dev/COM1234567890"}, // ten digits
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-FTDI-if00-port0", "/dev/serial/by-id/usb-FTDI-if00-port0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"./local-link", "./local-link"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(comprt::DevicePath(c.name), c.path) << c.name;
    }
    // The second argument replaces /dev as the folder that names are resolved in.
    EXPECT_EQ(comprt::DevicePath("COM2", "/fixture/dev"), "/fixture/dev/ttyS1");
}

TEST(PortNames, NaturalOrder) {
    // The expected order shows two rules. Digit runs are compared by value, so ttyS2 comes before
    // ttyS10, and letters are compared without regard to case, so TTYs3 falls between ttyS2 and
    // ttyS10. A bare ttyS comes before ttyS1.
    std::vector<std::string> names = {"ttyS10", "ttyUSB0", "ttyS2", "ttyACM0",
                                      "ttyS1",  "ttyS02",  "TTYs3", "ttyS"};
    std::sort(names.begin(), names.end(), comprt::NaturalLess);
    EXPECT_EQ(names, (std::vector<std::string>{"ttyACM0", "ttyS", "ttyS1", "ttyS02", "ttyS2",
                                               "TTYs3", "ttyS10", "ttyUSB0"}));
    // std::sort needs a strict ordering, so a name must never be less than itself.
    EXPECT_FALSE(comprt::NaturalLess("ttyS2", "ttyS2"));
}

// A sysfs and /dev fixture.
class PortListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name make the folder unique to this run and test. Removing
        // it first clears anything an earlier run left behind.
        root = fs::temp_directory_path() /
               ("rx58-ports-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "sys" / "class" / "tty");
        fs::create_directories(root / "dev" / "serial" / "by-id");
        fs::create_directories(root / "sys" / "bus" / "driver");
    }
    void TearDown() override { fs::remove_all(root); }

    // A tty entry; with a driver it is a serial device, `type` as given.
    void Tty(const std::string& name, bool driver, const char* type = nullptr) {
        const fs::path entry = root / "sys" / "class" / "tty" / name;
        fs::create_directories(entry);
        if (driver) {
            // The device/driver link is what makes an entry count as a serial device; entries
            // without it are left out.
            fs::create_directories(entry / "device");
            fs::create_directory_symlink(root / "sys" / "bus" / "driver",
                                         entry / "device" / "driver");
        }
        if (type) {
            std::ofstream(entry / "type") << type << "\n";
        }
    }
    void ById(const std::string& link, const std::string& tty) {
        // The link is relative, two levels up from serial/by-id, so it resolves to the fixture's
        // own dev/<tty>.
        fs::create_symlink("../../" + tty, root / "dev" / "serial" / "by-id" / link);
    }
    comprt::ComList List() const { return comprt::ComList({root / "sys", root / "dev"}); }
    std::string Dev(const std::string& name) const { return (root / "dev" / name).string(); }

    fs::path root;
};

// Entries without a driver, and ttyS entries of type 0, are left out. ttyS devices are offered as
// COM names (ttyS0 as COM1, ttyS10 as COM11), a device with a by-id link by that link, and others
// by their /dev path. Order follows the kernel names, so ttyUSB1 comes last even though it is
// shown by its link.
TEST_F(PortListFixture, OffersSerialDevicesInNaturalOrderWithStableNames) {
    Tty("tty0", false); // a virtual console
    Tty("ptmx", false);
    Tty("ttyS0", true, "4"); // a 16550A
    Tty("ttyS1", true, "0"); // a legacy entry without a UART
    Tty("ttyS10", true, "4");
    Tty("ttyS2", true, "4");
    Tty("ttyUSB1", true);
    Tty("ttyUSB0", true);
    Tty("ttyACM0", true);
    ById("usb-FTDI_FT232R_A1B2-if00-port0", "ttyUSB1");

    const comprt::ComList list = List();
    const std::vector<std::string> expected = {
        Dev("ttyACM0"), "COM1",         "COM3",
        "COM11",        Dev("ttyUSB0"), Dev("serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0"),
    };
    EXPECT_EQ(list.Names(), expected);
    EXPECT_EQ(list.Count(), 6);
    std::string text;
    for (const auto& name : expected) {
        text += name + "\n";
    }
    // Text is every name followed by a line feed, the last one included.
    EXPECT_EQ(list.Text(), text);
}

TEST_F(PortListFixture, NoSerialDeviceGivesCom1ToCom20) {
    Tty("tty0", false);
    Tty("ttyS0", true, "0");
    const comprt::ComList list = List();
    ASSERT_EQ(list.Count(), 20);
    for (int n = 1; n <= 20; ++n) {
        EXPECT_EQ(list.Names()[n - 1], "COM" + std::to_string(n));
    }
    EXPECT_EQ(list.Text().substr(0, 11), "COM1\nCOM2\nC");
    EXPECT_EQ(list.Text().back(), '\n');
}

TEST_F(PortListFixture, MissingRootsGiveTheFallback) {
    const comprt::ComList list({root / "nothing", root / "nothing"});
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(list.Names().front(), "COM1");
    EXPECT_EQ(list.Names().back(), "COM20");
}

// Natural order makes ttyUSB0 to ttyUSB255 the first 256 names, so the cap keeps those and drops
// ttyUSB256 to ttyUSB299.
TEST_F(PortListFixture, AtMost256Names) {
    for (int n = 0; n < 300; ++n) {
        Tty("ttyUSB" + std::to_string(n), true);
    }
    const comprt::ComList list = List();
    ASSERT_EQ(list.Count(), 256);
    EXPECT_EQ(list.Names()[255], Dev("ttyUSB255"));
}

TEST(PortErrors, OpenFailureTextsTellTheUserWhatToDo) {
    EXPECT_EQ(comprt::OpenFailureText("/dev/ttyUSB0", EBUSY),
              "COM-порт не открыт: /dev/ttyUSB0: порт занят другой программой");
    EXPECT_EQ(comprt::OpenFailureText("/dev/ttyUSB0", ENODEV),
              "COM-порт не открыт: /dev/ttyUSB0: устройство отсутствует или отключено");
    // The group that owns the device is the one to join; for a path that
    // cannot be examined, the usual one.
    EXPECT_EQ(comprt::OpenFailureText("/dev/rx58-missing", EACCES),
              "COM-порт не открыт: /dev/rx58-missing: нет прав доступа; пользователь должен "
              "входить в группу «dialout»");
    // A file this process creates normally gets its effective group, so getgrgid(getegid()) gives
    // the group name the text should hold.
    const fs::path own = fs::temp_directory_path() / "rx58-owned-device";
    std::ofstream(own) << "";
    const group* owner = ::getgrgid(::getegid());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(comprt::OpenFailureText(own.string(), EACCES),
              "COM-порт не открыт: " + own.string() +
                  ": нет прав доступа; пользователь должен входить в группу «" + owner->gr_name +
                  "»");
    fs::remove(own);
}

} // namespace
