#pragma once
// A window that shows the bit-flag controls with a few property sets and the
// value each one holds: no window of the program places them, so this is
// where they are seen and tried.
#include <QWidget>

class TCustomBitEdit;

class TControlsGallery : public QWidget {
    Q_OBJECT

public:
    explicit TControlsGallery(QWidget* parent = nullptr);

private:
    void AddRow(const QString& caption, TCustomBitEdit* control);

    int FRows = 0;
};
