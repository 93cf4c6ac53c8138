/*
 * Turns a JSON route file into a Route. ParseRoute parses the text with nlohmann's order-keeping
 * JSON, checks the top-level keys, reads the optional "defaults" object and then each element of
 * "sites" into SiteFields, checks each site's name as a folder name and for repeats, and merges it
 * with the defaults. Every mistake throws RouteError whose message starts with a Place: the site's
 * name or number, the defaults or the whole file. LoadRouteFile reads the file's bytes and hands
 * them to ParseRoute.
 */
#include "route/RouteFile.h"

#include "channels/network/TcpEndpoint.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

namespace route {
namespace {

using Json = nlohmann::ordered_json;

std::string Quoted(std::string_view word) {
    return "«" + std::string(word) + "»";
}

// A site's keys as the file gives them; absent ones are unset, so that the
// defaults can fill them.
struct SiteFields {
    std::optional<std::string> Name;
    std::optional<std::string> Port;
    std::optional<std::string> Modem;
    std::optional<std::string> Phone;
    std::optional<channels::TcpEndpoint> Tcp;
    std::optional<int> Address;
    std::optional<ArchiveChoice> Archives;
};

// The place a mistake is reported at: "участок «Котельная»", "участок №3",
// "defaults".
class Place {
public:
    explicit Place(std::string where) : Where(std::move(where)) {}
    [[noreturn]] void Refuse(const std::string& reason) const {
        throw RouteError(Where + ": " + reason);
    }
    void Rename(std::string where) { Where = std::move(where); }

private:
    std::string Where;
};

// Refuses a non-string, an empty text and a text holding a NUL byte, naming the key in the
// message.
std::string Text(const Json& value, const char* key, const Place& place) {
    if (!value.is_string())
        place.Refuse("значение " + Quoted(key) + " должно быть строкой");
    std::string text = value.get<std::string>();
    if (text.empty())
        place.Refuse("значение " + Quoted(key) + " пустое");
    if (text.find('\0') != std::string::npos)
        place.Refuse("значение " + Quoted(key) + " содержит нулевой символ");
    return text;
}

// Only JSON integers pass: 5.0 or "5" are refused with their dump quoted, and a value outside
// 0..254, such as 300 or -1, is refused by number.
int AddressOf(const Json& value, const Place& place) {
    if (!value.is_number_integer())
        place.Refuse("неверный адрес " + Quoted(value.dump()) +
                     ": допустимо целое число от 0 до 254");
    const auto address = value.get<long long>();
    if (address < 0 || address > 254)
        place.Refuse("неверный адрес " + std::to_string(address) +
                     ": допустимо целое число от 0 до 254");
    return static_cast<int>(address);
}

// Any fault text ParseTcpEndpoint gives becomes the refusal reason as it stands.
channels::TcpEndpoint TcpOf(const Json& value, const Place& place) {
    channels::TcpEndpoint endpoint;
    if (std::string fault = channels::ParseTcpEndpoint(Text(value, "tcp", place), endpoint);
        !fault.empty())
        place.Refuse(fault);
    return endpoint;
}

ArchiveChoice ArchivesOf(const Json& value, const Place& place) {
    if (!value.is_array())
        place.Refuse("значение «archives» должно быть списком из \"hourly\", \"daily\", "
                     "\"monthly\", \"journal\"");
    // Starts all false, so an empty list fetches no archive, unlike an absent key, which leaves
    // the default of all four.
    ArchiveChoice choice{false, false, false, false};
    // The index of a name in ArchiveNames picks the flag at the same position here; a name listed
    // twice just sets its flag again.
    bool* flags[] = {&choice.Hourly, &choice.Daily, &choice.Monthly, &choice.Journal};
    for (const Json& item : value) {
        // A non-string item gives a null name and counts as unknown; the message then shows its
        // JSON dump.
        const auto* name = item.is_string() ? item.get_ptr<const std::string*>() : nullptr;
        const auto known = name ? std::find_if(std::begin(ArchiveNames), std::end(ArchiveNames),
                                               [&](const char* n) { return *name == n; })
                                : std::end(ArchiveNames);
        if (known == std::end(ArchiveNames))
            place.Refuse("неизвестный архив " + Quoted(item.is_string() ? *name : item.dump()) +
                         ": допустимы \"hourly\", \"daily\", \"monthly\", \"journal\"");
        *flags[known - std::begin(ArchiveNames)] = true;
    }
    return choice;
}

// `defaults` is true for the defaults object, where "name" falls through to a refusal; keys are
// checked in file order, so the first bad one is reported, and any key outside the seven known
// ones is refused.
SiteFields FieldsOf(const Json& object, const Place& place, bool defaults) {
    if (!object.is_object())
        place.Refuse("ожидался объект JSON {...}");
    SiteFields fields;
    for (const auto& [key, value] : object.items()) {
        if (key == "name" && !defaults)
            fields.Name = Text(value, "name", place);
        else if (key == "port")
            fields.Port = Text(value, "port", place);
        else if (key == "modem")
            fields.Modem = Text(value, "modem", place);
        else if (key == "phone")
            fields.Phone = Text(value, "phone", place);
        else if (key == "address")
            fields.Address = AddressOf(value, place);
        else if (key == "archives")
            fields.Archives = ArchivesOf(value, place);
        else if (key == "name")
            place.Refuse("имя участка не может стоять в defaults");
        else if (key == "tcp")
            fields.Tcp = TcpOf(value, place);
        else
            place.Refuse("неизвестный ключ " + Quoted(key));
    }
    return fields;
}

// A folder name that stays one folder inside the output folder.
void CheckFolderName(const std::string& name, const Place& place) {
    // Each check keeps the name one path component: "." and ".." would point at the output folder
    // or above it, and "/" would make subfolders.
    if (name == "." || name == "..")
        place.Refuse("имя участка не может быть " + Quoted(name));
    if (name.find('/') != std::string::npos)
        place.Refuse("имя участка не может содержать «/»: оно же имя папки");
    // Bytes below 0x20, tab and newline included, are refused; bytes of 0x80 and above, as in
    // UTF-8 Cyrillic names, pass.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
        place.Refuse("имя участка содержит управляющий символ");
    if (name.size() > 200)
        place.Refuse("имя участка длиннее 200 байт");
    if (name == SummaryFileName)
        place.Refuse("имя " + Quoted(name) + " занято сводкой маршрута");
}

// own.Name is set here: ParseRoute refuses a site without one before merging.
RouteSite Merge(const SiteFields& own, const SiteFields& defaults, const Place& place) {
    RouteSite site;
    site.Name = *own.Name;
    // A site that names its own connection takes none of the other kind
    // from the defaults: a serial site among modem sites stays serial.
    const bool ownPort = own.Port.has_value();
    const bool ownModem = own.Modem || own.Phone;
    const bool ownTcp = own.Tcp.has_value();
    std::optional<std::string> port = own.Port;
    std::optional<std::string> modem = own.Modem;
    std::optional<std::string> phone = own.Phone;
    std::optional<channels::TcpEndpoint> tcp = own.Tcp;
    // With defaults {"port": "COM1"}, a site giving only modem and phone keeps no port and dials;
    // a site giving only tcp takes neither the default port nor the default modem.
    if (!ownModem && !port && !ownTcp)
        port = defaults.Port;
    if (!ownPort && !ownTcp) {
        if (!modem)
            modem = defaults.Modem;
        if (!phone)
            phone = defaults.Phone;
    }
    if (!ownPort && !ownModem && !ownTcp)
        tcp = defaults.Tcp;
    // A conflict arises only when the site itself names two kinds of link, or names none and the
    // defaults name two.
    if (port && (modem || phone))
        place.Refuse("заданы и порт (\"port\"), и модем (\"modem\", \"phone\"): нужно что-то одно");
    if (tcp && (port || modem || phone))
        place.Refuse("заданы и сетевой адаптер (\"tcp\"), и порт или модем: нужно что-то одно");
    if (tcp) {
        site.Link = SiteLink::Adapter;
        site.AdapterHost = tcp->Host;
        site.AdapterDataPort = tcp->Port;
    } else if (port) {
        site.Link = SiteLink::Port;
        site.Port = *port;
    } else if (modem || phone) {
        // Modem and phone may come from different sides: a site giving only "phone" takes the
        // defaults' modem; one still missing is refused.
        if (!modem)
            place.Refuse("нет модема (\"modem\") для звонка");
        if (!phone)
            place.Refuse("нет номера телефона (\"phone\") для модема");
        site.Link = SiteLink::Modem;
        site.Modem = *modem;
        site.Phone = *phone;
    } else {
        place.Refuse("не задана связь: нужен \"port\", \"modem\" с \"phone\" или \"tcp\"");
    }
    // Address and archives fall back from the site to the defaults, then to 0 and all four
    // archives.
    site.Address = own.Address.value_or(defaults.Address.value_or(0));
    site.Archives = own.Archives.value_or(defaults.Archives.value_or(ArchiveChoice{}));
    return site;
}

// "строке 3, столбце 14" of a byte offset (both counted from 1).
std::string Position(std::string_view text, std::size_t byte) {
    byte = std::min(byte, text.size());
    const std::string_view before = text.substr(0, byte);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = byte - (lineStart == std::string_view::npos ? 0 : lineStart + 1);
    return "строке " + std::to_string(line) + ", столбце " + std::to_string(column + 1);
}

} // namespace

Route ParseRoute(std::string_view text) {
    Json json;
    try {
        json = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // e.byte is turned into a zero-based offset for Position, with 0 kept at 0.
        throw RouteError("файл маршрута не является JSON: ошибка в " +
                         Position(text, e.byte > 0 ? e.byte - 1 : 0));
    }
    const Place file("файл маршрута");
    if (!json.is_object())
        file.Refuse("ожидался объект {\"defaults\": {...}, \"sites\": [...]}");
    // Unknown top-level keys are refused before anything else is read, in file order.
    for (const auto& [key, value] : json.items())
        if (key != "defaults" && key != "sites")
            file.Refuse("неизвестный ключ " + Quoted(key) + ": допустимы \"defaults\" и \"sites\"");

    SiteFields defaults;
    if (const auto it = json.find("defaults"); it != json.end())
        defaults = FieldsOf(*it, Place("defaults"), true);

    const auto sites = json.find("sites");
    // An absent, non-array or empty "sites" gets the same refusal.
    if (sites == json.end() || !sites->is_array() || sites->empty())
        file.Refuse("нет списка участков \"sites\"");

    Route route;
    std::set<std::string> names;
    for (std::size_t i = 0; i < sites->size(); ++i) {
        const Json& item = (*sites)[i];
        // A site is named by its name wherever it has one, by its number otherwise.
        Place place("участок №" + std::to_string(i + 1));
        // The name is looked up only to label messages; a non-string or empty name keeps the
        // number, and FieldsOf then reports the fault.
        if (const auto name = item.is_object() ? item.find("name") : item.end();
            name != item.end() && name->is_string() && !name->get<std::string>().empty())
            place.Rename("участок " + Quoted(name->get<std::string>()));
        const SiteFields own = FieldsOf(item, place, false);
        if (!own.Name)
            place.Refuse("нет имени (\"name\")");
        CheckFolderName(*own.Name, place);
        if (!names.insert(*own.Name).second)
            place.Refuse("это имя уже есть в маршруте");
        route.Sites.push_back(Merge(own, defaults, place));
    }
    return route;
}

Route LoadRouteFile(const std::filesystem::path& file) {
    // Opened in binary, so the parser gets the file's bytes unchanged and error positions count
    // them.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw RouteError("не удалось открыть файл маршрута «" + file.string() + "»");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw RouteError("не удалось прочитать файл маршрута «" + file.string() + "»");
    return ParseRoute(text);
}

} // namespace route
