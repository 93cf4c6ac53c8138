#pragma once

// What the first cell of a row says when the decoders refuse its record:
// a page the device skipped (zeros), an erased page (0xFF), or a date and
// time that is no valid moment.

namespace device {

inline constexpr const char* SkippedPageText = "Пропущ.страница";
inline constexpr const char* ErasedPageText = "Стертая страница";
inline constexpr const char* InvalidTimeText = "Некоректное время";

} // namespace device
