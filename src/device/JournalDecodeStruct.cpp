/*
 * Decodes one journal record into four texts, date-time, parameter, old value and new value, which
 * Row copies out in that order. Decode reads the date and time from the head. It then splits the
 * 16-bit code word into a value type and a parameter code, and formats both values by type unless
 * the code's rule makes those texts itself. Last it applies the rule found for the code in the
 * edition's table. A blank head stops decoding early, with the refusal text in the three other
 * columns.
 */
#include "device/JournalDecodeStruct.h"

#include "device/ByteCodec.h"
#include "device/JournalRecord.h"
#include "device/Sysutil.h"

using editions::JournalRule;
using namespace device::codec;

namespace RX58_namespace {
namespace {

// Fills the parameter and both value columns of a blank record.
constexpr const char* RefusedValueText = "xxxx";

// The text of one 4-byte value by its type (1..8); types 9 and 10 span
// both values and are handled by the caller.
void AppendByType(std::string& out, int type, const std::uint8_t* v) {
    switch (type) {
    case device::jvFlag:
        // Any nonzero byte counts as yes.
        out += v[0] != 0 ? "Да" : "Нет";
        break;
    case device::jvU8:
        device::AppendInt(out, v[0]);
        break;
    case device::jvS8:
        // Reading the byte as int8_t turns 0xFF into -1.
        device::AppendInt(out, static_cast<std::int8_t>(v[0]));
        break;
    case device::jvU16:
        device::AppendInt(out, Load<std::uint16_t>(v));
        break;
    case device::jvS16:
        device::AppendInt(out, Load<std::int16_t>(v));
        break;
    case device::jvU32:
        device::AppendInt(out, Load<std::uint32_t>(v));
        break;
    case device::jvS32:
        device::AppendInt(out, Load<std::int32_t>(v));
        break;
    case device::jvF32:
        device::AppendNumber(out, device::NumberFormat::General, Load<float>(v));
        break;
    default:
        break;
    }
}

void AppendDayMonth(std::string& out, const std::uint8_t* v) {
    // Byte 1 prints first: bytes 15 and 3 print as 03/15.
    device::AppendTwoDigits(out, v[1]);
    out += '/';
    device::AppendTwoDigits(out, v[0]);
}

void AppendScaled(std::string& out, double value, device::NumberFormat format, const char* unit) {
    device::AppendNumber(out, format, value);
    out += unit;
}

void AppendDaysHoursMinutes(std::string& out, std::uint32_t minutes) {
    // 1440 minutes make a day: 1530 minutes give a day count of 1, then 01:30.
    device::AppendInt(out, minutes / 1440);
    out += "-сут ";
    device::AppendTwoDigits(out, minutes % 1440 / 60);
    out += ':';
    device::AppendTwoDigits(out, minutes % 60);
}

// The value texts by the record's value type, before any rule of its code.
void AppendValuesByType(std::string& oldText, std::string& newText, int type,
                        const std::uint8_t* oldValue, const std::uint8_t* newValue) {
    switch (type) {
    case device::jvDateTime: {
        double date, time;
        // The date-time spans both values. The old value's bytes 0 to 2 are the year offset, month
        // and day, and byte 3 is the hour. The new value's bytes 0 and 1 are minute and second;
        // only the old text is filled.
        if (device::TryEncodeDate(2000 + oldValue[0], oldValue[1], oldValue[2], date) &&
            device::TryEncodeTime(oldValue[3], newValue[0], newValue[1], 0, time)) {
            device::AppendDateDdMmYy(oldText, date);
            oldText += ' ';
            device::AppendTimeHhNnSs(oldText, time);
        } else {
            // A bad date or time replaces the text; the new text stays empty.
            oldText = device::InvalidTimeText;
        }
        break;
    }
    case device::jvCounter:
        // Adds the old value's 32-bit integer to the new value's float: 1234 and 0.5 give 1234.5.
        // The new column shows zero.
        device::AppendNumber(oldText, device::NumberFormat::Padded13_3,
                             static_cast<double>(Load<std::uint32_t>(oldValue)) +
                                 static_cast<double>(Load<float>(newValue)));
        device::AppendNumber(newText, device::NumberFormat::Padded13_3, 0.0);
        break;
    default:
        AppendByType(oldText, type, oldValue);
        AppendByType(newText, type, newValue);
        break;
    }
}

} // namespace

JournalDecodeStruct::JournalDecodeStruct(const Edition& edition) : Ed(&edition) {}

bool JournalDecodeStruct::Decode(const JournalStruct& record) {
    return Decode(record.data(), record.size());
}

bool JournalDecodeStruct::Decodes(const std::uint8_t* r, std::size_t length) {
    // A blank head never forms a valid date (month 0 or 255), so the
    // refusal below comes down to the head alone.
    return r != nullptr && length >= static_cast<std::size_t>(editions::JournalRecordBytes) &&
           !IsBlankRecordHead(r);
}

bool JournalDecodeStruct::Decode(const std::uint8_t* r, std::size_t length) {
    DateTimeText.clear();
    ParamText.clear();
    OldValueText.clear();
    NewValueText.clear();
    Date = 0;
    Time = 0;
    // A null or short record gives false, with every text empty and Date and Time zero.
    if (r == nullptr || length < static_cast<std::size_t>(editions::JournalRecordBytes))
        return false;

    const bool dateValid = device::TryEncodeDate(2000 + r[editions::joYear], r[editions::joMonth],
                                                 r[editions::joDay], Date);
    const bool timeValid = device::TryEncodeTime(r[editions::joHour], r[editions::joMinute],
                                                 r[editions::joSecond], 0, Time);
    if (dateValid && timeValid) {
        device::AppendDateDdMmYy(DateTimeText, Date);
        DateTimeText += ' ';
        device::AppendTimeHhNnSs(DateTimeText, Time);
    } else if (IsBlankRecordHead(r)) {
        DateTimeText = r[0] == 0 ? device::SkippedPageText : device::ErasedPageText;
        ParamText = OldValueText = NewValueText = RefusedValueText;
        return false;
    } else {
        DateTimeText = device::InvalidTimeText;
    }

    const std::uint8_t* oldValue = r + editions::joOldValue;
    const std::uint8_t* newValue = r + editions::joNewValue;
    const auto word = Load<std::uint16_t>(r + editions::joCode);
    // The top four bits are the value type and the low twelve the code: word 0x3012 gives type 3
    // and code 0x012.
    const int type = word >> 12;
    const unsigned code = word & 0x0FFF;

    // Null when the edition's table has no entry for the code.
    const editions::JournalCode* entry = editions::FindJournalCode(Ed->JournalCodes, code);
    // These rules make both value texts themselves: texts by type would
    // only be thrown away.
    const bool ruleMakesTexts =
        entry && (entry->Rule == JournalRule::Season || entry->Rule == JournalRule::Hundredths ||
                  entry->Rule == JournalRule::Thousandths || entry->Rule == JournalRule::Ratio ||
                  entry->Rule == JournalRule::Minutes);
    if (!ruleMakesTexts)
        AppendValuesByType(OldValueText, NewValueText, type, oldValue, newValue);
    // An unknown code keeps its by-type texts under a fixed parameter caption.
    if (entry == nullptr) {
        ParamText = editions::UnknownJournalParameter;
        return true;
    }
    ParamText = entry->Text;
    // Applies one formatter to the old value and then the new, each into its own text.
    const auto both = [&](auto&& make) {
        make(OldValueText, oldValue);
        make(NewValueText, newValue);
    };
    switch (entry->Rule) {
    case JournalRule::ByType:
        break;
    case JournalRule::Enum: {
        const auto list = Ed->Enums->Lists[entry->List];
        // The list text replaces the by-type number only when the list has an entry for the first
        // byte.
        if (const char* text = editions::EnumText(list, oldValue[0]))
            OldValueText = text;
        if (const char* text = editions::EnumText(list, newValue[0]))
            NewValueText = text;
        break;
    }
    case JournalRule::Season:
        both(AppendDayMonth);
        break;
    case JournalRule::Hundredths:
        both([](std::string& out, const std::uint8_t* v) {
            // Signed hundredths: a raw value of -150 gives -1.50 with the temperature unit.
            AppendScaled(out, Load<std::int16_t>(v) * 0.01, device::NumberFormat::Fixed2, " (°C)");
        });
        break;
    case JournalRule::Thousandths:
        both([](std::string& out, const std::uint8_t* v) {
            // Unsigned thousandths: 1500 gives 1.500 with the pressure unit.
            AppendScaled(out, Load<std::uint16_t>(v) * 0.001, device::NumberFormat::Fixed3,
                         " (кгс/см2)");
        });
        break;
    case JournalRule::Ratio:
        both([](std::string& out, const std::uint8_t* v) {
            // The same thousandths scale, but with two decimals and no unit: 1500 gives 1.50.
            AppendScaled(out, Load<std::uint16_t>(v) * 0.001, device::NumberFormat::Fixed2, "");
        });
        break;
    case JournalRule::Suffix:
        // The suffix goes after the by-type texts already made.
        OldValueText += entry->Suffix;
        NewValueText += entry->Suffix;
        break;
    case JournalRule::Minutes:
        AppendDaysHoursMinutes(OldValueText, Load<std::uint32_t>(oldValue));
        // Only the old value is decoded as minutes; the new column gets this fixed text.
        NewValueText = "00000:00";
        break;
    }
    return true;
}

void JournalDecodeStruct::Row(std::vector<std::string>& row) const {
    // Always four columns, with the strings reused in place.
    row.resize(4);
    row[0].assign(DateTimeText);
    row[1].assign(ParamText);
    row[2].assign(OldValueText);
    row[3].assign(NewValueText);
}

} // namespace RX58_namespace
