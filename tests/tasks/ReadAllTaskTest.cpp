/*
 * Checks RX58ReadAllParamsTask for each edition against a ScriptedCalculator. The order checked is
 * identification, the edition's register blocks, then the archive pages: monthly, daily, hourly,
 * journal, each read from its newest record backwards. The device logs every page request in Pages
 * (type, first index, count), and PerPage limits the records per reply, so tests see the exact
 * paging. Other tests cover the stored read options, the per-archive counters, skipped bad
 * records, and replies whose own fields disagree. The last part checks how steps and records
 * become a percentage through ReadAllPercent and a never-falling ReadProgress.
 */
#include "TaskFixture.h"
#include "editions/Edition.h"
#include "persistence/ReadSettings.h"
#include "support/ScriptedCalculator.h"
#include "tasks/RX58ReadAllParamsTask.h"
#include "tasks/ReadProgress.h"
#include "tasks/TaskTexts.h"

namespace tasks::testing {
namespace {

using device::RingDescriptor;

// Calls make for 0 to count-1 in order; a count of 0 yields an empty vector.
std::vector<Bytes> Numbered(int count, const std::function<Bytes(int)>& make) {
    std::vector<Bytes> v;
    for (int i = 0; i < count; ++i)
        v.push_back(make(i));
    return v;
}

class ReadAllTest : public TaskFixture, public ::testing::WithParamInterface<const Edition*> {
protected:
    ReadAllTest() : device(*GetParam()) {
        context.DeviceEdition = GetParam();
        answer = device.Responder();
    }
    const Edition& Ed() const { return *GetParam(); }

    // A small device: 5 hourly, 2 daily, 1 monthly, 4 journal records.
    void FillSmallDevice() {
        // Archive types 0 to 3 are hourly, daily, monthly and journal. Each ring here starts at 0
        // with its record count as third field, so the newest record is at count - 1.
        device.SetArchive(0, {99, 0, 5},
                          Numbered(5, [&](int i) { return ScriptedCalculator::Hourly(Ed(), i); }));
        device.SetArchive(1, {30, 0, 2}, Numbered(2, [&](int i) {
                              return ScriptedCalculator::Full(Ed(), i + 1);
                          }));
        device.SetArchive(2, {11, 0, 1}, Numbered(1, [&](int i) {
                              return ScriptedCalculator::Full(Ed(), i + 10);
                          }));
        device.SetArchive(3, {499, 0, 4},
                          Numbered(4, [](int i) { return ScriptedCalculator::Journal(19 + i); }));
    }

    ScriptedCalculator device;
    RX58Valve data;
};

TEST_P(ReadAllTest, ReadsEverythingInTheDeviceOrder) {
    FillSmallDevice();
    RX58ReadAllParamsTask task(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    ASSERT_EQ(task.GetState(), tsDone) << task.GetStatusText();
    EXPECT_EQ(task.GetStatusText(), texts::ReadAllDone);
    EXPECT_EQ(task.GetProgress(), 100);

    EXPECT_EQ(data.Ident, (std::array<std::uint8_t, 4>{1, 2, Ed().ProtocolVersion, 4}));
    ASSERT_EQ(data.HourArchive.size(), 5u);
    EXPECT_EQ(data.DayArchive.size(), 2u);
    EXPECT_EQ(data.MonthArchive.size(), 1u);
    ASSERT_EQ(data.Journal.size(), 4u);
    const Bytes first = ScriptedCalculator::Hourly(Ed(), 0);
    EXPECT_EQ(
        Bytes(data.HourArchive[0].data(), data.HourArchive[0].data() + data.HourArchive[0].size()),
        first);
    // The stored record keeps every byte as received: the edition's full hourly length.
    EXPECT_EQ(data.HourArchive[0].size(), static_cast<std::size_t>(Ed().HourlyRecordBytes()));

    // Archives in the order monthly, daily, hourly, journal; each from its
    // newest record.
    ASSERT_GE(device.Pages.size(), 4u);
    // The monthly ring holds one record at index 0, so the first page asked is type 2 from index
    // 0.
    EXPECT_EQ(device.Pages.front().Type, 2);
    EXPECT_EQ(device.Pages.front().First, 0);
    EXPECT_EQ(device.Pages.back().Type, 3);
    // Collapses runs of the same type to get the order in which archives were read.
    std::vector<int> order;
    for (const auto& p : device.Pages)
        if (order.empty() || order.back() != p.Type)
            order.push_back(p.Type);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0, 3}));

