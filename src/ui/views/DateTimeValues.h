#pragma once

#include <QDate>
#include <QTime>

// Date-time values of the records (days since 30 December 1899, the time of
// day as the fraction) as the Qt pickers hold them, and back.

namespace ui {

QDate DateFromDays(double dateTime);
double DaysFromDate(QDate date);
QTime TimeFromFraction(double dateTime);
double FractionFromTime(QTime time);

} // namespace ui
