/*
 * Keeps the newest lines in a deque capped at Bound, dropping the oldest when full, and renders
 * any range of them as newline-ended text. A range past the end is cut at the current size.
 */
#include "views/ExchangeLogLines.h"

#include <algorithm>

namespace views {

bool ExchangeLogLines::Add(ExchangeLine line) {
    const bool full = Lines.size() >= Bound;
    if (full)
        Lines.pop_front();
    Lines.push_back(std::move(line));
    return full;
}

std::string ExchangeLogLines::Text(std::size_t first, std::size_t count) const {
    std::string text;
    const std::size_t end = std::min(Lines.size(), first + count);
    for (std::size_t i = first; i < end; ++i) {
        text += ExchangeLineText(Lines[i]);
        text += '\n';
    }
    return text;
}

} // namespace views
