/*
 * Converts between civil time and a day count from 1970 using the std::chrono calendar types.
 * SimClock keeps a reading, Base, taken at the steady-clock instant Since. Seconds adds the whole
 * seconds elapsed since then unless the clock is frozen. Set and Freeze both re-anchor Base and
 * Since, so the clock never jumps when its mode changes.
 */
#include "rx58sim/SimClock.h"

#include <ctime>

namespace sim {

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // Rounds toward negative infinity, where plain division truncates. For example, FloorDiv(-1,
    // 86400) is -1, not 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

std::int64_t CivilSeconds(const CivilTime& t) {
    using namespace std::chrono;
    const sys_days date =
        year{t.Year} / month{static_cast<unsigned>(t.Month)} / day{static_cast<unsigned>(t.Day)};
    return static_cast<std::int64_t>(date.time_since_epoch().count()) * 86400 + t.Hour * 3600 +
           t.Minute * 60 + t.Second;
}

CivilTime CivilFromSeconds(std::int64_t seconds) {
    using namespace std::chrono;
    const std::int64_t days = FloorDiv(seconds, 86400);
    // The remainder always stays in 0..86399. For example, seconds = -1 gives days -1 and rest
    // 86399, which is 23:59:59 on the last day of 1969.
    const std::int64_t rest = seconds - days * 86400;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(rest / 3600),
            static_cast<int>(rest / 60 % 60),
            static_cast<int>(rest % 60)};
}

bool IsValidCivil(const CivilTime& t) {
    using namespace std::chrono;
    const year_month_day ymd{year{t.Year}, month{static_cast<unsigned>(t.Month)},
                             day{static_cast<unsigned>(t.Day)}};
    // The month and day bounds reject negative fields, which the unsigned casts would turn into
    // huge values. ok() then rejects dates such as 30 February. A second of 60 is refused.
    return t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= 31 && ymd.ok() && t.Hour >= 0 &&
           t.Hour <= 23 && t.Minute >= 0 && t.Minute <= 59 && t.Second >= 0 && t.Second <= 59;
}

CivilTime HostLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the adjustments below.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

CivilTime AddMonths(const CivilTime& time, int months) {
    // Counts months from year 0. For example, 2024-11 plus 3 gives 2024*12 + 10 + 3 = 24301, which
    // is year 2025 and month 1 + 1, so 2025-02-01.
    const int index = time.Year * 12 + (time.Month - 1) + months;
    return {index / 12, index % 12 + 1, 1, 0, 0, 0};
}

SimClock::SimClock(const CivilTime& start)
    : Base(CivilSeconds(start)), Since(std::chrono::steady_clock::now()) {}

std::int64_t SimClock::Seconds() const {
    if (IsFrozen)
        return Base;
    const auto elapsed = std::chrono::steady_clock::now() - Since;
    return Base + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
}

void SimClock::Set(const CivilTime& time) {
    // The frozen state is kept, so a frozen clock now stands still at the new time.
    Base = CivilSeconds(time);
    Since = std::chrono::steady_clock::now();
}

void SimClock::Freeze(bool frozen) {
    // Returning here keeps a repeated call from moving the anchor.
    if (frozen == IsFrozen)
        return;
    // Folds the time elapsed so far into Base before the switch. Freezing therefore holds the
    // current reading, and unfreezing resumes from it.
    Base = Seconds();
    Since = std::chrono::steady_clock::now();
    IsFrozen = frozen;
}

} // namespace sim
