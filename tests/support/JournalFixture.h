#pragma once

#include "device/JournalRecord.h"

#include <cstdint>

namespace support {

// A journal entry of 5 March 2024, 13:45:07 (shown 05/03/24 13:45:07) with
// the given parameter code, value type and old and new value bytes.
inline device::JournalEntry JournalEntryAt(unsigned code, int type,
                                           device::JournalValueBytes oldValue,
                                           device::JournalValueBytes newValue) {
    device::JournalEntry e;
    e.Year = 24;
    e.Month = 3;
    e.Day = 5;
    e.Hour = 13;
    e.Minute = 45;
    e.Second = 7;
    e.Code = static_cast<std::uint16_t>(code);
    e.Type = static_cast<std::uint8_t>(type);
    e.OldValue = oldValue;
    e.NewValue = newValue;
    return e;
}

// The same as a record, with values of one type.
inline JournalStruct JournalRecordAt(unsigned code, int type, double oldValue, double newValue) {
    return device::MakeJournalRecord(JournalEntryAt(code, type,
                                                    device::EncodeJournalValue(type, oldValue),
                                                    device::EncodeJournalValue(type, newValue)));
}

} // namespace support
