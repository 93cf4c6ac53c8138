#pragma once

#include "cli/DataJson.h"

#include <ostream>

// The human-readable forms of a data set: the same content as its JSON
// (every field, every row), laid out as named sections and tables.

namespace cli {

// Which record a JSON object holds, for the formats of its numbers.
enum class RecordKind { Current, Setup, Other };

// "name = value" lines of a record's JSON object, each indented. Numbers of
// the current and setup records read as their views show them (49.12, not
// 49.120000000000005), else by their register's scale.
void WriteFields(std::ostream& out, const Edition& edition, RecordKind kind, const Json& record,
                 const char* indent = "  ");

// Everything: identification, the three records, every list with its
// column captions. `data` is the data set the JSON was made from.
void WriteTextDump(std::ostream& out, const Edition& edition, const Json& json);

// A short account: identification, clock, a few current values, how many
// rows each list has and its newest row.
void WriteSummary(std::ostream& out, const Edition& edition, const Json& json);

} // namespace cli
