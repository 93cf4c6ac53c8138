/*
 * Parses the program's words into a CommandLine and builds the help text from the same two tables.
 * One table lists subcommands with their operand kind and synopsis. The other lists options, each
 * with a mask of the commands it serves and a function that stores and checks its value.
 * ParseCommandLine walks the words once: it takes the first bare word as the command, resolves
 * each option against that command's bit, keeps the first error, and at the end checks what the
 * chosen command still needs. ConnectionOverride and ReadSelection then copy what the line set
 * into the stored settings.
 */
#include "cli/CommandLine.h"

#include "editions/RegisterMaps.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace cli {
namespace {

using Mask = unsigned;

// A mask holds one bit per Command value, shifted by its number, so every value must stay below
// the width of unsigned.
constexpr Mask Bit(Command c) {
    return 1u << static_cast<unsigned>(c);
}

constexpr Mask DeviceCommands = Bit(Command::Read) | Bit(Command::Monitor) | Bit(Command::SetTime) |
                                Bit(Command::ClearArchive) | Bit(Command::ReadCalibration) |
                                Bit(Command::WriteCalibration) | Bit(Command::WriteSetup);
// With all bits set, an option is global; it is also accepted before the command, where only
// Bit(Command::None) is in force.
constexpr Mask AllCommands = ~0u;

// What follows a subcommand's options on its line.
enum class Operands { None, ArchiveFile, Assignments };

// Name is the word on the line, and Takes decides what bare words after it become; Synopsis and
// Summary only feed HelpText.
struct CommandSpec {
    const char* Name;
    Command Id;
    Operands Takes;
    const char* Synopsis; // after the name
    const char* Summary;
};

// The order here is the order of the general help listing; names are matched exactly, so case
// counts.
const CommandSpec Commands[] = {
    {"read", Command::Read, Operands::None,
     "-o ФАЙЛ.arch [--no-hourly] [--no-daily] [--no-monthly] [--no-journal]",
     "считать всё из прибора (все архивы, кроме исключённых ключами) и сохранить в файл "
     "архива"},
    {"monitor", Command::Monitor, Operands::None, "[--count K] [--interval СЕК]",
     "читать текущие параметры с интервалом мониторинга и печатать каждый цикл"},
    {"set-time", Command::SetTime, Operands::None, "",
     "установить часы прибора по часам компьютера"},
    {"clear-archive", Command::ClearArchive, Operands::None, "--yes",
     "сбросить счётчики и архивы прибора"},
    {"read-calibration", Command::ReadCalibration, Operands::None, "",
     "считать и напечатать калибровочные параметры"},
    {"write-calibration", Command::WriteCalibration, Operands::Assignments, "ИМЯ=ЗНАЧЕНИЕ...",
     "изменить калибровочные параметры (остальные остаются как в приборе)"},
    {"write-setup", Command::WriteSetup, Operands::None, "--from ФАЙЛ.arch [--force]",
     "записать в прибор настроечные параметры из файла архива (заводской номер и сетевой "
     "адрес прибора не меняются)"},
    {"dump", Command::Dump, Operands::ArchiveFile, "ФАЙЛ.arch [--json]",
     "показать всё содержимое файла архива (текстом или JSON)"},
    {"export", Command::Export, Operands::ArchiveFile, "ФАЙЛ.arch -o ОТЧЁТ.xlsx [--calibration]",
     "построить отчёт Excel (.xlsx) из файла архива, как окно по «Экспорт в Excel» после "
     "открытия этого файла"},
    {"demo", Command::Demo, Operands::None, "[-o ПАПКА]",
     "запустить встроенный симулятор прибора, считать его, сохранить и показать архив"},
    {"route", Command::Route, Operands::ArchiveFile,
     "ФАЙЛ.route -o ПАПКА [--retries N] [--only ИМЯ...] [--missing]",
     "считать по очереди приборы маршрута, сохранить файлы в папки участков и сводку "
     "route-summary.json"},
};

std::string Quoted(const std::string& word) {
    return "«" + word + "»";
}

// A whole decimal integer within [low, high].
bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // A leading '+' is skipped, so "+12" within [1, 1000] gives 12, while a lone "+" leaves
    // nothing and fails.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // The whole text must be consumed, so " 5", "12s" and a value past long long (ec is then
    // result_out_of_range) all fail.
    return begin != end && ec == std::errc() && stop == end && value >= low && value <= high;
}

