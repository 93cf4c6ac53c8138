#pragma once

#include "persistence/RX58ChanelSetup.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Настройка подключения": how the program reaches the device. Loads the
// stored connection settings when made, stores them on OK only.
class TChanelSetup : public QDialog {
    Q_OBJECT
public:
    struct Sources {
        persistence::SettingsStore Store;
        // Shown instead of the stored values: what the user chose earlier in
        // this run when storing it failed.
        std::optional<RX58ChanelSetup> Unstored;
        std::vector<std::string> PortNames;  // the port list, in its order
        std::vector<std::string> ModemNames; // data-modem lines; empty without telephony
    };

    TChanelSetup(Sources sources, QWidget* parent = nullptr);

    // The settings the controls hold.
    RX58ChanelSetup Collected() const;
    // After OK: whether the store took them (if not, the user was warned).
    bool Stored() const { return StoredOk; }

    void done(int result) override;

private slots:
    void ChanelComboChange();

private:
    void FormCreate(const std::vector<std::string>& ports, const std::vector<std::string>& modems);
    void FormClose();
    // Whether the controls hold settings that can be used; if not, the
    // user is told why (and the dialog stays).
    bool CheckCollected();

    Sources Source;
    bool StoredOk = false;
    QComboBox* ChanelCombo;
    QComboBox* ComPortCombo;
    QSpinBox* NetAddress;
    QComboBox* ModemCombo;
    QLineEdit* PhoneNumber;
    QLineEdit* AdapterHost;
    QSpinBox* AdapterDataPort;
    QSpinBox* AdapterCommandPort;
    QSpinBox* MonitoringInterval;
    QCheckBox* FastExchange;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
