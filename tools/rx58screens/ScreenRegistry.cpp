#include "ScreenRegistry.h"

#include <algorithm>

namespace screens {

namespace {

// A function-local list: registrations run during static initialisation,
// in no particular order across files.
std::vector<Screen>& Registry() {
    static std::vector<Screen> screens;
    return screens;
}

} // namespace

ScreenRegistration::ScreenRegistration(std::string name, ScreenFactory make, QSize size) {
    Registry().push_back({std::move(name), std::move(make), size});
}

std::vector<Screen> RegisteredScreens() {
    std::vector<Screen> screens = Registry();
    std::sort(screens.begin(), screens.end(),
              [](const Screen& a, const Screen& b) { return a.Name < b.Name; });
    return screens;
}

} // namespace screens
