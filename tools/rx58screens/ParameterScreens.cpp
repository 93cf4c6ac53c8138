// The current-parameter and setup-parameter tabs, filled as after a read.
#include "ScreenRegistry.h"
#include "ui/views/TCurrentParamsFrame.h"
#include "ui/views/TSetupParamsFrame.h"

#include <QTabWidget>

namespace {

// Init comes before Show on each of these frames.
const screens::ScreenRegistration CurrentParams{
    "current-params", [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<TCurrentParamsFrame>(context.Ed);
        frame->InitCurrentParamsView();
        // The view here is made read-only but stays enabled; the disabled variant below uses
        // setEnabled(false) instead.
        frame->SetReadOnly(true);
        frame->ShowCurrentParams(context.Data.CurrentParams);
        return frame;
    }};

// As the main window shows it: disabled, which must not grey the readings.
const screens::ScreenRegistration CurrentParamsDisabled{
    "current-params-disabled",
    [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<TCurrentParamsFrame>(context.Ed);
        frame->InitCurrentParamsView();
        frame->ShowCurrentParams(context.Data.CurrentParams);
        // Disabled after the readings are filled in. The picture then shows whether disabling
        // greys them.
        frame->setEnabled(false);
        return frame;
    }};

// On a small screen (1024 x 600 less the window's bars) the view scrolls.
const screens::ScreenRegistration CurrentParamsSmall{
    "current-params-small",
    [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        // This one is neither read-only nor disabled. Only its fixed size below differs from the
        // plain screen.
        auto frame = std::make_unique<TCurrentParamsFrame>(context.Ed);
        frame->InitCurrentParamsView();
        frame->ShowCurrentParams(context.Data.CurrentParams);
        return frame;
    },
    QSize(1000, 480)};

// No size is given and no edition is skipped, so both editions render at their size hint, at least
// 640 x 480.
const screens::ScreenRegistration SetupParams{
    "setup-params", [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        auto frame = std::make_unique<TSetupParamsFrame>(context.Ed);
        frame->InitSetupParamsView();
        frame->ShowSetupParams(context.Data.SetupParams);
        return frame;
    }};

// The other pages of the version-3 setup view.
std::unique_ptr<QWidget> SetupPage(const screens::ScreenContext& context, int page) {
    // For any other edition the factory gives null, and main skips that edition without writing a
    // file.
    if (context.Ed.ProtocolVersion != 3) {
        return nullptr;
    }
    auto frame = std::make_unique<TSetupParamsFrame>(context.Ed);
    frame->InitSetupParamsView();
    frame->ShowSetupParams(context.Data.SetupParams);
    // The page control is looked up by object name. If it is not found, the frame is rendered on
    // the page it opens with.
    if (auto* pages = frame->findChild<QTabWidget*>(QStringLiteral("PageControl1"))) {
        pages->setCurrentIndex(page);
    }
    return frame;
}

// Page indices count from zero, so "page2" is index 1 and "page4" is index 3.
const screens::ScreenRegistration SetupPage2{
    "setup-params-page2", [](const screens::ScreenContext& c) { return SetupPage(c, 1); }};
const screens::ScreenRegistration SetupPage3{
    "setup-params-page3", [](const screens::ScreenContext& c) { return SetupPage(c, 2); }};
const screens::ScreenRegistration SetupPage4{
    "setup-params-page4", [](const screens::ScreenContext& c) { return SetupPage(c, 3); }};

} // namespace
