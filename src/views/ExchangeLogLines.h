#pragma once

#include "views/ExchangeLine.h"

#include <cstddef>
#include <deque>
#include <string>

namespace views {

// The last lines of the exchange log, oldest first: a new line beyond the
// bound pushes the oldest out.
class ExchangeLogLines {
public:
    static constexpr std::size_t DefaultBound = 10'000;

    explicit ExchangeLogLines(std::size_t bound = DefaultBound) : Bound(bound ? bound : 1) {}

    // Adds the line; true when the oldest line went to make room for it.
    bool Add(ExchangeLine line);
    void DropOldest() {
        if (!Lines.empty())
            Lines.pop_front();
    }
    void Clear() { Lines.clear(); }

    std::size_t Size() const { return Lines.size(); }
    std::size_t GetBound() const { return Bound; }
    const ExchangeLine& operator[](std::size_t index) const { return Lines[index]; }

    // The lines [first, first + count) as text, each ending with a line end.
    std::string Text(std::size_t first, std::size_t count) const;
    std::string Text() const { return Text(0, Lines.size()); }

private:
    std::size_t Bound;
    std::deque<ExchangeLine> Lines;
};

} // namespace views
