/*
 * Builds the data set of a read in-process from a SimDevice at a frozen clock, with two damaged
 * records and one erased. It copies the identity bytes, current, setup and calibration records,
 * then the four rings into RX58Valve, each newest first.
 */
#include "SimulatedData.h"

#include "rx58sim/SimDevice.h"

namespace screens {

namespace {

// Takes Count() records; slot SlotOfNewest(i) gives the i-th newest, and each is built from a
// pointer and RecordSize() bytes.
template <class Record>
void CopyRing(const sim::ArchiveRing& ring, std::vector<Record>& list) {
    for (int i = 0; i < ring.Count(); ++i) {
        list.emplace_back(ring.Slot(ring.SlotOfNewest(i)),
                          static_cast<std::size_t>(ring.RecordSize()));
    }
}

} // namespace

SimulatedData MakeSimulatedData(const Edition& edition) {
    sim::DeviceConfig config;
    config.DeviceEdition = &edition;
    config.NetAddress = 1;
    config.SerialNumber = 4321;
    config.StartClock = sim::CivilTime{2026, 3, 14, 10, 25, 37};
    config.FrozenClock = true;
    // Some damaged records, as a real archive may hold.
    config.Archives.Damaged = 2;
    config.Archives.Erased = 1;
    sim::SimDevice device(config);

    SimulatedData data;
    RX58Valve& valve = data.Valve;
    // Device Ident bytes 4 to 7 go into the valve's Ident 0 to 3.
    for (int i = 0; i < 4; ++i) {
        valve.Ident[static_cast<std::size_t>(i)] = device.Ident[static_cast<std::size_t>(4 + i)];
    }
    valve.CurrentParams = device.CurrentRecord();
    valve.SetupParams = device.SetupRecord();
    data.Calibration = device.Calibration();
    // Ring 0 is hourly, 1 daily, 2 monthly and 3 the journal.
    CopyRing(device.Rings[0], valve.HourArchive);
    CopyRing(device.Rings[1], valve.DayArchive);
    CopyRing(device.Rings[2], valve.MonthArchive);
    CopyRing(device.Rings[3], valve.Journal);
    return data;
}

} // namespace screens
