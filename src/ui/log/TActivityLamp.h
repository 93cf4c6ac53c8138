#pragma once

#include "channels/core/TChanelObject.h"

#include <QTimer>
#include <QWidget>

// A small lamp of the status bar with its caption ("TX", "RX"): the channel
// paints it yellow while a request goes out or a reply comes in and green
// again when the flash is over.
class TActivityLamp final : public QWidget, public channels::LampControl {
    Q_OBJECT
public:
    TActivityLamp(const QString& caption, const QString& hint, QWidget* parent = nullptr);

    void SetColor(channels::LampColor color) override;
    channels::LampColor Color() const { return Current; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A lit lamp goes out by itself after this, should its channel be gone
    // before the flash was over.
    static constexpr int LongestFlashMs = 500;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString Caption;
    channels::LampColor Current = channels::clGreen;
    QTimer GoOut;
};
