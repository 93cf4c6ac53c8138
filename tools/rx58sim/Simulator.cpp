/*
 * Owns one SimDevice and the LinkServer that serves it, and gives tests a way to inspect and steer
 * the device from another thread. The server is given the device, DeviceLock and a callback that
 * runs the device's timers. Snapshot, SetLocked, FreezeClock and SetClock each hold that same
 * mutex while they touch the device.
 */
#include "rx58sim/Simulator.h"

#include "device/Rx58datatypes.h"

namespace sim {

int RingSnapshot::Count() const {
    return device::RingDescriptor{Last, First, Next}.Count();
}

std::vector<std::vector<std::uint8_t>> RingSnapshot::NewestFirst() const {
    const device::RingDescriptor ring{Last, First, Next};
    std::vector<std::vector<std::uint8_t>> records;
    std::uint16_t slot = ring.Newest();
    // Walks back from the newest slot with Before, once for each present record, so the oldest
    // record comes last.
    for (int i = 0; i < ring.Count(); ++i, slot = ring.Before(slot)) {
        // Each slot starts at slot * RecordSize; slot 3 with 45-byte records covers bytes 135 to
        // 179 of Slots.
        const auto begin = Slots.begin() + static_cast<std::ptrdiff_t>(slot) * RecordSize;
        records.emplace_back(begin, begin + RecordSize);
    }
    return records;
}

// Runs in the member initializer before Device is built: Config is declared ahead of Device, so
// the device is constructed with the slave address already copied in.
SimulatorConfig Simulator::Prepared(SimulatorConfig config) {
    config.Device.NetAddress = config.Link.Address;
    return config;
}

Simulator::Simulator(SimulatorConfig config)
    : Config(Prepared(std::move(config))), Device(Config.Device),
      Link(std::make_unique<LinkServer>(Config.Link, Device, DeviceLock,
                                        [this] { Device.Service(); })) {}

Simulator::~Simulator() {
    // Stopping here means a Simulator that goes out of scope leaves no server running.
    Stop();
}

void Simulator::Start() {
    if (IsRunning)
        return;
    Link->Start();
    IsRunning = true;
}

void Simulator::Stop() {
    Link->Stop();
    IsRunning = false;
}

std::string Simulator::Endpoint() const {
    return Link->Endpoint();
}

DeviceSnapshot Simulator::Snapshot() {
    std::lock_guard lock(DeviceLock);
    DeviceSnapshot s;
    // Only the four bytes from offset 4 of Ident are copied.
    std::copy_n(Device.Ident.begin() + 4, 4, s.Identification.begin());
    s.CurrentImage = Device.CurrentImage();
    s.SetupImage = Device.SetupImage();
    s.Current = Device.CurrentRecord();
    s.Setup = Device.SetupRecord();
    s.Calibration = Device.Calibration();
    for (std::size_t type = 0; type < s.Rings.size(); ++type) {
        const ArchiveRing& ring = Device.Rings[type];
        s.Rings[type] = {ring.Last(), ring.First(), ring.Next(), ring.RecordSize(), ring.Bytes()};
    }
    s.Clock = Device.Clock().Now();
    s.ResetPending = Device.ResetPending();
    return s;
}

void Simulator::SetLocked(bool locked) {
    std::lock_guard lock(DeviceLock);
    Device.Locked = locked;
}

void Simulator::FreezeClock(bool frozen) {
    std::lock_guard lock(DeviceLock);
    Device.Clock().Freeze(frozen);
}

void Simulator::SetClock(const CivilTime& time) {
    std::lock_guard lock(DeviceLock);
    Device.Clock().Set(time);
}

} // namespace sim
