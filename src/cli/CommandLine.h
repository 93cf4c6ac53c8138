#pragma once

#include "channels/network/TcpEndpoint.h"
#include "editions/Edition.h"
#include "editions/RegisterMap.h"
#include "persistence/RX58ChanelSetup.h"
#include "persistence/ReadSettings.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What one command line of rx58cli asks for, and the parser that turns the
// words into it. The options and subcommands are tables; the help texts
// are made from the same tables, so they cannot drift apart.

namespace cli {

enum class Command {
    None,
    Read,
    Monitor,
    SetTime,
    ClearArchive,
    ReadCalibration,
    WriteCalibration,
    WriteSetup,
    Dump,
    Demo,
    Export,
    Route,
};

// Connection settings given for one run: they replace the stored ones
// after every load and are never stored.
struct ConnectionOverride {
    std::optional<std::string> Port;
    std::optional<int> Address;
    std::optional<std::string> Modem;
    std::optional<std::string> Phone;
    std::optional<channels::TcpEndpoint> Tcp; // the network serial adapter's data connection
    std::optional<int> TcpCommand;            // and its command connection's TCP port
    std::optional<int> Interval;              // monitoring pause, seconds
    bool Fast = false;                        // fast exchange for this run

    void ApplyTo(RX58ChanelSetup& setup) const;
};

// The archives a read fetches: all of them unless the command line leaves
// some out, whatever the stored read-data options say.
struct ReadSelection {
    bool Hourly = true;
    bool Daily = true;
    bool Monthly = true;
    bool Journal = true;

    void ApplyTo(ReadSettings& settings) const;
};

// How a route is read: retries of a failed site, the sites chosen, and
// whether sites already read today are left out.
struct RouteRequest {
    int Retries = 1;
    std::vector<std::string> Only;
    bool Missing = false;
};

struct CalibrationAssignment {
    const editions::RegisterField* Field;
    int Value;
};

struct CommandLine {
    const Edition* DeviceEdition = &EditionV3;
    Command Kind = Command::None;
    bool Help = false;
    bool Version = false; // --version: print the program's version and stop
    ConnectionOverride Connection;
    // The folder of the settings store; the user's store when absent.
    std::optional<std::filesystem::path> ConfigDir;
    std::filesystem::path Output; // read: the file; demo, route: the folder (demo: may be empty)
    ReadSelection Read;
    int Count = 0; // monitor: cycles to print, 0 until interrupted
    bool Yes = false;
    std::vector<CalibrationAssignment> Calibration;
    std::filesystem::path From; // write-setup
    bool Force = false;         // write-setup: values no view could make go as they are
    std::filesystem::path File; // dump, export; route: the route file
    bool AsJson = false;
    bool WithCalibration = false; // export: as with the calibration tab
    RouteRequest Route;
    // Device commands: where the exchange log goes; empty: nowhere.
    std::filesystem::path LogFile;
};

struct ParseResult {
    CommandLine Line;
    // Empty when the line is good (or asks for help); otherwise why not.
    std::string Error;
};

// `args` are the words after the program name.
ParseResult ParseCommandLine(std::span<const std::string> args);

// The help of a subcommand, or of the program for Command::None.
std::string HelpText(Command command);
const char* CommandName(Command command);
// Whether the subcommand talks to a device (and takes the connection options).
bool IsDeviceCommand(Command command);

// The calibration value of that name, or null.
const editions::RegisterField* FindCalibrationField(const std::string& name);

inline constexpr const char* ProgramName = "rx58cli";

} // namespace cli