std::string ApplyEdition(CommandLine& line, const std::string& value) {
    long long version = 0;
    const Edition* edition = nullptr;
    // Any single digit passes this check; EditionForVersion decides which of them exist, and a
    // null result produces the message.
    if (ParseInteger(value, 0, 9, version))
        edition = EditionForVersion(static_cast<int>(version));
    if (!edition)
        return "неверная редакция " + Quoted(value) + ": допустимы 3 и 2";
    line.DeviceEdition = edition;
    return {};
}

std::string ApplyAddress(CommandLine& line, const std::string& value) {
    long long address = 0;
    if (!ParseInteger(value, 0, 254, address))
        return "неверный сетевой адрес " + Quoted(value) + ": допустимо целое число от 0 до 254";
    // The range check keeps this narrowing cast exact; the same holds for the other Apply
    // functions below.
    line.Connection.Address = static_cast<int>(address);
    return {};
}

std::string ApplyTcp(CommandLine& line, const std::string& value) {
    channels::TcpEndpoint endpoint;
    // ParseTcpEndpoint's own error text is returned as it is; the line changes only on success.
    if (std::string fault = channels::ParseTcpEndpoint(value, endpoint); !fault.empty())
        return fault;
    line.Connection.Tcp = endpoint;
    return {};
}

std::string ApplyTcpCommand(CommandLine& line, const std::string& value) {
    long long port = 0;
    if (!ParseInteger(value, 1, 65535, port))
        return "неверный порт TCP " + Quoted(value) + ": допустимо целое число от 1 до 65535";
    line.Connection.TcpCommand = static_cast<int>(port);
    return {};
}

std::string ApplyCount(CommandLine& line, const std::string& value) {
    long long count = 0;
    if (!ParseInteger(value, 1, std::numeric_limits<int>::max(), count))
        return "неверное число циклов " + Quoted(value) + ": нужно целое число больше нуля";
    // The upper bound is the largest int, so the cast cannot change the value.
    line.Count = static_cast<int>(count);
    return {};
}

std::string ApplyInterval(CommandLine& line, const std::string& value) {
    long long seconds = 0;
    if (!ParseInteger(value, 1, 1000, seconds))
        return "неверный интервал " + Quoted(value) + ": допустимо целое число секунд от 1 до 1000";
    line.Connection.Interval = static_cast<int>(seconds);
    return {};
}

std::string ApplyRetries(CommandLine& line, const std::string& value) {
    long long retries = 0;
    if (!ParseInteger(value, 0, 100, retries))
        return "неверное число повторов " + Quoted(value) + ": допустимо целое число от 0 до 100";
    line.Route.Retries = static_cast<int>(retries);
    return {};
}

std::string NonEmpty(const char* what, const std::string& value) {
    // An empty string means no error; callers return this directly as their error text.
    return value.empty() ? std::string(what) + " не может быть пустым" : std::string();
}

// A folder that is missing is made when the store is written; a name that
// is taken by something else can never hold the store.
std::string ApplyConfigDir(CommandLine& line, const std::string& value) {
    // The value is stored even when it is rejected below.
    line.ConfigDir = value;
    if (value.empty())
        return "папка настроек не может быть пустой";
    std::error_code ec;
    // A failed check through ec counts as "does not exist", so such a value is accepted here.
    if (std::filesystem::exists(value, ec) && !std::filesystem::is_directory(value, ec))
        return Quoted(value) + " не папка: ключу --config нужна папка хранилища настроек";
    return {};
}

// A null ValueName marks a flag; Apply stores the value into the line and returns an error text,
// or an empty one.
struct OptionSpec {
    const char* Name;
    const char* ValueName; // null: a flag
    Mask Commands;
    const char* Help;
    std::string (*Apply)(CommandLine&, const std::string&);
};

