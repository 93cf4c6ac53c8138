#pragma once

#include "editions/Rx58Records.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The calibration tab: on the left the converter codes the device measures
// on its four temperature and four pressure inputs, on the right the ten
// calibration values the user may change, between them the buttons that
// take measured codes over, and below the two buttons that read the
// calibration from the device and write it back. The controls are the
// frame's whole state. The frame does not know the window: its two device
// buttons only emit signals, which the owner connects to its actions.
class TCalibrationFrame : public QWidget {
    Q_OBJECT

public:
    explicit TCalibrationFrame(QWidget* parent = nullptr);

    void ShowAdcCodes(const RX58CurrentParams& record);
    void ShowCalibration(const RX58Calibration& record);
    // Writes the ten calibration fields from the edits; R160 and R500 stay
    // as `record` holds them.
    void ReadCalibration(RX58Calibration& record) const;

signals:
    // "Считать": read the calibration from the device.
    void ReadCalibrationRequested();
    // "Записать": write the calibration to the device.
    void WriteCalibrationRequested();

private:
    void Transfer(int button);

    std::array<QLineEdit*, 8> CodeEdits{};
    std::array<QCheckBox*, 4> CodeChecks{};
    std::array<QPushButton*, 7> TransferButtons{};
    std::array<QLineEdit*, 10> CalibrationEdits{};
    QPushButton* ReadButton = nullptr;
    QPushButton* WriteButton = nullptr;
};
