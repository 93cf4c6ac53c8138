#include "cli/SetupCheck.h"

#include "editions/SetupChoices.h"

#include <cstring>
#include <optional>

namespace cli {
namespace {

using editions::FieldType;
using editions::RegisterField;

template <class T>
long long Load(const RX58SetupParams& setup, std::uint16_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&setup) + offset, sizeof value);
    return static_cast<long long>(value);
}

std::optional<long long> IntegerOf(const RegisterField& f, const RX58SetupParams& setup) {
    switch (f.Type) {
    case FieldType::U32:
        return Load<std::uint32_t>(setup, f.RecordOffset);
    case FieldType::I32:
        return Load<std::int32_t>(setup, f.RecordOffset);
    case FieldType::U16:
        return Load<std::uint16_t>(setup, f.RecordOffset);
    case FieldType::I16:
        return Load<std::int16_t>(setup, f.RecordOffset);
    case FieldType::U8:
        return Load<std::uint8_t>(setup, f.RecordOffset);
    default:
        return std::nullopt;
    }
}

// The allowed range of a field, when it has one.
std::optional<std::pair<int, int>> RangeOf(const Edition& edition, const char* name) {
    for (const auto& f : editions::SetupListFields)
        if (std::strcmp(f.Name, name) == 0) {
            const auto list = edition.Enums->Lists[f.List];
            return std::pair{0, static_cast<int>(list.size()) - 1};
        }
    for (const auto& f : editions::SetupRangeFields)
        if (std::strcmp(f.Name, name) == 0)
            return std::pair{f.Min, f.Max};
    return std::nullopt;
}

} // namespace

std::vector<SetupFault> FindSetupFaults(const Edition& edition, const RX58SetupParams& setup) {
    std::vector<SetupFault> faults;
    for (const RegisterField& f : edition.SetupMap) {
        const auto range = RangeOf(edition, f.Name);
        const auto value = range ? IntegerOf(f, setup) : std::nullopt;
        if (value && (*value < range->first || *value > range->second))
            faults.push_back({f.Name, *value, range->first, range->second});
    }
    return faults;
}

} // namespace cli