// Order matters twice here: FindOption takes the first entry of a name that fits the command, and
// the help lists options in this order. "-o" appears four times, with its own value name and check
// for each command.
const OptionSpec Options[] = {
    {"--edition", "3|2", AllCommands, "редакция протокола прибора (по умолчанию 3)", ApplyEdition},
    {"--port", "ПОРТ", DeviceCommands, "последовательный порт (COM1, ttyUSB0, /dev/pts/3 ...)",
     [](CommandLine& l, const std::string& v) {
         // The option lambdas store the value first and check it after, so an empty value is
         // stored next to its error.
         l.Connection.Port = v;
         return NonEmpty("имя порта", v);
     }},
    {"--address", "A", DeviceCommands, "сетевой адрес прибора, 0..254", ApplyAddress},
    {"--modem", "ИМЯ", DeviceCommands,
     "связь через модем: имя линии модема или его порт (/dev/ttyACM0, ttyUSB1 ...)",
     [](CommandLine& l, const std::string& v) {
         l.Connection.Modem = v;
         return NonEmpty("имя модема", v);
     }},
    {"--phone", "НОМЕР", DeviceCommands, "связь через модем: номер телефона",
     [](CommandLine& l, const std::string& v) {
         l.Connection.Phone = v;
         return NonEmpty("номер телефона", v);
     }},
    {"--fast", nullptr, DeviceCommands | Bit(Command::Route),
     "быстрый обмен: запрос уходит сразу после ответа, ответ кончается вместе с кадром",
     [](CommandLine& l, const std::string&) {
         // A flag's Apply ignores its argument, which ParseCommandLine always passes empty.
         l.Connection.Fast = true;
         return std::string();
     }},
    {"--tcp", "УЗЕЛ:ПОРТ", DeviceCommands,
     "связь через сетевой адаптер: узел и порт TCP линии прибора", ApplyTcp},
    {"--tcp-command", "ПОРТ", DeviceCommands,
     "сетевой адаптер: порт TCP команд настройки линии (по умолчанию сохранённый, 966)",
     ApplyTcpCommand},
    {"--log", "ФАЙЛ", DeviceCommands | Bit(Command::Route) | Bit(Command::Demo),
     "дописывать журнал обмена с прибором в ФАЙЛ: запросы и ответы в hex с временем, "
     "их смысл, исход и время ответа, состояния связи",
     [](CommandLine& l, const std::string& v) {
         l.LogFile = v;
         return NonEmpty("имя файла журнала", v);
     }},
    {"--config", "ПАПКА", DeviceCommands | Bit(Command::Route),
     "папка хранилища настроек (RX58Manager.reg)", ApplyConfigDir},
    {"-o", "ПАПКА", Bit(Command::Route), "папка для файлов",
     [](CommandLine& l, const std::string& v) {
         l.Output = v;
         return v.empty() ? std::string("папка не может быть пустой") : std::string();
     }},
    {"-o", "ФАЙЛ", Bit(Command::Read), "файл архива",
     [](CommandLine& l, const std::string& v) {
         l.Output = v;
         return NonEmpty("имя файла", v);
     }},
    {"-o", "ОТЧЁТ", Bit(Command::Export), "файл отчёта (.xlsx)",
     [](CommandLine& l, const std::string& v) {
         l.Output = v;
         return NonEmpty("имя файла", v);
     }},
    {"-o", "ПАПКА", Bit(Command::Demo), "папка для файла архива (иначе временная)",
     [](CommandLine& l, const std::string& v) {
         l.Output = v;
         return v.empty() ? std::string("папка не может быть пустой") : std::string();
     }},
    {"--no-hourly", nullptr, Bit(Command::Read), "не читать часовой архив",
     [](CommandLine& l, const std::string&) {
         l.Read.Hourly = false;
         return std::string();
     }},
    {"--no-daily", nullptr, Bit(Command::Read), "не читать суточный архив",
     [](CommandLine& l, const std::string&) {
         l.Read.Daily = false;
         return std::string();
     }},
    {"--no-monthly", nullptr, Bit(Command::Read), "не читать месячный архив",
     [](CommandLine& l, const std::string&) {
         l.Read.Monthly = false;
         return std::string();
     }},
    {"--no-journal", nullptr, Bit(Command::Read), "не читать журнал",
     [](CommandLine& l, const std::string&) {
         l.Read.Journal = false;
         return std::string();
     }},
    {"--count", "K", Bit(Command::Monitor), "остановиться после K циклов (иначе до Ctrl-C)",
     ApplyCount},
    {"--interval", "СЕК", Bit(Command::Monitor),
     "пауза между циклами на этот запуск (иначе из настроек)", ApplyInterval},
    {"--yes", nullptr, Bit(Command::ClearArchive), "подтверждение сброса архива",
     [](CommandLine& l, const std::string&) {
         l.Yes = true;
         return std::string();
     }},
    {"--from", "ФАЙЛ.arch", Bit(Command::WriteSetup), "файл архива с настроечными параметрами",
     [](CommandLine& l, const std::string& v) {
         l.From = v;
         return NonEmpty("имя файла", v);
     }},
    {"--calibration", nullptr, Bit(Command::Export),
     "со строками калибровки на листе настроечных параметров, как при вкладке «Калибровка»",
     [](CommandLine& l, const std::string&) {
         l.WithCalibration = true;
         return std::string();
     }},
    {"--force", nullptr, Bit(Command::WriteSetup),
     "записать и значения вне списков и диапазонов настроечных параметров",
     [](CommandLine& l, const std::string&) {
         l.Force = true;
         return std::string();
     }},
    {"--json", nullptr, Bit(Command::Dump), "вывести в формате JSON",
     [](CommandLine& l, const std::string&) {
         l.AsJson = true;
         return std::string();
     }},
    {"--retries", "N", Bit(Command::Route),
     "повторить участок с ошибкой до N раз позже в этом запуске (по умолчанию 1)", ApplyRetries},
    {"--only", "ИМЯ", Bit(Command::Route),
     "читать только эти участки (имена подряд или ключ несколько раз)",
     [](CommandLine& l, const std::string& v) {
         // Each --only value is appended, and later bare words join the same list in
         // ParseCommandLine.
         l.Route.Only.push_back(v);
         return NonEmpty("имя участка", v);
     }},
    {"--missing", nullptr, Bit(Command::Route),
     "читать только участки без полного файла за сегодня",
     [](CommandLine& l, const std::string&) {
         l.Route.Missing = true;
         return std::string();
     }},
};

