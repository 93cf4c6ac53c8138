/*
 * Simulates the device's two register banks. The input bank holds current values and archive
 * positions, and the holding bank holds setup, calibration and the clock. Refresh rebuilds one
 * bank from the running clock and the archive rings just before it is read. A write lands in
 * Holding first, and then ApplyWrite acts on it: it arms or cancels the archive reset, sets the
 * clock and journals the changed setup. Service carries out a pending reset once its delay has
 * passed. Images are built in host order and swapped into device order before being copied into a
 * bank.
 */
#include "rx58sim/SimDevice.h"

#include "device/Rx58datatypes.h"
#include "rx58sim/DeviceValues.h"
#include "rx58sim/SetupJournal.h"

#include <algorithm>

namespace sim {

namespace {

// Registers 40001..40006 hold the clock, 40007 the archive-reset order.
constexpr std::uint16_t ClockFirst = 40001;
constexpr std::uint16_t ClockLast = 40006;
constexpr std::uint16_t ResetRegister = 40007;
// The calibration block is this many registers long, starting at the register derived from the
// edition's byte offset.
constexpr int CalibrationRegisters = 12;

// What a write may touch, by edition: the clock and the reset order, the
// two ranges the setup write sends, and the calibration values.
std::vector<RegisterRange> WritableRanges(const Edition& edition) {
    // CalibrationOffset is in bytes, so it is halved to count registers.
    const auto calibrationFirst =
        static_cast<std::uint16_t>(edition.Setup.FirstRegister + edition.CalibrationOffset / 2);
    const RegisterRange calibration{
        calibrationFirst, static_cast<std::uint16_t>(calibrationFirst + CalibrationRegisters - 1)};
    if (edition.ProtocolVersion == 2)
        return {{40001, 40051}, calibration, {40065, 40104}};
    return {{40001, 40077}, calibration, {40095, 40142}};
}

std::uint16_t GetRegister(const RegisterBank& bank, std::uint16_t reg) {
    const int at = bank.OffsetOf(reg);
    // High byte first, matching the device byte order kept in the bank. For example, bytes 0x01
    // 0x2C read as 300.
    return static_cast<std::uint16_t>(bank.Bytes()[static_cast<std::size_t>(at)] << 8 |
                                      bank.Bytes()[static_cast<std::size_t>(at) + 1]);
}

void PutRegister(RegisterBank& bank, std::uint16_t reg, std::uint16_t value) {
    const auto at = static_cast<std::size_t>(bank.OffsetOf(reg));
    bank.Bytes()[at] = static_cast<std::uint8_t>(value >> 8);
    bank.Bytes()[at + 1] = static_cast<std::uint8_t>(value);
}

bool Overlaps(std::uint16_t first, std::uint16_t last, std::uint16_t a, std::uint16_t b) {
    // Both ranges are inclusive. For example, a write of 40005..40010 overlaps the single reset
    // register 40007.
    return first <= b && last >= a;
}

} // namespace

SimDevice::SimDevice(const DeviceConfig& config)
    : EditionRef(*config.DeviceEdition), Config(config),
      DeviceClock(config.StartClock.value_or(HostLocalTime())) {
    DeviceClock.Freeze(config.FrozenClock);
    // The clock is frozen or running before this point is taken. Hours of running then start at
    // HoursBeforeStart rather than at zero.
    CountersZeroAt = DeviceClock.Seconds() - static_cast<std::int64_t>(HoursBeforeStart * 3600);
    Ident = {'R', 'X', '5', '8', 0x01, 0x00, EditionRef.ProtocolVersion, 0x00};
    Input = RegisterBank(EditionRef.Current.FirstRegister, EditionRef.Current.Registers);
    Holding = RegisterBank(EditionRef.Setup.FirstRegister, EditionRef.Setup.Registers);
    Writable = WritableRanges(EditionRef);
    Locked = config.Locked;
    FillArchives(EditionRef, config.Archives, DeviceClock.Now(), Rings);

    std::vector<std::uint8_t> image(static_cast<std::size_t>(EditionRef.Setup.BufferBytes), 0);
    EncodeSetupParams(EditionRef,
                      DefaultSetup(config.NetAddress, config.SerialNumber, DeviceClock.Now()),
                      image.data());
    EncodeCalibration(EditionRef, DefaultCalibration(), image.data());
    SwapSetupImage(EditionRef, image.data());
    // Only as many bytes as the bank holds are copied, so BufferBytes must be at least the bank
    // size.
    std::copy_n(image.begin(), Holding.Bytes().size(), Holding.Bytes().begin());
}

double SimDevice::HoursRunning() const {
    // Clamped at zero, so a clock set back before CountersZeroAt reads 0 hours rather than a
    // negative count.
    return static_cast<double>(std::max<std::int64_t>(0, DeviceClock.Seconds() - CountersZeroAt)) /
           3600;
}

void SimDevice::Refresh(bool input) {
    const CivilTime now = DeviceClock.Now();
    if (!input) {
        // The clock registers always read the running clock.
        const int values[6] = {now.Year % 100, now.Month,  now.Day,
                               now.Hour,       now.Minute, now.Second};
        for (int i = 0; i < 6; ++i)
            PutRegister(Holding, static_cast<std::uint16_t>(ClockFirst + i),
                        static_cast<std::uint16_t>(values[i]));
        // The register reads 1 while a reset is pending and 0 otherwise.
        PutRegister(Holding, ResetRegister, ResetAt ? 1 : 0);
        return;
    }
    // The input image is rebuilt whole on every refresh from the live values and the three
    // positions of each archive ring.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(EditionRef.Current.BufferBytes), 0);
    EncodeCurrentParams(EditionRef, CurrentValues(now, HoursRunning()), image.data());
    for (int type = 0; type < ArchiveTypes; ++type) {
        const ArchiveRing& ring = Rings[static_cast<std::size_t>(type)];
        device::WriteRing(image.data(), type, {ring.Last(), ring.First(), ring.Next()});
    }
    SwapCurrentImage(EditionRef, image.data());
    std::copy_n(image.begin(), Input.Bytes().size(), Input.Bytes().begin());
}

std::uint8_t SimDevice::ApplyWrite(std::uint16_t firstReg, std::uint16_t lastReg,
                                   const std::uint8_t* before) {
    // Holding already contains the written words, and `before` holds the bytes from before the
    // write for journaling. An order of 1 arms the reset only when none is pending, so repeated
    // writes do not push the deadline back. An order of 0 cancels it.
    if (Overlaps(firstReg, lastReg, ResetRegister, ResetRegister)) {
        const std::uint16_t order = GetRegister(Holding, ResetRegister);
        if (order > 1)
            return ecIllegalValue;
        if (order == 0)
            ResetAt.reset();
        else if (!ResetAt)
            ResetAt = std::chrono::steady_clock::now() +
                      std::chrono::milliseconds(std::max(0, Config.ResetDelayMs));
    }
    if (Overlaps(firstReg, lastReg, ClockFirst, ClockLast)) {
        // A part of the clock written: the registers not written read the
        // running clock, as they would have on a read just before.
        CivilTime t;
        t.Year = 2000 + GetRegister(Holding, ClockFirst);
        t.Month = GetRegister(Holding, ClockFirst + 1);
        t.Day = GetRegister(Holding, ClockFirst + 2);
        t.Hour = GetRegister(Holding, ClockFirst + 3);
        t.Minute = GetRegister(Holding, ClockFirst + 4);
        t.Second = GetRegister(Holding, ClockFirst + 5);
        // The year register is checked on its own because 2000 + 150 would still pass
        // IsValidCivil.
        if (GetRegister(Holding, ClockFirst) > 99 || !IsValidCivil(t))
            return ecIllegalValue;
        DeviceClock.Set(t);
        // The clock event is stamped with the newly set time, and so is the setup journal below.
        AppendClockEvent(Rings[atJournal], t);
    }
    JournalSetupChanges(EditionRef, Rings[atJournal], DeviceClock.Now(), Holding, before, firstReg,
                        lastReg);
    return ecNone;
}

void SimDevice::Service() {
    // Nothing happens until the deadline, so the caller must call this repeatedly.
    if (!ResetAt || std::chrono::steady_clock::now() < *ResetAt)
        return;
    ResetAt.reset();
    ClearArchives();
}

void SimDevice::ClearArchives() {
    // The journal ring is kept. The hourly, daily and monthly rings are cleared, the running hours
    // restart at zero, and the reset is journalled.
    for (int type : {atHourly, atDaily, atMonthly})
        Rings[static_cast<std::size_t>(type)].Clear();
    CountersZeroAt = DeviceClock.Seconds();
    AppendResetEvent(Rings[atJournal], DeviceClock.Now());
}

std::vector<std::uint8_t> SimDevice::CurrentImage() {
    Refresh(true);
    return Input.Bytes();
}

std::vector<std::uint8_t> SimDevice::SetupImage() {
    Refresh(false);
    return Holding.Bytes();
}

RX58CurrentParams SimDevice::CurrentRecord() const {
    return CurrentValues(DeviceClock.Now(), HoursRunning());
}

std::vector<std::uint8_t> SimDevice::HostSetup() const {
    // The image is padded to the edition's buffer size and swapped back into host order for
    // decoding.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(EditionRef.Setup.BufferBytes), 0);
    std::copy(Holding.Bytes().begin(), Holding.Bytes().end(), image.begin());
    SwapSetupImage(EditionRef, image.data());
    return image;
}

RX58SetupParams SimDevice::SetupRecord() const {
    RX58SetupParams setup{};
    DecodeSetupParams(EditionRef, HostSetup().data(), setup);
    const CivilTime now = DeviceClock.Now();
    // Date, time and the reset flag come from the live clock and pending state, because the stored
    // clock registers change only when SetupImage refreshes them.
    setup.CurrentDate = DateValue(now);
    setup.CurrentTime = TimeValue(now);
    setup.ArchiveResetPending = ResetAt.has_value();
    return setup;
}

RX58Calibration SimDevice::Calibration() const {
    RX58Calibration calibration{};
    DecodeCalibration(EditionRef, HostSetup().data(), calibration);
    return calibration;
}

} // namespace sim
