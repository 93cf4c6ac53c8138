#pragma once

// Where the program keeps its settings, under the current user.
namespace persistence {

inline constexpr const char* ProgramKey = "\\Software\\Veldrin\\RX58Manager";
inline constexpr const char* ChanelSetupKey = "\\Software\\Veldrin\\RX58Manager\\ChanelSetup";
inline constexpr const char* ReadSettingsKey = "\\Software\\Veldrin\\RX58Manager\\ReadSettings";

// Where a user adds modem lines: one subkey per line, named as the line,
// with the device path in "Device" and, optionally, the modem's own init
// commands in "Init" and its escape guard time in ms in "GuardTime" (S12
// changed from its 1 s default).
inline constexpr const char* ModemsKey = "\\Software\\Veldrin\\RX58Manager\\Modems";
inline constexpr const char* ModemDeviceValue = "Device";
inline constexpr const char* ModemInitValue = "Init";
inline constexpr const char* ModemGuardTimeValue = "GuardTime";

// Integer under the program key: nonzero shows the calibration tab.
inline constexpr const char* EnableCalibrationValue = "EnableCalibration";

// 1 January 2012 as a date-time value (days since 30 December 1899).
inline constexpr double DefaultIntervalDate = 40909.0;

} // namespace persistence
