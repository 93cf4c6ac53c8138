/*
 * Extends the parameter reading with archive pages. Once the current image is decoded,
 * OnCurrentImage takes each archive's newest index and record count from it. One ReadPage step per
 * archive then requests pages with function 0x41 from that index and repeats the same step until
 * the archive's remaining count reaches zero. Page records are checked and appended to the data
 * set by archive type. The read-data options are loaded from the store and then adjusted by the
 * context; archives they leave out are skipped, and a Close step ends the plan.
 */
#include "tasks/RX58ReadAllParamsTask.h"

#include "device/ArchiveRecord.h"
#include "device/JournalRecord.h"
#include "device/Rx58datatypes.h"
#include "protocol/Modbus.h"
#include "tasks/TaskTexts.h"

using namespace tasks;

namespace {

// Page reply of function 0x41: type, one byte not examined, next index (low
// byte first), record count, then the records.
constexpr int PageTypeOffset = 2;
// Offsets count from the frame start, past the Modbus address and function bytes. The next index
// fills bytes 4 and 5, so the count is at 6 and the records start at 7.
constexpr int PageNextOffset = 4;
constexpr int PageCountOffset = 6;
constexpr int PageRecordsOffset = 7;
// The Modbus CRC closes every reply and is not part of the records.
constexpr int CrcBytes = 2;

} // namespace

RX58ReadAllParamsTask::RX58ReadAllParamsTask(const TaskContext& context, RX58Valve* data,
                                             bool start)
    : RX58ParamsReadTask(context, data, start) {
    // Both intervals are set to 0 before Load, so they stay 0 unless Load sets them.
    Options.StartInterval = 0;
    Options.FinishInterval = 0;
    Options.Load(Context.Store);
    // The context's adjuster runs after Load, so a route's archive choice overrides the stored
    // options.
    if (Context.AdjustReadSettings)
        Context.AdjustReadSettings(Options);

    PlanParameterSteps();
    // Pages are planned monthly, daily, hourly, then journal. Index holds the archive type, which
    // also indexes ArchiveCounters.
    PlanStep(StepKind::ReadPage, atMonthly, texts::ReadingMonthly);
    PlanStep(StepKind::ReadPage, atDaily, texts::ReadingDaily);
    PlanStep(StepKind::ReadPage, atHourly, texts::ReadingHourly);
    PlanStep(StepKind::ReadPage, atJournal, texts::ReadingJournal);
    PlanStep(StepKind::Close, 0, texts::ReadAllDone);
}

bool RX58ReadAllParamsTask::ArchiveSelected(int archiveType) const {
    switch (archiveType) {
    case atHourly:
        return Options.ReadHourArchive;
    case atDaily:
        return Options.ReadDayArchive;
    case atMonthly:
        return Options.ReadMonthArchive;
    default:
        return Options.ReadJournal;
    }
}

StepResult RX58ReadAllParamsTask::DoOwnStep(const StepSpec& spec) {
    if (spec.Kind == StepKind::Close) {
        CloseChanel();
        StatusText = spec.Text;
        return srWaitEvent;
    }
    // A page step.
    Counters& counters = ArchiveCounters[static_cast<std::size_t>(spec.Index)];
    // An archive with nothing left, or one not selected, is passed over without sending anything.
    // The page steps come after the current reads, so OnCurrentImage has set the counters by then.
    if (counters.Remaining == 0 || !ArchiveSelected(spec.Index))
        return srNext;
    StatusText = spec.Text;
    std::uint8_t payload[ArchivePagePayloadLength];
    ArchivePagePayload(payload, static_cast<std::uint8_t>(spec.Index), counters.PageStart,
                       counters.Remaining);
    int length = FrameCapacity;
    ModbusUserFunction(Frame, length, Address(), mfReadArchivePage, payload,
                       ArchivePagePayloadLength);
    SendFrame(length, static_cast<std::uint16_t>(RecordBytes(spec.Index)));
    return srWaitReply;
}

std::size_t RX58ReadAllParamsTask::RecordBytes(int archiveType) const {
    const Edition& edition = GetEdition();
    // Journal records have a fixed size; hourly and full (daily, monthly) records take their sizes
    // from the edition.
    return archiveType == atJournal  ? static_cast<std::size_t>(editions::JournalRecordBytes)
           : archiveType == atHourly ? static_cast<std::size_t>(edition.HourlyRecordBytes())
                                     : static_cast<std::size_t>(edition.FullRecordBytes());
}

