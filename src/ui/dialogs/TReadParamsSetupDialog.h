#pragma once

#include "persistence/ReadSettings.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;

// "Чтение параметров": which archives and whether the journal a full read
// fetches. Loads the stored read-data options when made, stores them on OK
// only. The reading-interval group is shown disabled; its values are kept.
class TReadParamsSetupDialog : public QDialog {
    Q_OBJECT
public:
    TReadParamsSetupDialog(persistence::SettingsStore store,
                           std::optional<ReadSettings> unstored = std::nullopt,
                           QWidget* parent = nullptr);

    // The options the controls hold, over the loaded ones.
    ReadSettings Collected() const;
    bool Stored() const { return StoredOk; }

    void done(int result) override;

private:
    void FormCreate();
    void FormClose();

    persistence::SettingsStore Store;
    std::optional<ReadSettings> Unstored;
    ReadSettings Loaded{};
    bool StoredOk = false;

    QGroupBox* GroupBox1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
