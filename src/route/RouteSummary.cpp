/*
 * Renders site results two ways. SummaryJson builds the JSON with nlohmann ordered_json, so keys
 * keep the order they are set in. WriteSummaryFile passes that text through an atomic writer, and
 * WriteSummaryTable prints aligned columns to a stream. Both show a failure text only for a site
 * that is not Ok and has one, and otherwise the state's word.
 */
#include "route/RouteSummary.h"

#include "persistence/AtomicFile.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace route {
namespace {

using Json = nlohmann::ordered_json;

// Characters, not bytes: the texts are Cyrillic.
std::size_t Width(const std::string& text) {
    std::size_t width = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "Участок", 14 bytes,
    // has width 7.
    for (unsigned char c : text)
        width += (c & 0xC0) != 0x80;
    return width;
}

std::string Padded(const std::string& text, std::size_t width) {
    const std::size_t w = Width(text);
    // Never truncates: a text already as wide as `width` or wider comes back unchanged.
    return text + std::string(w < width ? width - w : 0, ' ');
}

std::string OneDecimal(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    return text;
}

std::string ResultText(const SiteResult& r) {
    // A failed site with no text falls back to "ошибка".
    if (r.Ok() || r.Error.empty())
        return StateText(r.State);
    return r.Error;
}

} // namespace

const char* StateText(SiteState state) {
    switch (state) {
    case SiteState::Waiting:
        return "ожидает";
    case SiteState::Reading:
        return "читается";
    case SiteState::Retrying:
        return "будет повтор";
    case SiteState::Read:
        return "считан";
    case SiteState::AlreadyRead:
        return "уже считан сегодня";
    case SiteState::Failed:
        return "ошибка";
    case SiteState::Unread:
        return "не считывался";
    }
    // Reached only for a value outside the enum.
    return "";
}

std::string SummaryJson(const std::vector<SiteResult>& results) {
    Json sites = Json::array();
    for (const SiteResult& r : results) {
        Json site;
        site["name"] = r.Name;
        site["ok"] = r.Ok();
        site["file"] = r.File ? Json(r.File->string()) : Json(nullptr);
        // The same rule as ResultText, so the file and the table agree.
        site["error"] = r.Ok() || r.Error.empty() ? Json(nullptr) : Json(r.Error);
        site["records"] = {{"hourly", r.Records[0]},
                           {"daily", r.Records[1]},
                           {"monthly", r.Records[2]},
                           {"journal", r.Records[3]}};
        // Rounds to one decimal: 7.44 becomes 74.4, then 74, then 7.4.
        site["seconds"] = std::round(r.Seconds * 10) / 10;
        sites.push_back(std::move(site));
    }
    // With ensure_ascii false, Cyrillic stays readable instead of being escaped. The replace
    // handler substitutes invalid UTF-8 instead of letting dump throw.
    return Json{{"sites", std::move(sites)}}.dump(2, ' ', false, Json::error_handler_t::replace) +
           "\n";
}

void WriteSummaryFile(const std::filesystem::path& file, const std::vector<SiteResult>& results) {
    const std::string text = SummaryJson(results);
    persistence::AtomicFileWriter writer;
    if (!writer.Open(file) || !writer.Write(text.data(), text.size()) || !writer.Commit()) {
        // strerror turns the writer's error number into the reason shown to the user.
        const int error = writer.Error();
        writer.Discard();
        throw std::runtime_error("не удалось записать сводку «" + file.string() +
                                 "»: " + std::strerror(error));
    }
}

void WriteSummaryTable(std::ostream& out, const std::vector<SiteResult>& results) {
    const std::vector<std::string> head = {"Участок", "Результат", "Записей ч/с/м/ж",
                                           "На линии, с"};
    std::vector<std::vector<std::string>> rows;
    for (const SiteResult& r : results)
        rows.push_back({r.Name, ResultText(r),
                        std::to_string(r.Records[0]) + "/" + std::to_string(r.Records[1]) + "/" +
                            std::to_string(r.Records[2]) + "/" + std::to_string(r.Records[3]),
                        OneDecimal(r.Seconds)});
    // Each width starts at its heading's width and grows to the widest cell, in characters.
    std::vector<std::size_t> widths;
    for (const std::string& h : head)
        widths.push_back(Width(h));
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Width(row[i]));
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += i + 1 < cells.size() ? Padded(cells[i], widths[i] + 2) : cells[i];
        out << text << '\n';
    };
    line(head);
    for (const auto& row : rows)
        line(row);
    std::size_t ok = 0;
    for (const SiteResult& r : results)
        ok += r.Ok();
    out << "Считано участков: " << ok << " из " << results.size() << '\n';
}

} // namespace route