const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& spec : Commands)
        if (name == spec.Name)
            return &spec;
    return nullptr;
}

const CommandSpec* SpecOf(Command command) {
    for (const CommandSpec& spec : Commands)
        if (spec.Id == command)
            return &spec;
    return nullptr;
}

// An option of that name, the one for the command when a name serves
// several commands in different ways.
const OptionSpec* FindOption(const std::string& name, Mask where = AllCommands) {
    const OptionSpec* found = nullptr;
    for (const OptionSpec& spec : Options)
        if (name == spec.Name) {
            // The first entry of the name that serves a command in where wins. Failing that, the
            // first entry of the name at all is returned, so the caller can tell an option of the
            // wrong command from an unknown one. For example, "-o" during route gets the ПАПКА
            // entry, and during dump the first "-o" entry, which then fails the mask test.
            if (spec.Commands & where)
                return &spec;
            if (!found)
                found = &spec;
        }
    return found;
}

bool IsHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

std::string CalibrationNames() {
    std::string names;
    // The names come in the order of the calibration register map, joined with commas.
    for (const editions::RegisterField& f : editions::register_maps_detail::Calibration) {
        if (!names.empty())
            names += ", ";
        names += f.Name;
    }
    return names;
}

std::string ApplyAssignment(CommandLine& line, const std::string& word) {
    // The word is split at the first '=', so a value may itself hold '=', which then fails as a
    // number.
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos)
        return "ожидалось ИМЯ=ЗНАЧЕНИЕ, получено " + Quoted(word);
    const std::string name = word.substr(0, equals);
    const std::string value = word.substr(equals + 1);
    const editions::RegisterField* field = FindCalibrationField(name);
    if (!field)
        return "неизвестный калибровочный параметр " + Quoted(name) +
               "; допустимы: " + CalibrationNames();
    const bool isSigned = field->Type == editions::FieldType::I16;
    // I16 fields take -32768..32767 and all other types 0..65535, so -5 is refused for a field
    // that is not I16.
    const long long low = isSigned ? std::numeric_limits<std::int16_t>::min() : 0;
    const long long high = isSigned ? std::numeric_limits<std::int16_t>::max()
                                    : std::numeric_limits<std::uint16_t>::max();
    long long number = 0;
    if (!ParseInteger(value, low, high, number))
        return "неверное значение " + Quoted(value) + " параметра " + name +
               ": допустимо целое число от " + std::to_string(low) + " до " + std::to_string(high);
    // A field may be set only once per line; its pointer into the register map identifies it.
    for (const CalibrationAssignment& a : line.Calibration)
        if (a.Field == field)
            return "калибровочный параметр " + name + " задан дважды; оставьте одно значение";
    // Both ranges fit in an int, so the cast keeps the number.
    line.Calibration.push_back({field, static_cast<int>(number)});
    return {};
}

