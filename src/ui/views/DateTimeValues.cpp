/*
 * Converts record date-time doubles to Qt dates and times and back: the whole part counts days
 * from DayZero, the fractional part is the share of a day. Non-finite or invalid input gives
 * DayZero, midnight or 0.
 */
#include "ui/views/DateTimeValues.h"

#include <cmath>

namespace ui {

namespace {

const QDate DayZero(1899, 12, 30);
constexpr double MsecPerDay = 86400000.0;

} // namespace

QDate DateFromDays(double dateTime) {
    if (!std::isfinite(dateTime)) {
        return DayZero;
    }
    return DayZero.addDays(static_cast<qint64>(std::trunc(dateTime)));
}

double DaysFromDate(QDate date) {
    return date.isValid() ? static_cast<double>(DayZero.daysTo(date)) : 0.0;
}

QTime TimeFromFraction(double dateTime) {
    if (!std::isfinite(dateTime)) {
        return QTime(0, 0);
    }
    const double fraction = std::fabs(dateTime - std::trunc(dateTime));
    // 45000.75 gives a fraction of 0.75, so 64800000 ms, which is 18:00.
    const auto msecs = static_cast<int>(std::llround(fraction * MsecPerDay));
    // A fraction just under 1 rounds to 86400000 ms; clamping keeps it at 23:59:59.999 instead of
    // wrapping to midnight.
    return QTime(0, 0).addMSecs(msecs >= 86400000 ? 86399999 : msecs);
}

double FractionFromTime(QTime time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / MsecPerDay : 0.0;
}

} // namespace ui
