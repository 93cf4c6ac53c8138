#pragma once

#include "device/RawRecords.h"
#include "device/RefusedRecordTexts.h"
#include "editions/Edition.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The decoder that turns raw journal records into the texts of the journal
// view's rows. One decoder is made per pass and reused for every record.

namespace RX58_namespace {

class JournalDecodeStruct {
public:
    explicit JournalDecodeStruct(const Edition& edition);

    double Date = 0; // the record's date
    double Time = 0; // its time of day
    std::string DateTimeText;
    std::string ParamText;
    std::string OldValueText;
    std::string NewValueText;

    // False only for a record whose first four bytes are all 0x00 or all
    // 0xFF (or one shorter than 16 bytes); invalid dates, unknown types and
    // unknown codes still decode.
    bool Decode(const std::uint8_t* record, std::size_t length);
    bool Decode(const JournalStruct& record);
    // Whether Decode would accept the record, decided without making any text.
    static bool Decodes(const std::uint8_t* record, std::size_t length);

    // The four texts in column order; `row` is resized and its strings reused.
    void Row(std::vector<std::string>& row) const;

private:
    const Edition* Ed;
};

} // namespace RX58_namespace
