#pragma once

#include "editions/Edition.h"

#include <string>

namespace cli {

// The line that follows "Неизвестная версия прибора" when the other
// edition would do: "<what> версии протокола 2: rx58cli --edition 2 /
// rx58manager-v2". Empty when `version` belongs to no edition or to
// `edition` itself. `what` is "файл" or "прибор".
std::string OtherEditionHint(const Edition& edition, int version, const char* what);

} // namespace cli
