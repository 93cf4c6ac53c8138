// The spreadsheet report of a maximal data set (65 535 hourly, 3 660 daily,
// 120 monthly records, 10 000 journal records): how long our writer takes
// and how much memory it needs, side by side with openpyxl's write-only
// mode writing the same cells with the same formats. Each writer runs in a
// child process of its own, so that its peak memory is its own.
//
// A plain timed program rather than a Google Benchmark: the comparison is
// one run of each, and the Python side must run as its own process.

#include "BenchData.h"
#include "BenchSupport.h"
#include "export/ExcelExport.h"
#include "export/ReportViewSources.h"
#include "export/XlsxFile.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using spreadsheet::TVariant;

// Returns the number after `field` on the first /proc/self/status line that starts with it (rfind
// at 0 is a prefix test); "VmRSS:   123456 kB" gives 123456, since stol skips the spaces and stops
// at " kB". Returns 0 when no line matches.
long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}

// Runs `body` in a child process; its output line and its peak memory.
struct ChildResult {
    // Everything the child wrote to its standard output.
    std::string Output;
    // ru_maxrss from wait4: the child's own peak, in kilobytes on Linux.
    long MaxRssKb = 0;
    double CpuSeconds = 0;
    bool Ok = false;
};

template <class Body>
ChildResult InChild(Body body) {
    // Both streams are flushed before fork so buffered text is not written twice, once by each
    // process.
    std::cout.flush();
    std::fflush(stdout);
    int pipeFd[2];
    if (::pipe(pipeFd) != 0)
        return {};
    const pid_t pid = ::fork();
    // In the child, stdout goes into the pipe; after body runs, stdout is flushed and _exit skips
    // the atexit handlers and static destructors of the state copied from the parent.
    if (pid == 0) {
        ::close(pipeFd[0]);
        ::dup2(pipeFd[1], STDOUT_FILENO);
        const int status = body();
        std::fflush(stdout);
        ::_exit(status);
    }
    ::close(pipeFd[1]);
    ChildResult result;
    char buffer[4096];
    // Reads until end of file, which comes only when every write end is closed; the parent closed
    // its own just above.
    for (ssize_t n; (n = ::read(pipeFd[0], buffer, sizeof buffer)) > 0;)
        result.Output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFd[0]);
    // wait4 runs after all output is read, so a child writing more than the pipe holds is never
    // left blocked while the parent waits.
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    result.MaxRssKb = usage.ru_maxrss;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    result.CpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    // Ok only for a normal exit with status 0; a signal or any other code fails.
    result.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// Each cell is a tab, then 'n' and a number or 's' and a string; newlines become "\n" and tabs
// become spaces so one record stays one line; any other kind leaves an empty field.
void DumpCell(std::ostream& out, const TVariant& v) {
    out << '\t';
    switch (v.GetKind()) {
    case TVariant::Kind::Double:
        out << 'n' << v.AsDouble();
        break;
    case TVariant::Kind::Integer:
        out << 'n' << v.AsInteger();
        break;
    case TVariant::Kind::String:
        out << 's';
        for (char c : v.AsString())
            out << (c == '\n' ? "\\n" : c == '\t' ? " " : std::string(1, c));
        break;
    default:
        break;
    }
}

