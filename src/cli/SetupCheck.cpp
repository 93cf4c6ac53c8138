/*
 * Checks a raw setup record against the setup view's controls. For each list or spin control, it
 * reads the control's field straight from the record's bytes and reports any value outside what
 * that control can show.
 */
#include "cli/SetupCheck.h"

#include "views/SetupParamsValues.h"

#include <cstring>
#include <optional>

namespace cli {
namespace {

using editions::FieldType;

template <class T>
long long Load(const RX58SetupParams& setup, std::uint16_t offset) {
    T value;
    // memcpy from the byte offset reads the field whatever its alignment in the record, and
    // widening to long long lets signed and unsigned fields compare alike.
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&setup) + offset, sizeof value);
    return static_cast<long long>(value);
}

std::optional<long long> IntegerOf(const views::SetupField& f, const RX58SetupParams& setup) {
    switch (f.Type) {
    case FieldType::U16:
        return Load<std::uint16_t>(setup, f.Offset);
    case FieldType::I32:
        return Load<std::int32_t>(setup, f.Offset);
    case FieldType::U8:
        return Load<std::uint8_t>(setup, f.Offset);
    // Other field types give no integer, so their controls are skipped and never reported.
    default:
        return std::nullopt;
    }
}

} // namespace

// The setup view's own controls say what it can make: a select-only list
// its item codes, a spin box its range.
std::vector<SetupFault> FindSetupFaults(const Edition& edition, const RX58SetupParams& setup) {
    std::vector<SetupFault> faults;
    for (const views::SetupControl& control : views::SetupParamsControls(edition)) {
        int low = 0, high = 0;
        if (control.Kind == views::SetupControlKind::List) {
            // A list of 4 items takes codes 0..3, with low 0 and high 3, so a stored 5 becomes the
            // fault {name, 5, 0, 3}.
            high = static_cast<int>(views::SetupControlItems(edition, control).size()) - 1;
        } else if (control.Kind == views::SetupControlKind::Spin) {
            low = control.Min;
            high = control.Max;
        } else {
            continue;
        }
        const auto value = IntegerOf(control.Field, setup);
        if (value && (*value < low || *value > high))
            faults.push_back({control.Name, *value, low, high});
    }
    return faults;
}

} // namespace cli
