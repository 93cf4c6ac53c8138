#pragma once

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

// Reads a written workbook back with an independent reader (openpyxl run by
// the system's Python) and gives what it found as JSON: per sheet its name,
// column widths and the cells holding a value or a format (read_xlsx.py).
namespace exporttest {

inline nlohmann::json ReadBack(const std::filesystem::path& file, int maxRows = 0) {
    std::string command =
        "/usr/bin/python3 '" RX58_EXPORT_TEST_DIR "/read_xlsx.py' '" + file.string() + "'";
    if (maxRows > 0)
        command += " " + std::to_string(maxRows);
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    char buffer[65536];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != 0)
        throw std::runtime_error("read_xlsx.py failed: " + out);
    return nlohmann::json::parse(out);
}

// The cell at (row, column) of a sheet read back; one whose every
// attribute is null (see Absent) when it was not written.
inline const nlohmann::json& Cell(const nlohmann::json& sheet, int row, int column) {
    static const nlohmann::json none = {{"v", nullptr},      {"t", nullptr},    {"fmt", nullptr},
                                        {"h", nullptr},      {"vert", nullptr}, {"bold", nullptr},
                                        {"italic", nullptr}, {"u", nullptr}};
    const std::string key = std::to_string(row) + "," + std::to_string(column);
    const auto& cells = sheet.at("cells");
    const auto found = cells.find(key);
    return found == cells.end() ? none : *found;
}

inline bool Absent(const nlohmann::json& cell) {
    return cell["t"].is_null();
}

// The width openpyxl reads for a column set to `characters` characters:
// the file stores the width with the default font's padding added.
inline double StoredWidth(double characters) {
    const double pixels = characters < 1 ? static_cast<int>(characters * 12 + 0.5)
                                         : static_cast<int>(characters * 7 + 0.5) + 5;
    return static_cast<int>(pixels / 7 * 256) / 256.0;
}

} // namespace exporttest
