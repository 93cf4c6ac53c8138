/*
 * Keeps a ring of fixed-size raw records in one byte vector that starts as all 0xFF. FirstSlot and
 * NextSlot bound the records present: Append writes at Next and pushes First on when the two meet,
 * and Place sets both directly. ReadPage walks from a slot towards older ones, wrapping from 0 to
 * Last.
 */
#include "rx58sim/ArchiveRing.h"

#include "device/Rx58datatypes.h"

#include <algorithm>
#include <cstring>

namespace sim {

// The capacity is clamped to 1..65536 so that every slot index fits in std::uint16_t.
ArchiveRing::ArchiveRing(int recordSize, int capacity)
    : RecordBytes(recordSize), SlotCount(std::clamp(capacity, 1, 65536)),
      Slots(static_cast<std::size_t>(recordSize) * static_cast<std::size_t>(SlotCount), 0xFF) {}

int ArchiveRing::Count() const {
    return device::RingDescriptor{Last(), FirstSlot, NextSlot}.Count();
}

void ArchiveRing::Place(int count, std::uint16_t next) {
    // The count is held below capacity so that one slot stays free, as Append keeps it. For
    // example, with capacity 12, count 5 and next 3, First becomes (3+12-5)%12 = 10, and the
    // records sit in slots 10, 11, 0, 1 and 2.
    count = std::clamp(count, 0, SlotCount - 1);
    NextSlot = static_cast<std::uint16_t>(next % SlotCount);
    FirstSlot = static_cast<std::uint16_t>((NextSlot + SlotCount - count) % SlotCount);
}

std::uint16_t ArchiveRing::SlotOfNewest(int i) const {
    // NextSlot-1-i can be negative, so the result is folded back into range. For example, with
    // Next 0 and i 0 in 12 slots, it gives (-1%12+12)%12 = 11.
    return static_cast<std::uint16_t>(((NextSlot - 1 - i) % SlotCount + SlotCount) % SlotCount);
}

std::uint8_t* ArchiveRing::Slot(int index) {
    return Slots.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(RecordBytes);
}

const std::uint8_t* ArchiveRing::Slot(int index) const {
    return Slots.data() + static_cast<std::size_t>(index) * static_cast<std::size_t>(RecordBytes);
}

// Reads exactly maxRecords slots, whatever First is, so erased slots may be included. page.Next is
// the slot a further page would start from.
void ArchiveRing::ReadPage(std::uint16_t start, int maxRecords, Page& page) const {
    page.Bytes.clear();
    page.Records = 0;
    int index = start;
    for (int i = 0; i < maxRecords; ++i) {
        const std::uint8_t* slot = Slot(index);
        page.Bytes.insert(page.Bytes.end(), slot, slot + RecordBytes);
        ++page.Records;
        index = index == 0 ? Last() : index - 1;
    }
    page.Next = static_cast<std::uint16_t>(index);
}

void ArchiveRing::Append(const std::uint8_t* record) {
    std::memcpy(Slot(NextSlot), record, static_cast<std::size_t>(RecordBytes));
    NextSlot = static_cast<std::uint16_t>((NextSlot + 1) % SlotCount);
    // When Next catches First, the oldest record is given up, so the ring holds at most capacity
    // minus one records.
    if (NextSlot == FirstSlot)
        FirstSlot = static_cast<std::uint16_t>((FirstSlot + 1) % SlotCount);
}

void ArchiveRing::Clear() {
    std::fill(Slots.begin(), Slots.end(), 0xFF);
    FirstSlot = NextSlot = 0;
}

} // namespace sim
