/*
 * Builds each fuzz target's seed corpus, in one folder per target under the folder given on the
 * command line. Each generator makes samples with the program's own writers or with the scripted
 * calculator, and stores them through Write. Write creates the target folder and overwrites a seed
 * of the same name. The socket-fed seeds follow the layout fuzz::Input takes apart: leading choice
 * bytes, then pieces that AppendPiece prefixes with a 16-bit little-endian length. main sets the
 * output root before any generator runs. Generators that need a real file write it in the scratch
 * folder first and copy its bytes.
 */
#include "TaskDrive.h"
#include "channels/network/RelayQuery.h"
#include "device/Rx58core.h"
#include "persistence/ArchiveFileSamples.h"
#include "persistence/ArchiveFileWriter.h"
#include "persistence/RX58ChanelSetup.h"
#include "persistence/ReadSettings.h"
#include "persistence/RegistryText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// Writes the seed corpora of the fuzz targets from the program's own
// encoders and the scripted calculator: real files, records, settings and
// replies, for the fuzzer to start its mutations from. Run once after a
// change of the formats: fuzz_make_seeds tests/fuzz/corpus
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Set by main before any Write; every seed folder lies below it.
fs::path root;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = root / target;
    fs::create_directories(folder);
    // Truncating means a rerun replaces seeds of the same name instead of appending to them.
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}
void Write(const std::string& target, const std::string& name, const std::string& text) {
    Write(target, name, Bytes(text.begin(), text.end()));
}

void AppendPiece(Bytes& out, const Bytes& piece) {
    // Low byte, then high byte, as fuzz::Input::Piece reads them; a piece must stay under 65536
    // bytes for its length to fit.
    out.push_back(static_cast<std::uint8_t>(piece.size() & 0xFF));
    out.push_back(static_cast<std::uint8_t>(piece.size() >> 8));
    out.insert(out.end(), piece.begin(), piece.end());
}

Bytes ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string EditionName(const Edition& e) {
    return std::string("v") + e.Name;
}

void ArchiveFiles() {
    for (const Edition* e : archtest::BothEditions) {
        struct Shape {
            const char* name;
            std::size_t hours, days, months, events;
        };
        // Two shapes per edition: a small archive with 3 hours, 2 days, 1 month and 4 events, and
        // an empty one.
        for (const Shape& s : {Shape{"small", 3, 2, 1, 4}, Shape{"empty", 0, 0, 0, 0}}) {
            RX58Calibration calibration;
            const RX58Valve valve =
                archtest::SampleValve(*e, s.hours, s.days, s.months, s.events, &calibration);
            // One scratch file is reused for every shape; it is read back right after it is
            // written, before the next shape overwrites it.
            const fs::path file = fuzz::ScratchFolder() / "seed.arch";
            persistence::WriteArchiveFile(file, *e,
                                          persistence::ArchiveContentOf(valve, &calibration));
            Write("arch_reader", EditionName(*e) + "-" + s.name + ".arch", ReadFile(file));
        }
    }
}

void Records() {
    for (const Edition* e : archtest::BothEditions) {
        // The choice byte puts the edition in bit 0 and the record kind in the bits above it; for
        // example, EditionV2 with kind 2 gives 1 | 4 = 5.
        const std::uint8_t edition = e == &EditionV2 ? 1 : 0;
        for (int kind = device::akHourly; kind <= device::akMonthlyTotals; ++kind) {
            Bytes seed{static_cast<std::uint8_t>(edition | kind << 1)};
            // Journal and hourly records come from their own builders, and every other kind from
            // Full, each with fixed arguments.
            const Bytes record = kind == device::akJournal
                                     ? fuzz::task_drive_detail::ScriptedCalculator::Journal(21)
                                 : kind == device::akHourly
                                     ? fuzz::task_drive_detail::ScriptedCalculator::Hourly(*e, 7)
                                     : fuzz::task_drive_detail::ScriptedCalculator::Full(*e, 12);
            seed.insert(seed.end(), record.begin(), record.end());
            Write("records", EditionName(*e) + "-kind" + std::to_string(kind), seed);
        }
    }
}

