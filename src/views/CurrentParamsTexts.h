#pragma once

#include "editions/Edition.h"
#include "editions/Rx58Records.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the current-parameter view shows: its text boxes (name, caption,
// place, format) for each edition and the texts they take from a record,
// and the captions and states of the abnormal-situation check boxes. The Qt
// frame binds its widgets to these; the report and the command line read
// the same texts.

namespace views {

enum class CurrentBoxFormat : std::uint8_t {
    Counter,     // "%013.5f": energies, masses, volumes and their differences
    Flow,        // "%.4f": W and the flows
    Temperature, // "%.2f"
    Pressure,    // "%.3f"
    Minutes,     // a time counter in minutes as "%02d:%02d" hours and minutes
};

struct CurrentBox {
    const char* Name;    // the control's object name, the field's name
    const char* Caption; // the label to the right of the box
    CurrentBoxFormat Format;
    std::uint8_t Column;              // 0..3, left to right
    std::uint8_t Row;                 // row within the column; a skipped row parts two groups
    double RX58CurrentParams::*Value; // numeric boxes
    std::int32_t RX58CurrentParams::*Minutes; // time counters

    bool IsTimeCounter() const { return Format == CurrentBoxFormat::Minutes; }
};

// The edition's boxes in the order the view fills them (numbers, then the
// time counters). The version-2 edition has no difference boxes.
std::span<const CurrentBox> CurrentParamsBoxes(const Edition& edition);
const CurrentBox* FindCurrentBox(const Edition& edition, std::string_view name);

// The text of one box for a record: 1234.5 in a counter box gives
// 0001234.50000, -1.5 gives -000001.50000, 125 minutes 02:05.
std::string CurrentBoxText(const CurrentBox& box, const RX58CurrentParams& record);

// Abnormal-situation check boxes: words 1..5 (NS1..NS5), bits
// 0..NsCheckBits-1 (14, or 9 in the version-2 edition).
inline constexpr int NsGroups = 5;
int NsCheckBits(const Edition& edition);
// "NS_<word>_<bit>", the check box's object name.
std::string NsCheckName(int word, int bit);
// The bit's one-character name, a full stop and its text ("1.Неисправность ПТ1",
// "E.W1>Wmax1"); a bit without text gives the name and the full stop ("9.").
std::string NsCheckCaption(const Edition& edition, int word, int bit);
// The text alone ("" for a bit without text).
std::string NsConditionText(const Edition& edition, int word, int bit);
std::uint32_t NsWord(const RX58CurrentParams& record, int word);
bool NsChecked(const RX58CurrentParams& record, int word, int bit);

// Everything the view shows for one record.
struct CurrentParamsTexts {
    struct Box {
        const CurrentBox* Control;
        std::string Text;
    };
    std::vector<Box> Boxes; // in CurrentParamsBoxes order
    std::uint32_t Ns[NsGroups] = {};

    // The text of the box of that name, or nullptr when the edition has none.
    const std::string* Find(std::string_view name) const;
};

CurrentParamsTexts MakeCurrentParamsTexts(const Edition& edition, const RX58CurrentParams& record);

} // namespace views