// The cells of the report's workbook as lines: sheet, row, kind (h header,
// p parameter row, d table row), then the cells.
void DumpWorkbook(spreadsheet::TWorkbook& book, std::ostream& out) {
    // 17 significant digits are enough for every double to read back as the same value.
    out.precision(17);
    for (int s = 1; s <= book.SheetCount(); ++s) {
        const auto& blocks = book.Sheet(s).Values();
        std::vector<TVariant> header;
        for (const auto& b : blocks) {
            if (b.Area.Row != 1)
                continue;
            // Header cells come from row-1 blocks: an array block at column 3 with 2 columns grows
            // the header to at least 4 and fills entries 2 and 3; columns no block covers stay
            // empty.
            header.resize(std::max<std::size_t>(header.size(), b.Area.LastColumn()));
            if (b.Value.GetKind() == TVariant::Kind::Array)
                for (int j = 0; j < b.Area.Columns; ++j)
                    header[b.Area.Column - 1 + j] = b.Value.AsArray()->At(1, j + 1);
            else
                header[b.Area.Column - 1] = b.Value;
        }
        out << s << "\t1\th";
        for (const TVariant& v : header)
            DumpCell(out, v);
        out << '\n';
        for (const auto& b : blocks) {
            if (b.Area.Row != 2)
                continue;
            // Row-2 blocks: an array gives parameter rows numbered from 2 (i + 1 with i from 1), a
            // Rows source gives table rows also numbered from 2 (i + 2 with i from 0).
            if (b.Value.GetKind() == TVariant::Kind::Array) {
                const auto& a = *b.Value.AsArray();
                for (int i = 1; i <= b.Area.Rows; ++i) {
                    out << s << '\t' << i + 1 << "\tp";
                    for (int j = 1; j <= b.Area.Columns; ++j)
                        DumpCell(out, a.At(i, j));
                    out << '\n';
                }
            } else if (b.Value.GetKind() == TVariant::Kind::Rows) {
                auto& rows = *b.Value.AsRows();
                // Rewound before reading; each row's cells are cleared first, so a column FillRow
                // leaves unset is empty rather than carrying the previous row's value.
                rows.Restart();
                std::vector<TVariant> cells(static_cast<std::size_t>(rows.Columns()));
                for (int i = 0; i < rows.Rows(); ++i) {
                    for (TVariant& v : cells)
                        v.Clear();
                    rows.FillRow(i, cells);
                    out << s << '\t' << i + 2 << "\td";
                    for (const TVariant& v : cells)
                        DumpCell(out, v);
                    out << '\n';
                }
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    std::cout << bench::MachineText() << '\n';
    // The smoke run shrinks the hourly, daily and journal counts; monthly stays at 120.
    const std::size_t hours = smoke ? 2000 : 65535;
    const std::size_t days = smoke ? 100 : 3660;
    const std::size_t events = smoke ? 300 : 10000;
    const RX58Valve data = bench::DeviceData(EditionV3, hours, days, 120, events);
    const report::DataSetViews views(EditionV3, data, nullptr);
    bench::ScratchFolder folder;
    const auto ours = folder.Path() / "report.xlsx";
    const auto theirs = folder.Path() / "openpyxl.xlsx";
    const auto cells = folder.Path() / "cells.tsv";

    const ChildResult report = InChild([&] {
        // Peak memory counted from here: the data set and the views are
        // what the window holds anyway.
        std::ofstream("/proc/self/clear_refs") << "5";
        // clear_refs "5" resets the kernel's peak resident size, so VmHWM at the end is the peak
        // from here on, while `before` is the size held on entry.
        const long before = StatusKb("VmRSS:");
        const auto start = Clock::now();
        const auto outcome =
            report::BuildReport(EditionV3, data, views.Views(), [&](spreadsheet::TWorkbook& b) {
                spreadsheet::WriteXlsxFile(b, ours);
            });
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%.3f %ld %ld\n", seconds, before, StatusKb("VmHWM:"));
        // The child's exit status carries whether the report came out complete.
        return outcome.Complete ? 0 : 1;
    });

    {
        // The parent builds the report again only to dump its cells for the Python script; this
        // build is not timed.
        std::ofstream out(cells);
        spreadsheet::ResetExcelStateForTests();
        report::BuildReport(EditionV3, data, views.Views(),
                            [&](spreadsheet::TWorkbook& b) { DumpWorkbook(b, out); });
    }
    const ChildResult python = InChild([&] {
        const std::string script = std::string(RX58_BENCH_DIR) + "/openpyxl_report.py";
        ::execl("/usr/bin/python3", "python3", script.c_str(), cells.c_str(), theirs.c_str(),
                static_cast<char*>(nullptr));
        // Reached only when execl fails; otherwise the child becomes the Python process.
        return 127;
    });

    double ourSeconds = 0, theirSeconds = 0, parseSeconds = 0;
    long before = 0, peak = 0;
    // The child prints seconds, RSS before and peak; output that doesn't parse leaves the zeros.
    std::istringstream(report.Output) >> ourSeconds >> before >> peak;
    // The script prints its total seconds and the part spent reading the dump, which is subtracted
    // below.
    std::istringstream(python.Output) >> theirSeconds >> parseSeconds;
    // file_size takes this error code, so a missing file does not throw.
    std::error_code ec;
    std::printf("records: %zu hourly, %zu daily, 120 monthly, %zu journal\n", hours, days, events);
    std::printf("%-34s %10s %10s %14s %12s\n", "writer", "wall s", "CPU s", "peak RSS MiB",
                "file MiB");
    std::printf("%-34s %10.2f %10.2f %14.1f %12.1f   (%s)\n", "rx58 report (libxlsxwriter)",
                ourSeconds, report.CpuSeconds, report.MaxRssKb / 1024.0,
                std::filesystem::file_size(ours, ec) / 1048576.0, report.Ok ? "ok" : "FAILED");
    std::printf("%-34s %10s %10s %14.1f\n", "  of which before the report", "", "",
                before / 1024.0);
    std::printf("%-34s %10s %10s %14.1f\n", "  added by the report", "", "",
                (peak - before) / 1024.0);
    std::printf("%-34s %10.2f %10.2f %14.1f %12.1f   (%s)\n", "openpyxl write-only (Python)",
                theirSeconds - parseSeconds, python.CpuSeconds, python.MaxRssKb / 1024.0,
                std::filesystem::file_size(theirs, ec) / 1048576.0, python.Ok ? "ok" : "FAILED");
    std::printf("%-34s %10.2f\n", "  reading the cell dump, not counted", parseSeconds);
    // The ratios divide by our wall and CPU times, so they are printed only when both are above
    // zero.
    if (ourSeconds > 0 && report.CpuSeconds > 0)
        std::printf("openpyxl / rx58: %.1f times the wall time, %.1f times the CPU time (its CPU "
                    "time includes reading the dump)\n",
                    (theirSeconds - parseSeconds) / ourSeconds,
                    python.CpuSeconds / report.CpuSeconds);
    // Fails when either child failed.
    return report.Ok && python.Ok ? 0 : 1;
}