void SettingsTexts() {
    const persistence::SettingsStore store(fuzz::ScratchFolder() / "seed.reg");
    RX58ChanelSetup chanel;
    // Loading first means the saved settings start from what the store gives; the two fields set
    // next put non-default text, including Cyrillic, into the stored file.
    chanel.Load(store);
    chanel.ComPortName = "/dev/ttyUSB0";
    chanel.ModemName = "Модем";
    chanel.Save(store);
    ReadSettings read;
    read.Load(store);
    read.Save(store);
    // Copies the text exactly as the store wrote it to its file.
    Write("settings_text", "stored.reg", ReadFile(store.File()));
    // A hand-written text with forms the store may not write itself: a hex(2) value, hex bytes
    // with a line continuation, escaped quotes and backslashes, a default value, a deleted value
    // and a deleted key.
    Write("settings_text", "hand-written.reg",
          std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Veldrin\\RX58Manager\\Other]\r\n"
                      "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"
                      "\"Bits\"=hex:00,01,02,ff,\\\r\n  10,20\r\n"
                      "\"Quoted\"=\"a \\\"b\\\" \\\\ c\"\r\n"
                      "@=\"default\"\r\n"
                      "\"Gone\"=-\r\n"
                      "[-HKEY_CURRENT_USER\\Software\\Veldrin\\Old]\r\n"));
}

void ModemLines() {
    // Each seed is raw modem output with several results: an echoed command, blank lines, bare CR
    // endings, numeric codes and padded text.
    const char* lines[] = {
        "OK\r\n",
        "ATD5551234\r\r\nCONNECT 19200/ARQ\r\n",
        "\r\nBUSY\r\n",
        "RING\r\n\r\nRINGING\r\nNO ANSWER\r\n",
        "NO CARRIER\r\n",
        "NO DIALTONE\r\nERROR\r\n",
        "DELAYED\r\nBLACKLISTED\r\n",
        "0\r1\r3\r4\r6\r7\r8\r",
        "+CME ERROR: 3\r\n  connect  \n",
    };
    int i = 0;
    // Seeds named lines0 to lines8, in list order.
    for (const char* line : lines)
        Write("at_result", "lines" + std::to_string(i++), std::string(line));
}

Bytes Greeting() {
    Bytes g{0x00, 'G', 'P', 'R', 'S', 'S', 'R', 'V', 0xDE, 0xAD, 0xBE, 0xEF};
    return g;
}
// Six bytes: the code, 0x77, then the count little-endian; for example, 70 gives 46 00 00 00.
Bytes CountReply(std::uint8_t code, std::uint32_t count) {
    return {code,
            0x77,
            static_cast<std::uint8_t>(count),
            static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(count >> 16),
            static_cast<std::uint8_t>(count >> 24)};
}

void RelayReplies() {
    // A count of 0 writes only the greeting and the first count reply.
    for (std::uint32_t count : {0u, 1u, 3u, 70u}) {
        Bytes seed;
        AppendPiece(seed, Greeting());
        AppendPiece(seed, CountReply(0x01, count));
        if (count > 0) {
            AppendPiece(seed, CountReply(0x02, count));
            Bytes entries;
            for (std::uint32_t e = 0; e < count; ++e)
                for (int i = 0; i < channels::RelayEntrySize; ++i)
                    entries.push_back(static_cast<std::uint8_t>(e * 31 + i));
            // Two pieces, as the entries come in more than one receive.
            const std::size_t half = entries.size() / 2;
            AppendPiece(
                seed, Bytes(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(half)));
            AppendPiece(seed,
                        Bytes(entries.begin() + static_cast<std::ptrdiff_t>(half), entries.end()));
        }
        Write("relay_directory", "entries" + std::to_string(count), seed);
    }
}

