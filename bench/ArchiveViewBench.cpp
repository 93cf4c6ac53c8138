// Archive view: handing 65 535 hourly records to the hourly view until its
// first frame is painted; the memory the view adds per record beyond the
// records themselves; scrolling one page down until the page is painted.
//
//     build/default/bench/rx58_bench_archive_view [--smoke]
//
// Runs on the offscreen platform (no display needed); the view is 813 x 586
// pixels as on the main window's tab.

#include "BenchData.h"
#include "BenchSupport.h"
#include "PaintWatcher.h"
#include "device/Rx58core.h"
#include "ui/views/ArchiveTableModel.h"
#include "ui/views/TArchiveFrame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <memory>

namespace {

const Edition& EditionOf(const benchmark::State& state) {
    return state.range(0) == 2 ? EditionV2 : EditionV3;
}

using bench::PaintWatcher;
using bench::WaitForPaint;

// An hourly view on the screen, as on the main window's tab.
struct ShownFrame {
    explicit ShownFrame(const Edition& edition) : Frame(edition) {
        Frame.SetArchiveKind(device::akHourly);
        Frame.resize(813, 586);
        Frame.ListView()->viewport()->installEventFilter(&Watcher);
        Frame.show();
        for (int i = 0; i < 1000 && !(Frame.windowHandle() && Frame.windowHandle()->isExposed());
             ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    TArchiveFrame Frame;
    PaintWatcher Watcher;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// From the call that hands the list over to the end of the first paint.
void BM_ShowHourlyToFirstPaint(benchmark::State& state) {
    const Edition& edition = EditionOf(state);
    const RX58Archive& list = bench::LongestHourArchive(edition);
    ShownFrame shown(edition);
    double fastest = 1e9;
    for (auto _ : state) {
        shown.Frame.ShowHourArchive({});
        WaitForPaint(shown.Watcher);
        const auto start = Clock::now();
        shown.Frame.ShowHourArchive(list);
        WaitForPaint(shown.Watcher);
        const double seconds = Seconds(start);
        fastest = std::min(fastest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["records"] = static_cast<double>(list.size());
    state.counters["rows_decoded"] = static_cast<double>(shown.Frame.Model()->Rows().RowsDecoded());
    // The fastest wall time seen: the one least delayed by other processes.
    state.counters["fastest_ms"] = fastest * 1000;
}
BENCHMARK(BM_ShowHourlyToFirstPaint)
    ->ArgName("edition")
    ->Arg(3)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One page down (the scroll bar's page step), until the new page is painted;
// every page holds rows not decoded before.
void BM_ScrollOnePage(benchmark::State& state) {
    const Edition& edition = EditionOf(state);
    ShownFrame shown(edition);
    shown.Frame.ShowHourArchive(bench::LongestHourArchive(edition));
    WaitForPaint(shown.Watcher);
    QScrollBar* bar = shown.Frame.ListView()->verticalScrollBar();
    double fastest = 1e9;
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        const auto start = Clock::now();
        bar->setValue(next > bar->maximum() ? 0 : next);
        WaitForPaint(shown.Watcher);
        const double seconds = Seconds(start);
        fastest = std::min(fastest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["rows_per_page"] = static_cast<double>(bar->pageStep());
    state.counters["fastest_ms"] = fastest * 1000;
}
BENCHMARK(BM_ScrollOnePage)
    ->ArgName("edition")
    ->Arg(3)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The heap the view holds after showing and painting `count` records.
std::size_t ViewHeap(const RX58Archive& list, bool refuseSome) {
    RX58Archive shown(list.begin(), list.end());
    if (refuseSome) // every tenth record erased: the view keeps a row index
        for (std::size_t i = 5; i < shown.size(); i += 10)
            std::fill_n(shown[i].data(), 4, std::uint8_t{0xFF});
    ShownFrame frame(EditionV3);
    malloc_trim(0);
    const std::size_t before = HeapInUse();
    frame.Frame.ShowHourArchive(shown);
    WaitForPaint(frame.Watcher);
    return HeapInUse() - before;
}

// The same for a bare table of as many empty rows: what the table itself
// keeps per row (its row header's bookkeeping), whatever its model.
class EmptyRows : public QAbstractTableModel {
public:
    explicit EmptyRows(int rows) : RowCount(rows) {}
    int rowCount(const QModelIndex&) const override { return RowCount; }
    int columnCount(const QModelIndex&) const override { return 56; }
    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    int RowCount;
};

std::size_t BareTableHeap(int rows) {
    QTableView view;
    view.resize(813, 586);
    view.show();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    malloc_trim(0);
    const std::size_t before = HeapInUse();
    EmptyRows model(rows);
    view.setModel(&model);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const std::size_t after = HeapInUse();
    view.setModel(nullptr);
    return after - before;
}

void ReportMemory() {
    const RX58Archive& full = bench::LongestHourArchive(EditionV3);
    const RX58Archive small(full.begin(), full.begin() + 1000);
    std::printf(
        "\nMemory the hourly view holds after showing and painting a list (heap in use):\n");
    for (bool refuseSome : {false, true}) {
        const double few = static_cast<double>(ViewHeap(small, refuseSome));
        const double many = static_cast<double>(ViewHeap(full, refuseSome));
        const double perRecord = (many - few) / static_cast<double>(full.size() - small.size());
        std::printf(
            "  %s: %zu records %.2f MiB, %zu records %.2f MiB;\n"
            "    per record %.2f bytes = %zu the record (the view's copy) + %.2f beyond it\n",
            refuseSome ? "every tenth record erased" : "every record shown", small.size(),
            few / 1048576.0, full.size(), many / 1048576.0, perRecord, sizeof(ArchiveStruct),
            perRecord - static_cast<double>(sizeof(ArchiveStruct)));
    }
    const double bare = (static_cast<double>(BareTableHeap(static_cast<int>(full.size()))) -
                         static_cast<double>(BareTableHeap(static_cast<int>(small.size()))));
    std::printf("  a bare QTableView over as many empty rows: %.2f bytes per row\n",
                bare / static_cast<double>(full.size() - small.size()));
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    return bench::Main(argc, argv, ReportMemory);
}