    // The register blocks of the edition, then the pages.
    std::vector<std::pair<int, int>> reads;
    // Collects the register and count of each read frame, to compare with the edition's block
    // plan: four blocks for protocol 3, three otherwise.
    for (const auto& sent : chanel->SentFrames)
        if (sent.Frame[1] == 0x03 || sent.Frame[1] == 0x04)
            reads.push_back({RequestRegister(sent.Frame), RequestCount(sent.Frame)});
    const std::vector<std::pair<int, int>> expected =
        Ed().ProtocolVersion == 3
            ? std::vector<std::pair<int, int>>{{30001, 62}, {30063, 118}, {40001, 94}, {40095, 48}}
            : std::vector<std::pair<int, int>>{{30001, 86}, {30087, 50}, {40001, 104}};
    EXPECT_EQ(reads, expected);
}

// A settings store that can be neither read nor written (its folder is a
// plain file, which stops root as well as anyone): the read runs with the
// default options, raises nothing and leaves no file behind.
TEST_P(ReadAllTest, AnUnreachableSettingsStoreReadsWithTheDefaults) {
    FillSmallDevice();
    // The store's file path passes through a regular file, so loading and saving both fail.
    WriteWholeFile(folder / "plain-file", "x");
    context.Store = persistence::SettingsStore(folder / "plain-file" / "RX58Manager.reg");
    RX58ReadAllParamsTask task(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    ASSERT_EQ(task.GetState(), tsDone) << task.GetStatusText();
    EXPECT_EQ(task.GetStatusText(), texts::ReadAllDone);
    const ReadSettings& options = task.GetOptions();
    EXPECT_TRUE(options.ReadHourArchive && options.ReadDayArchive && options.ReadMonthArchive &&
                options.ReadJournal);
    EXPECT_EQ(options.ReadInterval, 0);
    EXPECT_EQ(data.HourArchive.size(), 5u);
    EXPECT_EQ(data.DayArchive.size(), 2u);
    EXPECT_EQ(data.MonthArchive.size(), 1u);
    EXPECT_EQ(data.Journal.size(), 4u);
    // The file's unchanged content shows the task wrote nothing there.
    EXPECT_EQ(ReadWholeFile(folder / "plain-file"), "x");
}

TEST_P(ReadAllTest, RingDescriptorsGiveTheFirstPage) {
    struct Case {
        RingDescriptor ring;
        int total;
        int firstIndex;
    };
    // The cases fit a ring of slots 0 to 99 read back from the slot before the third field. For
    // {99, 30, 10} the first page is at 9 and the count wraps: 10 - 30 + 100 = 80. For {99, 5, 0}
    // the first page wraps to 99, and 0 - 5 + 100 = 95.
    const Case cases[] = {
        {{99, 0, 0}, 0, -1},   // empty: the step is skipped
        {{99, 30, 10}, 80, 9}, // wrapped
        {{99, 5, 0}, 95, 99},  // next at the start: newest is the last slot
        {{99, 0, 1}, 1, 0},
    };
    for (const auto& c : cases) {
        device.Pages.clear();
        device.SetArchive(0, c.ring, Numbered(c.total, [&](int i) {
                              // i % 24 keeps the argument small however many records a case needs.
                              return ScriptedCalculator::Hourly(Ed(), i % 24);
                          }));
        // 255 per reply, so every case here fits in a single page.
        device.PerPage = 255;
        RX58Valve set;
        chanel = nullptr;
        RX58ReadAllParamsTask task(context, &set, true);
        ASSERT_TRUE(RunToEnd(task));
        EXPECT_EQ(task.GetState(), tsDone) << task.GetStatusText();
        // Counters come from the ring, before any page arrives.
        EXPECT_EQ(task.GetCounters(0).Total, c.total);
        EXPECT_EQ(set.HourArchive.size(), static_cast<std::size_t>(c.total));
        if (c.firstIndex < 0) {
            EXPECT_TRUE(device.Pages.empty());
        } else {
            ASSERT_FALSE(device.Pages.empty());
            EXPECT_EQ(device.Pages[0].First, c.firstIndex);
            // The asked count is capped at 255, so for 80 records it is 80.
            EXPECT_EQ(device.Pages[0].Count, std::min(c.total, 255));
        }
    }
}

TEST_P(ReadAllTest, PagesFollowTheNamedIndexAndCapTheCount) {
    // With 300 records and one record per reply, the task asks 300 pages. It starts at 299 and
    // asks 255 each time until fewer than 255 remain, then the remainder, down to 1.
    device.SetArchive(0, {999, 0, 300}, Numbered(300, [&](int i) {
                          return ScriptedCalculator::Hourly(Ed(), i % 24);
                      }));
    device.PerPage = 1;
    RX58ReadAllParamsTask task(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    ASSERT_EQ(task.GetState(), tsDone) << task.GetStatusText();
    ASSERT_EQ(device.Pages.size(), 300u);
    EXPECT_EQ(device.Pages[0].First, 299);
    EXPECT_EQ(device.Pages[0].Count, 255);
    EXPECT_EQ(device.Pages[1].First, 298) << "the index the reply named";
    EXPECT_EQ(device.Pages[1].Count, 255);
    EXPECT_EQ(device.Pages[299].Count, 1);
    EXPECT_EQ(data.HourArchive.size(), 300u);
}

// A record with a broken CRC, an erased record and a daily record with a broken totals check are
// dropped from data. They still count as read, so Remaining ends at 0.
TEST_P(ReadAllTest, RejectedRecordsAreSkippedButCounted) {
    std::vector<Bytes> hours =
        Numbered(4, [&](int i) { return ScriptedCalculator::Hourly(Ed(), i); });
    hours[1][10] ^= 0x55;                                    // CRC no longer matches
    std::fill(hours[2].begin(), hours[2].begin() + 4, 0xFF); // erased
    device.SetArchive(0, {99, 0, 4}, hours);
    std::vector<Bytes> days =
        Numbered(2, [&](int i) { return ScriptedCalculator::Full(Ed(), i + 1); });
    days[0].back() ^= 1; // totals check broken
    device.SetArchive(1, {30, 0, 2}, days);
    RX58ReadAllParamsTask task(context, &data, true);
    ASSERT_TRUE(RunToEnd(task));
    ASSERT_EQ(task.GetState(), tsDone) << task.GetStatusText();
    EXPECT_EQ(data.HourArchive.size(), 2u);
    EXPECT_EQ(data.DayArchive.size(), 1u);
    EXPECT_EQ(task.GetCounters(0).Remaining, 0);
}

TEST_P(ReadAllTest, DeselectedArchivesAreNotAskedForButCountInProgress) {
    FillSmallDevice();
    // Saved before the task is built, so the task reads these options from the store.
    ReadSettings options;
    options.Load(context.Store);
    options.ReadHourArchive = false;
    options.ReadJournal = false;
    ASSERT_TRUE(options.Save(context.Store));
    RX58ReadAllParamsTask task(context, &data, true);
    // Runs through the last setup read, where the archive counters are read.
    ASSERT_TRUE(
        RunToRequest(task, 3 + Ed().Plan->CurrentReadCount + Ed().Plan->SetupReadCount - 1));
    ASSERT_TRUE(RunToEnd(task));
    ASSERT_EQ(task.GetState(), tsDone);
    for (const auto& p : device.Pages) {
        EXPECT_NE(p.Type, 0);
        EXPECT_NE(p.Type, 3);
    }
    EXPECT_TRUE(data.HourArchive.empty());
    // The hourly ring is still read, giving a Total of 5, but no page is asked, so Remaining stays
    // 5 and keeps its share in the task's own progress.
    EXPECT_EQ(task.GetCounters(0).Total, 5);
    EXPECT_EQ(task.GetCounters(0).Remaining, 5);
}

TEST_P(ReadAllTest, ProgressCountsRecordsAndSteps) {
    FillSmallDevice();
    device.PerPage = 1;
    RX58ReadAllParamsTask task(context, &data, true);
    // Step counts per edition. Until the counters are known, progress is step * 100 / steps.
    const int steps = Ed().ProtocolVersion == 3 ? 11 : 10;
    const int total = 5 + 2 + 1 + 4;
    EXPECT_EQ(task.GetProgress(), 0);
    // Up to the last current read the progress is the engine's own.
    const int lastCurrent = 2 + Ed().Plan->CurrentReadCount;
    ASSERT_TRUE(RunToRequest(task, lastCurrent - 1));
    EXPECT_EQ(task.GetProgress(), lastCurrent * 100 / steps);
    // First monthly page: counters known, none received yet.
    const int monthlyStep = lastCurrent + Ed().Plan->SetupReadCount + 1;
    ASSERT_TRUE(RunToRequest(task, monthlyStep));
    // Once the counters are known, records join steps in both parts of the fraction. For protocol
    // 3 the denominator is 11 + 12 = 23.
    EXPECT_EQ(task.GetProgress(), (1 + monthlyStep + 1) * 100 / (steps + total))
        << "the monthly page has been received and the daily step entered";
}

// The bar a user sees: it never falls, and archives left out of the read
// take no share of it, so it fills steadily to 100.
TEST_P(ReadAllTest, ShownProgressNeverFallsAndCountsOnlyWhatIsRead) {
    for (const bool all : {true, false}) {
        SCOPED_TRACE(all ? "every archive" : "hourly and journal left out");
        FillSmallDevice();
        device.PerPage = 1;
        ReadSettings options;
        options.Load(context.Store);
        options.ReadHourArchive = all;
        options.ReadJournal = all;
        ASSERT_TRUE(options.Save(context.Store));
        data = RX58Valve{};
        RX58ReadAllParamsTask task(context, &data, true);
        // ReadProgress turns the task's own figure into the shown one.
        tasks::ReadProgress shown;
        int last = 0;
        int taskFell = 0;
        int lastOwn = 0;
        // GetState() < tsDone relies on the running states ordering before tsDone; the 100000
        // bound keeps a stuck task from hanging the test.
        for (int i = 0; i < 100000 && task.GetState() < tsDone; ++i) {
            Ticks(task, 1);
            const int own = task.GetProgress();
            // Counts ticks where the task's own figure dropped. With every archive read it drops
            // once, when the denominator grows by the records.
            taskFell += own < lastOwn;
            lastOwn = own;
            const int now = shown.Update(task);
            ASSERT_GE(now, last) << "tick " << i;
            last = now;
            // ShareOf reports only the selected archives' records once the counters are known.
            if (task.GetState() == tsRunning && task.CountersKnown()) {
                const tasks::ReadShare share = tasks::ShareOf(task);
                // Only the monthly and daily records count when the others are left out.
                EXPECT_EQ(share.RecordsTotal, all ? 5 + 2 + 1 + 4 : 2 + 1);
            }
        }
        ASSERT_EQ(task.GetState(), tsDone);
        EXPECT_EQ(shown.Value(), 100);
        if (all) {
            EXPECT_GT(taskFell, 0) << "the task's own figure falls once; the shown one must not";
        }
    }
}

TEST(ReadAllPercent, ShareOfStepsThenRecords) {
    struct Case {
        tasks::ReadShare share;
        int percent;
    };
    // Fields are step, step count, counters known, records total and records read. The table fits
    // 10 percent for the steps before the counters, then 10 plus 89 times the share done. For
    // example, 50 of 100 records gives 10 + 44 = 54, and with no records 8 of 10 steps gives 10 +
    // 71 = 81.
    const Case cases[] = {
        {{0, 10, false, 0, 0}, 0},
        {{5, 10, false, 0, 0}, 5},
        {{10, 10, false, 0, 0}, 10}, // never past the parameter share before the counters
        {{6, 10, true, 100, 0}, 10}, // counters known, nothing read yet
        {{7, 10, true, 100, 50}, 54},
        {{9, 10, true, 100, 100}, 99}, // 100 only when the task is done
        {{9, 10, true, 100, 500}, 99}, // a lying count never passes the end
        {{8, 10, true, 0, 0}, 81},     // nothing to read: the steps fill the rest
        {{3, 0, false, 0, 0}, 10},     // no steps known: no division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(tasks::ReadAllPercent(c.share), c.percent)
            << c.share.Step << "/" << c.share.StepCount << " read " << c.share.RecordsRead << " of "
            << c.share.RecordsTotal;
}

// Replies that lie about their own contents end the read with one text,
// and touch neither the counters nor the data set beyond what was sound.
TEST_P(ReadAllTest, LyingRepliesAreRejected) {
    struct Case {
        const char* name;
        std::function<void(const Bytes& request, Bytes& reply)> tamper;
        const char* text;
    };
    // Drops the old two-byte CRC and appends a fresh one, so only the content lies and the
    // checksum stays sound.
    auto recrc = [](Bytes& reply) {
        reply.resize(reply.size() - 2);
        reply = WithCrc(reply);
    };
    const Case cases[] = {
        {"wrong signature",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x11) {
                 // Changes a byte of the identification.
                 r[4] = 'Y';
                 recrc(r);
             }
         },
         texts::UnknownDevice},
        {"wrong version",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x11) {
                 r[9] = 7;
                 recrc(r);
             }
         },
         texts::UnknownVersion},
        {"identification cut short",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x11) {
                 r.resize(10);
                 recrc(r);
             }
         },
         texts::BadDataCount},
        {"register byte count off",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x04) {
                 // Lowers the byte count by 2 and removes two data bytes: the reply is
                 // self-consistent but shorter than the request asked.
                 r[2] -= 2;
                 r.erase(r.begin() + 3, r.begin() + 5);
                 recrc(r);
             }
         },
         texts::BadDataCount},
        {"register reply shorter than its count",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x04) {
                 // Cuts the body while its count field still promises the full block.
                 r.resize(40);
                 recrc(r);
             }
         },
         texts::BadDataCount},
        {"page announces more than remain",
         [&](const Bytes& q, Bytes& r) {
             // Only hourly page requests are altered; the archive type is the second data byte, as
             // the unknown-archive case also edits.
             if (q[1] == 0x41 && q[2] == 0) {
                 // Claims six records, one more than the five that remain, and carries all six.
                 r[6] = 6;
                 r.resize(7);
                 for (int i = 0; i < 6; ++i) {
                     Bytes h = ScriptedCalculator::Hourly(Ed(), i);
                     r.insert(r.end(), h.begin(), h.end());
                 }
                 r = WithCrc(r);
             }
         },
         texts::BadDataCount},
        {"page shorter than its records",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x41 && q[2] == 0) {
                 r.resize(r.size() - 40);
                 recrc(r);
             }
         },
         texts::BadDataCount},
        {"page of an unknown archive",
         [&](const Bytes& q, Bytes& r) {
             if (q[1] == 0x41 && q[2] == 0) {
                 r[2] = 9;
                 recrc(r);
             }
         },
         texts::BadDataCount},
    };
    for (const auto& c : cases) {
        FillSmallDevice();
        device.Tamper = c.tamper;
        RX58Valve set;
        chanel = nullptr;
        RX58ReadAllParamsTask task(context, &set, true);
        ASSERT_TRUE(RunToEnd(task)) << c.name;
        EXPECT_EQ(task.GetState(), tsFailed) << c.name;
        EXPECT_EQ(task.GetStatusText(), c.text) << c.name;
        // A rejected page adds nothing: hourly stays empty, Remaining stays 5 and the next page
        // still starts at 4, the newest index.
        if (std::string(c.name).rfind("page", 0) == 0) {
            // A page that announces too many records still had them all.
            if (std::string(c.name) != "page announces more than remain") {
                EXPECT_TRUE(set.HourArchive.empty()) << c.name;
                EXPECT_EQ(task.GetCounters(0).Remaining, 5) << c.name << ": counters untouched";
                EXPECT_EQ(task.GetCounters(0).PageStart, 4) << c.name;
            }
        }
    }
}

