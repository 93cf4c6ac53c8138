/*
 * Draws a status-bar lamp as a filled circle followed by its caption, which a channel switches
 * between yellow and green through SetColor. A single-shot timer is restarted on each yellow call
 * and turns the lamp green if no later call does. sizeHint and paintEvent take the circle's size
 * from the same two-thirds of the font height, so the fixed size fits what is painted.
 */
#include "ui/log/TActivityLamp.h"

#include <QPainter>

TActivityLamp::TActivityLamp(const QString& caption, const QString& hint, QWidget* parent)
    : QWidget(parent), Caption(caption) {
    setToolTip(hint);
    setAccessibleName(hint);
    // Single shot and restarted on each yellow, so the lamp goes out LongestFlashMs after the last
    // yellow call, not the first.
    GoOut.setSingleShot(true);
    GoOut.setInterval(LongestFlashMs);
    connect(&GoOut, &QTimer::timeout, this, [this] { SetColor(channels::clGreen); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TActivityLamp::SetColor(channels::LampColor color) {
    // The timer is handled before the equality check, so a repeated yellow still pushes the
    // timeout back. Any other color cancels a pending timeout.
    if (color == channels::clYellow)
        GoOut.start();
    else
        GoOut.stop();
    // Repaints only on a real change of color.
    if (color == Current)
        return;
    Current = color;
    update();
}

QSize TActivityLamp::sizeHint() const {
    const QFontMetrics metrics(font());
    // With a font height of 15 the dot is 10, since integer division drops the fraction. The width
    // adds the caption's advance and two average character widths.
    const int dot = metrics.height() * 2 / 3;
    return {dot + metrics.horizontalAdvance(Caption) + metrics.averageCharWidth() * 2,
            metrics.height()};
}

void TActivityLamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int dot = metrics.height() * 2 / 3;
    const QRectF circle(1, (height() - dot) / 2.0, dot, dot);
    // Every color other than yellow is painted as green.
    const bool lit = Current == channels::clYellow;
    painter.setPen(QPen(lit ? QColor(0xA0, 0x80, 0x00) : QColor(0x1E, 0x6B, 0x1E), 1));
    painter.setBrush(lit ? QColor(0xFF, 0xD8, 0x00) : QColor(0x3C, 0xA0, 0x3C));
    painter.drawEllipse(circle);
    painter.setPen(palette().color(QPalette::WindowText));
    // The caption starts one average character width after the circle.
    const int textX = dot + metrics.averageCharWidth();
    painter.drawText(QRect(textX, 0, width() - textX, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     Caption);
}
