/*
 * Builds a frameless scroll area around one resizable content widget, and reports the content's
 * size hint plus the frame as its own.
 */
#include "ui/views/ScrollingFrame.h"

ScrollingFrame::ScrollingFrame(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    setWidget(content);
}

QSize ScrollingFrame::sizeHint() const {
    const int frame = 2 * frameWidth();
    return Content()->sizeHint() + QSize(frame, frame);
}