// What a complete line still needs once every word has been taken.
std::string CheckComplete(const CommandLine& line) {
    const ConnectionOverride& c = line.Connection;
    // The three connection kinds exclude each other, with modem and phone counting as one kind.
    if (c.Port && (c.Modem || c.Phone))
        return "--port и --modem/--phone нельзя задавать вместе";
    if (c.Tcp && (c.Port || c.Modem || c.Phone))
        return "--tcp нельзя задавать вместе с --port или --modem/--phone";
    // Commands with no case here, such as monitor, set-time, read-calibration and demo, need
    // nothing more.
    switch (line.Kind) {
    case Command::None:
        return "не задана команда";
    case Command::Read:
        if (line.Output.empty())
            return "команде read нужен файл: -o ФАЙЛ.arch";
        break;
    case Command::ClearArchive:
        if (!line.Yes)
            return "сброс архива стирает счётчики и архивы прибора: подтвердите его ключом --yes";
        break;
    case Command::WriteCalibration:
        if (line.Calibration.empty())
            return "команде write-calibration нужен хотя бы один параметр ИМЯ=ЗНАЧЕНИЕ";
        break;
    case Command::WriteSetup:
        if (line.From.empty())
            return "команде write-setup нужен файл: --from ФАЙЛ.arch";
        break;
    case Command::Dump:
        if (line.File.empty())
            return "команде dump нужен файл архива";
        break;
    case Command::Export:
        if (line.File.empty())
            return "команде export нужен файл архива";
        if (line.Output.empty())
            return "команде export нужен файл отчёта: -o ОТЧЁТ.xlsx";
        break;
    case Command::Route:
        if (line.File.empty())
            return "команде route нужен файл маршрута";
        if (line.Output.empty())
            return "команде route нужна папка для файлов: -o ПАПКА";
        break;
    default:
        break;
    }
    return {};
}

} // namespace

void ConnectionOverride::ApplyTo(RX58ChanelSetup& setup) const {
    if (Port) {
        // Channel 0 is the serial port, 1 the modem and 2 the TCP adapter; a line that passed
        // CheckComplete sets at most one of them.
        setup.CurrentChanel = 0;
        setup.ComPortName = *Port;
    }
    if (Modem || Phone)
        setup.CurrentChanel = 1;
    if (Tcp) {
        setup.CurrentChanel = 2;
        setup.AdapterHost = Tcp->Host;
        setup.AdapterDataPort = Tcp->Port;
    }
    // The command port is stored even without --tcp.
    if (TcpCommand)
        setup.AdapterCommandPort = *TcpCommand;
    if (Modem)
        setup.ModemName = *Modem;
    if (Phone)
        setup.PhoneNumber = *Phone;
    if (Address)
        setup.NetAddress = *Address;
    if (Interval)
        setup.MonitoringInterval = *Interval;
    // Fast only turns the stored setting on; without --fast the stored value stays as it was.
    if (Fast)
        setup.FastExchange = 1;
}

