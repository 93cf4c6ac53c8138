/*
 * Turns the program's arguments into flags, at most one archive file and an error text, and builds
 * the help text printed on --help or with that error.
 */
#include "app/ManagerCommandLine.h"

namespace app {

ManagerCommandLine ParseManagerCommandLine(const std::vector<std::string>& args) {
    ManagerCommandLine line;
    bool optionsEnd = false;
    for (const std::string& arg : args) {
        // After a bare "--" every argument counts as a file name, even one that starts with a
        // dash, so "-- -x.arch" opens -x.arch.
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            line.Help = true;
        } else if (!optionsEnd && (arg == "--version" || arg == "-V")) {
            line.Version = true;
        } else if (!optionsEnd && arg == "--demo") {
            line.Demo = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            line.Error = "неизвестный параметр " + arg;
        } else if (line.File.empty()) {
            line.File = arg;
        } else {
            line.Error = "можно открыть только один файл архива";
        }
    }
    // Checked after the loop, so the order of --demo and the file does not matter; an earlier
    // error keeps its own text.
    if (line.Demo && !line.File.empty() && line.Error.empty())
        line.Error = "--demo не открывает файл архива";
    return line;
}

std::string ManagerUsage(const std::string& program) {
    return "Использование: " + program +
           " [ФАЙЛ.arch]\n"
           "       " +
           program +
           " --demo\n"
           "\n"
           "Программа обслуживания тепловычислителя YTK36.1.7: чтение прибора,\n"
           "мониторинг, запись настроечных параметров, файлы архива, отчёт.\n"
           "\n"
           "  ФАЙЛ.arch    открыть файл архива при запуске\n"
           "  --demo       демонстрация: симулятор прибора в этой программе,\n"
           "               настройки во временной папке (ваши не меняются)\n"
           "  -h, --help   эта справка\n"
           "  -V, --version  версия программы\n"
           "\n"
           "Настройки подключения хранятся в $RX58_CONFIG_DIR/RX58Manager.reg,\n"
           "иначе в $XDG_CONFIG_HOME/Veldrin/RX58Manager.reg (~/.config/...);\n"
           "их же читает rx58cli.\n";
}

} // namespace app