void AdapterReplies() {
    // Head byte 2: the first two pieces go to the command connection (the speed and control-line
    // replies), the fast bit is clear, and every later piece goes to the data connection.
    Bytes seed{2};
    AppendPiece(seed, {0x17, 'O', 'K'});
    AppendPiece(seed, {0x12, 'O', 'K'});
    AppendPiece(seed, tasks::testing::IdentReply(3));
    AppendPiece(seed, tasks::testing::IdentReply(2));
    // An empty piece gives one transfer that receives nothing.
    AppendPiece(seed, {});
    AppendPiece(seed, tasks::testing::ExceptionReply(0x11, 2));
    Write("adapter_replies", "open-and-transfers", seed);
    // Head byte 1: only the speed reply comes, and it does not carry the OK of the seed above.
    Bytes refused{1};
    AppendPiece(refused, {0x17, 'N', 'O'});
    Write("adapter_replies", "refused-speed", refused);
    // The fast exchange (bit 2): two whole replies in one piece, then a
    // whole reply with a run-on byte, then one cut short.
    Bytes fast{2 | 4};
    AppendPiece(fast, {0x17, 'O', 'K'});
    AppendPiece(fast, {0x12, 'O', 'K'});
    Bytes twice = tasks::testing::IdentReply(3);
    const Bytes second = tasks::testing::IdentReply(2);
    twice.insert(twice.end(), second.begin(), second.end());
    AppendPiece(fast, twice);
    Bytes runOn = tasks::testing::IdentReply(3);
    runOn.push_back(0x55);
    AppendPiece(fast, runOn);
    const Bytes whole = tasks::testing::IdentReply(2);
    // The last reply loses its final three bytes.
    AppendPiece(fast, Bytes(whole.begin(), whole.end() - 3));
    Write("adapter_replies", "fast-exchange", fast);
}

void TaskReplies() {
    const char* names[] = {"readall",       "monitoring",       "write-setup",      "write-time",
                           "clear-archive", "read-calibration", "write-calibration"};
    for (const Edition* e : archtest::BothEditions) {
        // For each task, choices are tried from 0 upward, and run.Step reports the step each
        // choice reached.
        for (int task = 0; task < fuzz::TaskChoices; ++task) {
            // Walk the steps until the choice wraps round to the first one again.
            int firstStep = -1;
            for (int choice = 0; choice < 64; ++choice) {
                std::vector<Bytes> truth;
                fuzz::TaskRun run;
                run.EditionUsed = e;
                run.Task = task;
                run.StepChoice = choice;
                run.TrueReplies = &truth;
                fuzz::RunTask(run);
                // If no choice repeats the first step, the loop ends after 64 choices.
                if (run.Step == firstStep)
                    break;
                if (firstStep < 0)
                    firstStep = run.Step;
                if (truth.empty())
                    continue; // a step that sends nothing (a pause, the close)
                // Three choice bytes (edition bit, task, step choice), then the step's first true
                // reply as one piece.
                Bytes seed{static_cast<std::uint8_t>(e == &EditionV2 ? 1 : 0),
                           static_cast<std::uint8_t>(task), static_cast<std::uint8_t>(choice)};
                AppendPiece(seed, truth.front());
                const std::string name =
                    EditionName(*e) + "-" + names[task] + "-step" + std::to_string(run.Step);
                Write("task_replies", name, seed);
                // The fast exchange sets bit 1 of the first byte; for example, EditionV2's 1
                // becomes 3.
                seed[0] |= 2; // the same in fast exchange
                Write("task_replies", name + "-fast", seed);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is required; otherwise the usage line goes to stderr and the exit
    // status is 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    root = argv[1];
    ArchiveFiles();
    Records();
    SettingsTexts();
    ModemLines();
    RelayReplies();
    AdapterReplies();
    TaskReplies();
    return 0;
}
