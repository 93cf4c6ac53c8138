#pragma once

#include "device/Rx58Valve.h"
#include "editions/Edition.h"
#include "editions/Rx58Records.h"

#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The screens rx58screens renders. Each screen registers itself from its
// own source file with a ScreenRegistration at namespace scope:
//
//   const screens::ScreenRegistration Current{"current", [](const screens::ScreenContext& c) {
//       ...; return widget; }};
//
// The factory is called once per edition; returning nullptr skips the
// edition. The file is saved as "<name>-v<edition>.png".

namespace screens {

// What a screen shows: the simulator's data set of the edition.
struct ScreenContext {
    const Edition& Ed;
    const RX58Valve& Data;
    const RX58Calibration& Calibration;
};

using ScreenFactory = std::function<std::unique_ptr<QWidget>(const ScreenContext&)>;

struct Screen {
    std::string Name;
    ScreenFactory Make;
    // The size the widget is rendered at; an empty size means its own size
    // hint (at least 640 x 480).
    QSize Size;
};

struct ScreenRegistration {
    ScreenRegistration(std::string name, ScreenFactory make, QSize size = {});
};

// Every registered screen, in name order.
std::vector<Screen> RegisteredScreens();

} // namespace screens