// A script gets the same reading wherever it runs: the command line alone
// says which archives are read, not the options the window last stored.
void ReadSelection::ApplyTo(ReadSettings& settings) const {
    settings.ReadHourArchive = Hourly;
    settings.ReadDayArchive = Daily;
    settings.ReadMonthArchive = Monthly;
    settings.ReadJournal = Journal;
}

const editions::RegisterField* FindCalibrationField(const std::string& name) {
    // Names match exactly, case included; an unknown name gives null.
    for (const editions::RegisterField& f : editions::register_maps_detail::Calibration)
        if (name == f.Name)
            return &f;
    return nullptr;
}

ParseResult ParseCommandLine(std::span<const std::string> args) {
    ParseResult result;
    CommandLine& line = result.Line;
    const CommandSpec* command = nullptr;
    // A bare "--" after the command sets this, and from then on every word, even one starting with
    // '-' or "--help", is an operand.
    bool operandsOnly = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // --help and --version win at any point before "--", even after an error, and they clear
        // it.
        if (!operandsOnly && IsHelp(word)) {
            line.Help = true;
            result.Error.clear();
            return result;
        }
        if (!operandsOnly && word == "--version") {
            line.Version = true;
            result.Error.clear();
            return result;
        }
        // Once an error is set, all other words are skipped, so the first error is the one
        // reported.
        if (!result.Error.empty())
            continue; // keep looking for --help, which wins over an error
        // A "--" before the command is not special here and fails below as an unknown option.
        if (!operandsOnly && word == "--" && command) {
            operandsOnly = true;
            continue;
        }
        // A bare word, an empty word and a lone "-" are all operands.
        if (operandsOnly || word.empty() || word[0] != '-' || word == "-") {
            if (!command) {
                // The first operand names the command. Later operands fill the archive file, then
                // extra --only names for route, or assignments for write-calibration. For example,
                // "route r.route -o out --only A B" sets File to r.route and Only to A and B.
                command = FindCommand(word);
                if (!command)
                    result.Error = "неизвестная команда " + Quoted(word);
                else
                    line.Kind = command->Id;
            } else if (command->Takes == Operands::ArchiveFile && line.File.empty()) {
                // The file is filled first, so a bare word after --only becomes the file while the
                // file is still empty.
                line.File = word;
            } else if (command->Id == Command::Route && !line.Route.Only.empty()) {
                line.Route.Only.push_back(word); // --only A B C

            } else if (command->Takes == Operands::Assignments) {
                result.Error = ApplyAssignment(line, word);
            } else {
                result.Error = "лишний аргумент " + Quoted(word);
            }
            continue;
        }

        // An option, "--name value" or "--name=value".
        std::string name = word;
        std::optional<std::string> value;
        // "--name=value" is split at the first '=', and the value may then be empty.
        if (const std::size_t equals = word.find('='); equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        }
        // Before the command, only AllCommands options pass, since no option lists
        // Bit(Command::None).
        const Mask where = command ? Bit(command->Id) : Bit(Command::None);
        const OptionSpec* option = FindOption(name, where);
        if (!option) {
            result.Error = "неизвестный ключ " + Quoted(name);
            continue;
        }
        // An AllCommands option always passes; any other option must include the current command's
        // bit.
        if (option->Commands != AllCommands && (option->Commands & where) == 0) {
            result.Error = command ? "ключ " + Quoted(name) + " не относится к команде " +
                                         Quoted(command->Name)
                                   : "ключ " + Quoted(name) + " ставится после команды";
            continue;
        }
        if (!option->ValueName) {
            // A flag written as "--flag=x" is refused rather than having the value ignored.
            if (value)
                result.Error = "ключ " + Quoted(name) + " не принимает значения";
            else
                result.Error = option->Apply(line, {});
            continue;
        }
        if (!value) {
            // A following option is not taken as the value (a negative number is).
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0 || IsHelp(args[i + 1])) {
                result.Error = "ключу " + Quoted(name) + " нужно значение " + option->ValueName;
                continue;
            }
            // The next word is consumed as the value and skipped by the loop; "--count -3" takes
            // -3, which ApplyCount then refuses.
            value = args[++i];
        }
        // Apply's result becomes the error, which is empty on success.
        result.Error = option->Apply(line, *value);
    }
    if (result.Error.empty())
        result.Error = CheckComplete(line);
    return result;
}

