#pragma once

#include "device/ArchiveRecord.h"
#include "device/JournalRecord.h"
#include "device/Rx58Valve.h"
#include "export/ExcelReport.h"
#include "support/JournalFixture.h"

#include <map>
#include <set>
#include <string>
#include <utility>

// A small data set and views standing in for the window's, for the
// report's tests.
namespace exporttest {

// A view that shows the texts it was given; every other control is absent.
class FakeView : public report::TParameterView {
public:
    FakeView() = default;
    FakeView(std::map<std::string, std::string, std::less<>> texts) : Texts(std::move(texts)) {}
    std::optional<std::string> ShownText(std::string_view control) const override {
        const auto found = Texts.find(control);
        if (found == Texts.end())
            return std::nullopt;
        return found->second;
    }
    bool NsChecked(int group, int bit) const override { return Ns.count({group, bit}) > 0; }

    std::map<std::string, std::string, std::less<>> Texts;
    std::set<std::pair<int, int>> Ns;
};

// Period values of record `i`; the totals are the period values times 10.
inline std::vector<device::ArchiveValue> RecordValues(int i, bool withTotals) {
    using namespace editions;
    std::vector<device::ArchiveValue> v = {
        {afYear, 24},
        {afMonth, 3},
        {afDay, 5.0 + i},
        {afHour, 13},
        {afQ1, 12.5 + i},
        {afQ2, 0.25},
        {afM1, 100.5},
        {afM2, 40.25},
        {afM3, 7},
        {afM4, 3},
        {afV1, 11},
        {afV2, 1.5},
        {afV5, 2.75},
        {afGmin1, 0.5},
        {afGmax1, 9.5},
        {afGmax5, 4},
        {aft1, 49.12},
        {aft4, -3.5},
        {afP1, 6.225},
        {afP4, 0.5},
        {aftCold, 5.5},
        {afPCold, 1.25},
        {afSchemes, 2 | 3 << 4},
        {afNS1, 0b101},
        {afT1_1, 125},
        {afTworkV5, 6000},
    };
    if (withTotals)
        v.insert(v.end(), {{afTotalQ1, 125.0 + i},
                           {afTotalM1, 1005},
                           {afTotalM2, 402.5},
                           {afTotalV5, 27.5},
                           {afTotalT1_1, 1250},
                           {afTotalTstopV5, 61}});
    return v;
}

// Two hourly, daily and monthly records with an erased record between them,
// and three journal records, one of them erased.
inline RX58Valve SmallDataSet(const Edition& edition) {
    RX58Valve data;
    data.Ident = {1, 0, edition.ProtocolVersion, 0};
    const auto erasedHour = [&] {
        ArchiveStruct r(static_cast<std::size_t>(edition.HourlyRecordBytes()));
        std::fill_n(r.data(), r.size(), 0xFF);
        return r;
    };
    const auto erasedFull = [&] {
        FullArchiveStruct r(static_cast<std::size_t>(edition.FullRecordBytes()));
        std::fill_n(r.data(), r.size(), 0xFF);
        return r;
    };
    data.HourArchive = {device::MakeArchiveRecord(edition, RecordValues(0, false)), erasedHour(),
                        device::MakeArchiveRecord(edition, RecordValues(1, false))};
    data.DayArchive = {device::MakeFullArchiveRecord(edition, RecordValues(0, true)), erasedFull(),
                       device::MakeFullArchiveRecord(edition, RecordValues(1, true))};
    data.MonthArchive = data.DayArchive;
    const JournalStruct entry = support::JournalRecordAt(1, device::jvU16, 5, 7);
    JournalStruct erased(16);
    std::fill_n(erased.data(), 16, 0xFF);
    data.Journal = {entry, erased, entry};
    return data;
}

} // namespace exporttest
