/*
 * Implements the harness every benchmark program shares: option handling and machine details
 * around Google Benchmark, a temporary folder, and per-thread kernel counters read from /proc.
 * Main is the intended entry: Initialize strips --smoke into a file-level flag that Smoke reports
 * afterwards, rewrites argv in place and only then lets Google Benchmark parse what is left; the
 * machine line is printed, the benchmarks run, and the `after` hook runs before Shutdown.
 * ThreadUsages is meant to be taken before and after a run and the two snapshots compared thread
 * by thread with Difference.
 */
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

// Set only by Initialize; every later Smoke() call reads it.
bool smoke = false;

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            const auto colon = line.find(':');
            // Lines look like "model name\t: <text>", so colon + 2 skips the colon and the space
            // after it; a line without a colon is returned whole.
            return colon == std::string::npos ? line : line.substr(colon + 2);
        }
    }
    return "unknown";
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool Initialize(int& argc, char** argv) {
    // argv[0] stays first; the rest are the arguments not taken here, copied back over argv below.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else
            rest.push_back(argv[i]);
    }
    // A smoke run only shows that every benchmark works: each runs briefly.
    static char shortRuns[] = "--benchmark_min_time=0.01";
    // The extra option is added only when --smoke was removed, so the rewritten list is never
    // longer than the original and writing argv[argc] stays inside the original array; the buffer
    // is static because argv must keep pointing at it after this returns.
    if (smoke && rest.size() < static_cast<std::size_t>(argc))
        rest.push_back(shortRuns);
    for (std::size_t i = 0; i < rest.size(); ++i)
        argv[i] = rest[i];
    argc = static_cast<int>(rest.size());
    argv[argc] = nullptr;

    benchmark::AddCustomContext("nproc", std::to_string(std::thread::hardware_concurrency()));
    benchmark::AddCustomContext("cpu_model", CpuModel());
    benchmark::AddCustomContext("date", Today());
    benchmark::AddCustomContext("load_average", LoadAverage());
    benchmark::AddCustomContext("run", smoke ? "smoke (--smoke)" : "full");
    benchmark::Initialize(&argc, argv);
    // ReportUnrecognizedArguments returns true when arguments are left over, hence the negation.
    return !benchmark::ReportUnrecognizedArguments(argc, argv);
}

int Main(int argc, char** argv, void (*after)()) {
    if (!Initialize(argc, argv))
        return 1;
    std::printf("%s\n", MachineText().c_str());
    benchmark::RunSpecifiedBenchmarks();
    // Runs after every benchmark and before Shutdown, so what it prints follows the result table.
    if (after)
        after();
    benchmark::Shutdown();
    return 0;
}

bool Smoke() {
    return smoke;
}

std::string MachineText() {
    return "nproc " + std::to_string(std::thread::hardware_concurrency()) + ", " + CpuModel() +
           ", " + Today() + ", load average " + LoadAverage();
}

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; mkdtemp replaces the XXXXXX in pattern's own buffer, so on
    // success pattern holds the created path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/rx58bench.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
    Location = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(Location, ignored);
}

std::map<pid_t, ThreadUsage> ThreadUsages() {
    std::map<pid_t, ThreadUsage> usages;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const std::string dir = entry.path().string();
        // Each entry under /proc/self/task is named by its thread id.
        const pid_t tid = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
        ThreadUsage usage;
        std::istringstream schedstat(ReadText(dir + "/schedstat"));
        long long onCpu = -1;
        // The first schedstat field is the time on a CPU in nanoseconds; where it cannot be read,
        // stat's tick counts are used instead.
        if (schedstat >> onCpu) {
            usage.Cpu = std::chrono::nanoseconds(onCpu);
        } else {
            // Fields 14 and 15 of stat (after the command in parentheses).
            const std::string stat = ReadText(dir + "/stat");
            // The last ')' is searched because the command name may itself hold spaces or
            // parentheses; skipping ") " leaves field 3 first, which is why the loop counts from
            // 3.
            std::istringstream fields(stat.substr(stat.rfind(')') + 2));
            std::string field;
            long long utime = 0, stime = 0;
            for (int i = 3; i <= 15 && fields >> field; ++i) {
                if (i == 14)
                    utime = std::atoll(field.c_str());
                if (i == 15)
                    stime = std::atoll(field.c_str());
            }
            // utime + stime are clock ticks: 250 ticks at 100 ticks a second become 2.5e9 ns.
            usage.Cpu = std::chrono::nanoseconds((utime + stime) * 1'000'000'000LL /
                                                 ::sysconf(_SC_CLK_TCK));
        }
        std::istringstream status(ReadText(dir + "/status"));
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                usage.Wakeups = std::atol(line.c_str() + std::strlen("voluntary_ctxt_switches:"));
            else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                usage.Preempted =
                    std::atol(line.c_str() + std::strlen("nonvoluntary_ctxt_switches:"));
        }
        // A thread whose files could not be read is still listed, with zeros for the counters not
        // found.
        usages[tid] = usage;
    }
    return usages;
}

ThreadUsage Difference(const ThreadUsage& before, const ThreadUsage& after) {
    return {after.Cpu - before.Cpu, after.Wakeups - before.Wakeups,
            after.Preempted - before.Preempted};
}

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is already in KiB.
    return usage.ru_maxrss;
}

} // namespace bench
