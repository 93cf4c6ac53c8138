#pragma once

#include <QScrollArea>

// A view that scrolls when its tab is smaller than its controls (a small
// screen, a large font), instead of forcing the window to its full size.
// Its size hint is still the whole content, so a window that has the room
// opens showing everything. Controls go on Content().
class ScrollingFrame : public QScrollArea {
    Q_OBJECT
public:
    explicit ScrollingFrame(QWidget* parent = nullptr);

    QWidget* Content() const { return widget(); }
    QSize sizeHint() const override;
};
