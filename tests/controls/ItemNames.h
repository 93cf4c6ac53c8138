#pragma once
// Item lists for the bit-flag control tests.
#include <QStringList>

inline QStringList ItemNames(int count, const QString& pattern = QStringLiteral("b%1")) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << pattern.arg(i);
    return names;
}
