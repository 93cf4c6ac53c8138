// The gallery of the bit-flag controls (the same window for both editions,
// so it is rendered once).
#include "ScreenRegistry.h"

#include "controls/gallery/ControlsGallery.h"

namespace {

const screens::ScreenRegistration ControlsGallery{
    "controls-gallery", [](const screens::ScreenContext& context) -> std::unique_ptr<QWidget> {
        if (context.Ed.ProtocolVersion != 3)
            return nullptr;
        return std::make_unique<TControlsGallery>();
    }};

}  // namespace
