/*
 * Builds benchmark data sets by letting the simulator's filler populate four archive rings up to
 * one fixed moment, then copying each ring newest first into an RX58Valve beside the current and
 * setup records of a simulated device whose clock is frozen at that same moment.
 * LongestHourArchive keeps one 65 535-record hourly archive per edition in function statics, so
 * the costly fill runs at most once per edition per process, on first use, and every later caller
 * shares that vector.
 */
#include "BenchData.h"

#include "rx58sim/ArchiveFiller.h"
#include "rx58sim/SimDevice.h"

#include <array>
#include <limits>
#include <stdexcept>

namespace bench {

namespace {

// Walks the ring by age: SlotOfNewest(i) gives the slot of the i-th newest record, so list[0] is
// the newest; each record is built from the slot's bytes and the ring's record size, and the
// clear() makes a second call replace the list rather than append to it.
template <class Record>
void TakeRing(const sim::ArchiveRing& ring, std::vector<Record>& list) {
    list.clear();
    list.reserve(static_cast<std::size_t>(ring.Count()));
    for (int i = 0; i < ring.Count(); ++i)
        list.emplace_back(ring.Slot(ring.SlotOfNewest(i)),
                          static_cast<std::size_t>(ring.RecordSize()));
}

// Capacity is count + 1 for the free slot: 65 535 records give 65 536 slots, the most a 16-bit
// index reaches; 65 536 records would need 65 537 and are refused.
int RingCapacity(std::size_t count) {
    // Ring indices are 16-bit and a ring keeps one slot free.
    if (count >= std::numeric_limits<std::uint16_t>::max() + 1u)
        throw std::invalid_argument("a ring holds at most 65535 records");
    return static_cast<int>(count) + 1;
}

} // namespace

RX58Valve DeviceData(const Edition& edition, std::size_t hours, std::size_t days,
                     std::size_t months, std::size_t events) {
    sim::FillPlan plan;
    // Each pair is {capacity, records to fill}, in the order hourly, daily, monthly, journal that
    // the TakeRing calls below follow.
    plan.Rings = {{{RingCapacity(hours), static_cast<int>(hours)},
                   {RingCapacity(days), static_cast<int>(days)},
                   {RingCapacity(months), static_cast<int>(months)},
                   {RingCapacity(events), static_cast<int>(events)}}};
    const sim::CivilTime now{2024, 3, 5, 14, 7, 9};
    std::array<sim::ArchiveRing, 4> rings;
    sim::FillArchives(edition, plan, now, rings);

    sim::DeviceConfig config;
    config.DeviceEdition = &edition;
    // The simulated device gets empty two-slot rings of its own: it supplies only the parameter
    // records, while the archives come from the rings filled above.
    config.Archives.Rings = {{{2, 0}, {2, 0}, {2, 0}, {2, 0}}};
    config.StartClock = now;
    config.FrozenClock = true;
    const sim::SimDevice device(config);

    RX58Valve data;
    data.Ident = {0x01, 0x07, edition.ProtocolVersion, 0x2A};
    data.CurrentParams = device.CurrentRecord();
    data.SetupParams = device.SetupRecord();
    TakeRing(rings[0], data.HourArchive);
    TakeRing(rings[1], data.DayArchive);
    TakeRing(rings[2], data.MonthArchive);
    TakeRing(rings[3], data.Journal);
    return data;
}

const RX58Archive& LongestHourArchive(const Edition& edition) {
    constexpr std::size_t Hours = 65535;
    static const RX58Archive v3 = DeviceData(EditionV3, Hours, 2, 2, 2).HourArchive;
    static const RX58Archive v2 = DeviceData(EditionV2, Hours, 2, 2, 2).HourArchive;
    // Chooses by address, so only the EditionV2 object itself selects v2; any other edition gets
    // the v3 archive.
    return &edition == &EditionV2 ? v2 : v3;
}

} // namespace bench