const char* CommandName(Command command) {
    const CommandSpec* spec = SpecOf(command);
    // Command::None has no entry and gives an empty name.
    return spec ? spec->Name : "";
}

bool IsDeviceCommand(Command command) {
    return (DeviceCommands & Bit(command)) != 0;
}

std::string HelpText(Command command) {
    std::string text;
    // Lists each option that serves a command in where, plus the global ones when withGlobal is
    // set; the general help passes 0, which leaves only the global ones.
    auto optionLines = [&](Mask where, bool withGlobal) {
        for (const OptionSpec& o : Options) {
            const bool global = o.Commands == AllCommands;
            if (global ? !withGlobal : (o.Commands & where) == 0)
                continue;
            std::string head = std::string("  ") + o.Name;
            if (o.ValueName)
                head += std::string(" ") + o.ValueName;
            text += head;
            // Pads by characters, not bytes: the value names are Cyrillic.
            std::size_t width = 0;
            // UTF-8 continuation bytes (10xxxxxx) are not counted, so width is in characters: "
            // --port ПОРТ" is 17 bytes but 13 characters, and gets 11 spaces.
            for (unsigned char c : head)
                width += (c & 0xC0) != 0x80;
            // A head of 24 characters or more still gets one space before its help.
            text += std::string(width < 24 ? 24 - width : 1, ' ');
            text += o.Help;
            text += '\n';
        }
        text += "  --help                эта справка\n";
    };

    const CommandSpec* spec = SpecOf(command);
    if (!spec) {
        text += std::string("Использование: ") + ProgramName +
                " [--edition 3|2] КОМАНДА [КЛЮЧИ...]\n\n"
                "Служебная программа теплосчётчика YTK36.1.7 без графического окна.\n\n"
                "Команды:\n";
        for (const CommandSpec& c : Commands) {
            std::string head = std::string("  ") + c.Name;
            // Command names are ASCII, so padding by bytes to 20 columns is exact here.
            text +=
                head + std::string(head.size() < 20 ? 20 - head.size() : 1, ' ') + c.Summary + '\n';
        }
        text += "\nОбщие ключи:\n";
        optionLines(0, true);
        text += "  --version             версия программы\n";
        text += std::string("\nКлючи связи (для команд, работающих с прибором) заменяют "
                            "сохранённые настройки\nсоединения только на этот запуск:\n");
        for (const char* name : {"--port", "--address", "--modem", "--phone", "--tcp",
                                 "--tcp-command", "--fast", "--config"}) {
            // Each of these names is in Options, and each appears there only once.
            const OptionSpec* o = FindOption(name);
            text += std::string("  ") + o->Name +
                    (o->ValueName ? std::string(" ") + o->ValueName : "") + " — " + o->Help + '\n';
        }
        if (const OptionSpec* log = FindOption("--log"))
            text +=
                std::string("\nЖурнал обмена (команды, работающие с прибором, route, demo):\n  ") +
                log->Name + " " + log->ValueName + " — " + log->Help + '\n';
        text += std::string("\nСправка по команде: ") + ProgramName +
                " КОМАНДА --help\n"
                "Коды завершения: 0 выполнено, 1 ошибка прибора или файла, 2 неверная "
                "командная строка,\n130 прервано (Ctrl-C).\n";
        return text;
    }
    text += std::string("Использование: ") + ProgramName + " [--edition 3|2] " + spec->Name;
    // Device commands get the placeholder for the connection options, which also appear among the
    // keys listed below.
    if (IsDeviceCommand(command))
        text += " [КЛЮЧИ СВЯЗИ]";
    // An empty synopsis, as for set-time and read-calibration, adds nothing.
    if (*spec->Synopsis)
        text += std::string(" ") + spec->Synopsis;
    text += "\n\n" + std::string(spec->Summary) + ".\n";
    if (command == Command::WriteCalibration)
        text += "Имена: " + CalibrationNames() + ".\n";
    text += "\nКлючи:\n";
    optionLines(Bit(command), true);
    return text;
}

} // namespace cli