void RX58ReadAllParamsTask::OnCurrentImage() {
    // The counters are reset on every current read: PageStart goes to the newest record, and Total
    // and Remaining to the ring's count.
    for (int type = atHourly; type <= atJournal; ++type) {
        const device::RingDescriptor ring = device::ReadRing(CurrentImage.data(), type);
        Counters& counters = ArchiveCounters[static_cast<std::size_t>(type)];
        counters.PageStart = ring.Newest();
        counters.Total = counters.Remaining = ring.Count();
    }
    HaveCounters = true;
}

void RX58ReadAllParamsTask::OnOwnReply(const StepSpec& spec, const std::uint8_t* data,
                                       std::uint16_t length) {
    if (spec.Kind == StepKind::ReadPage)
        OnPageReply(spec.Index, data, length);
}

void RX58ReadAllParamsTask::OnPageReply(int stepArchive, const std::uint8_t* data,
                                        std::uint16_t length) {
    // The shortest page reply is 9 bytes: 7 header bytes and the CRC, with no records.
    if (length < PageRecordsOffset + CrcBytes) {
        Fail(texts::BadDataCount);
        return;
    }
    const int replyArchive = data[PageTypeOffset];
    const int count = data[PageCountOffset];
    // The record size comes from the step's archive, not from the type the reply names.
    const std::size_t size = RecordBytes(stepArchive);
    // A reply must hold every record it announces, and name an archive
    // that exists; otherwise no counter is touched.
    if (replyArchive > atJournal ||
        static_cast<std::size_t>(length) < PageRecordsOffset + count * size + CrcBytes) {
        Fail(texts::BadDataCount);
        return;
    }
    for (int i = 0; i < count; ++i)
        StoreRecord(stepArchive, replyArchive, data + PageRecordsOffset + i * size, size);

    // The counters charged are those of the archive the reply names.
    Counters& counters = ArchiveCounters[static_cast<std::size_t>(replyArchive)];
    int& emptyPages = EmptyPagesInARow[static_cast<std::size_t>(replyArchive)];
    // A page with more records than remain fails the task, after its records have already been
    // stored.
    if (counters.Remaining >= count) {
        counters.Remaining = static_cast<std::uint16_t>(counters.Remaining - count);
    } else {
        counters.Remaining = 0;
        Fail(texts::BadDataCount);
        return;
    }
    // Empty pages are counted per archive, and any page with records resets the count to 0. The
    // tenth empty page in a row fails the task.
    emptyPages = count == 0 ? emptyPages + 1 : 0;
    if (emptyPages >= MaxEmptyPagesInARow) {
        Fail(texts::BadDataCount);
        return;
    }
    // While records remain, the next page starts at the index the device sent, and SetStep runs
    // the current step again.
    if (counters.Remaining != 0) {
        counters.PageStart =
            static_cast<std::uint16_t>(data[PageNextOffset] | (data[PageNextOffset + 1] << 8));
        SetStep(Step, true);
        Changed = true;
    } else {
        NextStep();
    }
}

void RX58ReadAllParamsTask::StoreRecord(int stepArchive, int replyArchive,
                                        const std::uint8_t* record, std::size_t size) {
    // Records with a blank head are dropped before any validation.
    if (IsBlankRecordHead(record))
        return;
    const Edition& edition = GetEdition();
    switch (stepArchive) {
    case atHourly:
        if (IsArchiveRecordValid(edition, record, size, false))
            Data->AppendHour(ArchiveStruct(record, size));
        return;
    case atDaily:
    case atMonthly:
        if (!IsArchiveRecordValid(edition, record, size, true))
            return;
        // A record from a daily or monthly step is filed under the type the reply names; records
        // of any other type are dropped.
        if (replyArchive == atDaily)
            Data->AppendDay(FullArchiveStruct(record, size));
        else if (replyArchive == atMonthly)
            Data->AppendMonth(FullArchiveStruct(record, size));
        return;
    default:
        Data->AppendJournal(JournalStruct(record, size));
        return;
    }
}

int RX58ReadAllParamsTask::GetProgress() {
    // An ended task keeps what Finish (100) or Fail (0) set: the formula
    // below counts the step, which is 0 once the task has ended.
    if (State == tsDone || State == tsFailed)
        return Progress;
    int total = 0;
    int remaining = 0;
    for (const Counters& c : ArchiveCounters) {
        total += c.Total;
        remaining += c.Remaining;
    }
    // Steps and records are counted together. For example, with GetStepCount() 9, 100 records of
    // which 40 remain, at step 8: (60 + 8) * 100 / (9 + 100) = 62.
    Progress = (total - remaining + Step) * 100 / (GetStepCount() + total);
    return Progress;
}