// A page without records asks again at the named index; a device that keeps
// sending empty pages does not keep the read going for ever.
TEST_P(ReadAllTest, EmptyPages) {
    struct Case {
        int emptyPages;
        bool done;
    };
    const Case cases[] = {{1, true}, {9, true}, {10, false}};
    for (const auto& c : cases) {
        FillSmallDevice();
        int empties = 0;
        // The first emptyPages hourly pages come back empty. The captured empties counts them per
        // case.
        device.EmptyPage = [&](int type) { return type == 0 && empties++ < c.emptyPages; };
        device.Pages.clear();
        RX58Valve set;
        chanel = nullptr;
        RX58ReadAllParamsTask task(context, &set, true);
        ASSERT_TRUE(RunToEnd(task)) << c.emptyPages;
        if (c.done) {
            EXPECT_EQ(task.GetState(), tsDone) << c.emptyPages << " " << task.GetStatusText();
            EXPECT_EQ(set.HourArchive.size(), 5u);
            std::vector<int> hourly;
            for (const auto& p : device.Pages)
                if (p.Type == 0)
                    hourly.push_back(p.First);
            ASSERT_GE(hourly.size(), 2u);
            EXPECT_EQ(hourly[0], 4);
            EXPECT_EQ(hourly[1], 77) << "asks again at the index the reply named";
        } else {
            // Ten empty pages in a row end the read with BadDataCount instead of asking for ever.
            EXPECT_EQ(task.GetState(), tsFailed);
            EXPECT_EQ(task.GetStatusText(), texts::BadDataCount);
        }
    }
}

// Names the runs by the edition's Name with a V prefix.
INSTANTIATE_TEST_SUITE_P(Editions, ReadAllTest, ::testing::Values(&EditionV3, &EditionV2),
                         [](const auto& info) { return std::string("V") + info.param->Name; });

} // namespace
} // namespace tasks::testing
