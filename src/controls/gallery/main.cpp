// rx58-controls-demo: the bit-flag controls in one window, to see and try.
#include "controls/gallery/ControlsGallery.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TControlsGallery gallery;
    gallery.show();
    return app.exec();
}
