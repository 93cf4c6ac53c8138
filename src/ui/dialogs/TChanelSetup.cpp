/*
 * Builds the connection-settings dialog and fills it either from the values the user chose earlier
 * in this run that failed to store, or from the settings store. On OK the controls are checked and
 * then written back to the store. The constructor creates and lays out the controls and then calls
 * FormCreate. FormCreate loads the values and ends with ChanelComboChange, so only the controls
 * for the chosen connection kind are enabled. On OK, done runs CheckCollected and then FormClose,
 * which saves Collected() and records the result that Stored() reports; Cancel does neither.
 */
#include "ui/dialogs/TChanelSetup.h"

#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/SettingsStoreWarning.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using ui::Named;

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TChanelSetup::TChanelSetup(Sources sources, QWidget* parent)
    : QDialog(parent), Source(std::move(sources)) {
    setObjectName(QStringLiteral("ChanelSetup"));
    setWindowTitle(QStringLiteral("Настройка подключения"));

    // The item order sets the kind indexes used everywhere else: 0 is the COM port, 1 the modem, 2
    // the network adapter, and CurrentChanel stores that index.
    ChanelCombo = Named(new QComboBox(this), "ChanelCombo");
    ChanelCombo->addItems(
        {QStringLiteral("COM порт"), QStringLiteral("Модем"), QStringLiteral("Сетевой адаптер")});
    ComPortCombo = Named(new QComboBox(this), "ComPortCombo");
    // Editable with NoInsert: a typed port name not in the list is not added as an item, yet
    // Collected still saves it because it reads currentText.
    ComPortCombo->setEditable(true);
    ComPortCombo->setInsertPolicy(QComboBox::NoInsert);
    ComPortCombo->setMinimumContentsLength(24);
    NetAddress = Named(new QSpinBox(this), "NetAddress");
    // QSpinBox clamps whatever setValue is given, so a stored address of 300 shows, and is saved
    // on OK, as 254.
    NetAddress->setRange(0, 254);
    ModemCombo = Named(new QComboBox(this), "ModemCombo");
    ModemCombo->setEditable(true);
    ModemCombo->setInsertPolicy(QComboBox::NoInsert);
    PhoneNumber = Named(new QLineEdit(this), "PhoneNumber");
    AdapterHost = Named(new QLineEdit(this), "AdapterHost");
    AdapterHost->setMaxLength(255);
    AdapterHost->setPlaceholderText(QStringLiteral("имя или IP-адрес адаптера"));
    AdapterDataPort = Named(new QSpinBox(this), "AdapterDataPort");
    // A stored port of 0 shows as 1 and is stored as 1 if the user presses OK.
    AdapterDataPort->setRange(1, 65535);
    AdapterCommandPort = Named(new QSpinBox(this), "AdapterCommandPort");
    AdapterCommandPort->setRange(1, 65535);
    MonitoringInterval = Named(new QSpinBox(this), "MonitoringInterval");
    MonitoringInterval->setRange(2, 1000);
    // Only a start value; FormCreate overwrites it with the loaded interval.
    MonitoringInterval->setValue(2);
    FastExchange = Named(new QCheckBox(QStringLiteral("Быстрый обмен"), this), "FastExchange");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Тип подключения"), ChanelCombo);
    form->addRow(QStringLiteral("Имя порта"), ComPortCombo);
    form->addRow(QStringLiteral("Сетевой адрес"), NetAddress);
    form->addRow(QStringLiteral("Модем"), ModemCombo);
    form->addRow(QStringLiteral("Номер телефона"), PhoneNumber);
    form->addRow(QStringLiteral("Адрес адаптера"), AdapterHost);
    form->addRow(QStringLiteral("Порт TCP данных"), AdapterDataPort);
    form->addRow(QStringLiteral("Порт TCP команд"), AdapterCommandPort);
    form->addRow(QStringLiteral("Интервал запросов мониторинга"), MonitoringInterval);
    form->addRow(FastExchange);

    QHBoxLayout* buttons = ui::OkCancelRow(*this, BitBtn1, BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected before FormCreate, so a changed index in FormCreate also updates the enabled
    // controls.
    connect(ChanelCombo, &QComboBox::currentIndexChanged, this, &TChanelSetup::ChanelComboChange);
    FormCreate(Source.PortNames, Source.ModemNames);
}

void TChanelSetup::FormCreate(const std::vector<std::string>& ports,
                              const std::vector<std::string>& modems) {
    // Earlier unstored choices take precedence, so the user sees what they chose rather than the
    // older stored values. A CurrentChanel of 5 becomes index -1 below, so no kind is shown, all
    // kind controls are disabled, and Collected would save -1.
    RX58ChanelSetup setup{};
    if (Source.Unstored)
        setup = *Source.Unstored;
    else
        setup.Load(Source.Store);
    // A kind outside the list selects nothing.
    ChanelCombo->setCurrentIndex(
        setup.CurrentChanel >= 0 && setup.CurrentChanel < ChanelCombo->count() ? setup.CurrentChanel
                                                                               : -1);
    // The lists are filled before the edit texts are set, because adding the first item to an
    // empty editable combo selects it and replaces its edit text.
    for (const std::string& port : ports)
        ComPortCombo->addItem(Text(port));
    for (const std::string& modem : modems)
        ModemCombo->addItem(Text(modem));
    // The typed texts stay as loaded, whether or not the lists hold them.
    ComPortCombo->setEditText(Text(setup.ComPortName));
    ModemCombo->setEditText(Text(setup.ModemName));
    PhoneNumber->setText(Text(setup.PhoneNumber));
    AdapterHost->setText(Text(setup.AdapterHost));
    // The spin boxes clamp out-of-range stored values to their ranges.
    AdapterDataPort->setValue(setup.AdapterDataPort);
    AdapterCommandPort->setValue(setup.AdapterCommandPort);
    MonitoringInterval->setValue(setup.MonitoringInterval); // clamped to 2..1000
    NetAddress->setValue(setup.NetAddress);
    // Any non-zero stored value checks the box; Collected writes back 1, so a stored 5 becomes 1
    // after OK.
    FastExchange->setChecked(setup.FastExchange != 0);
    // Called directly because setCurrentIndex emits nothing when the index does not change. After
    // addItems the combo already sits at 0, so a loaded kind of 0 sends no signal.
    ChanelComboChange();
}

// An index of -1 matches no kind and disables all the kind controls. Disabled controls keep their
// values, and Collected still saves them.
void TChanelSetup::ChanelComboChange() {
    const int kind = ChanelCombo->currentIndex();
    ComPortCombo->setEnabled(kind == 0);
    ModemCombo->setEnabled(kind == 1);
    PhoneNumber->setEnabled(kind == 1);
    for (QWidget* adapter :
         {static_cast<QWidget*>(AdapterHost), static_cast<QWidget*>(AdapterDataPort),
          static_cast<QWidget*>(AdapterCommandPort)})
        adapter->setEnabled(kind == 2);
}

// Every control is read whatever the kind, so the settings of the other kinds keep their loaded
// values. Only the adapter host is trimmed; e.g. "  host " is saved as "host".
RX58ChanelSetup TChanelSetup::Collected() const {
    RX58ChanelSetup setup{};
    setup.CurrentChanel = ChanelCombo->currentIndex();
    setup.NetAddress = NetAddress->value();
    setup.ComPortName = ComPortCombo->currentText().toStdString();
    setup.ModemName = ModemCombo->currentText().toStdString();
    setup.PhoneNumber = PhoneNumber->text().toStdString();
    setup.AdapterHost = AdapterHost->text().trimmed().toStdString();
    setup.AdapterDataPort = AdapterDataPort->value();
    setup.AdapterCommandPort = AdapterCommandPort->value();
    setup.MonitoringInterval = MonitoringInterval->value();
    setup.FastExchange = FastExchange->isChecked() ? 1 : 0;
    return setup;
}

// The Save result is kept for Stored(); a failure is reported to the user but does not stop the
// dialog from closing.
void TChanelSetup::FormClose() {
    StoredOk = Collected().Save(Source.Store);
    if (!StoredOk)
        ui::WarnSettingsNotStored(this, Source.Store);
}

// Only kind 2 with an empty host fails, and a host of only spaces counts as empty after trimming.
// The other kinds pass whatever the host field holds.
bool TChanelSetup::CheckCollected() {
    // A network adapter without an address could never be reached: said
    // now rather than as a failed connection later.
    if (ChanelCombo->currentIndex() != 2 || !AdapterHost->text().trimmed().isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    QStringLiteral("Не задан адрес сетевого адаптера: укажите его имя или "
                                   "IP-адрес"),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ChanelSetupProblem"));
    // A modal box; when it closes, focus goes to the field that needs filling.
    box.exec();
    AdapterHost->setFocus();
    return false;
}

// Returning without calling QDialog::done keeps the dialog open, and nothing is stored, because
// the check runs before FormClose. Cancel goes straight to QDialog::done, so StoredOk stays false.
void TChanelSetup::done(int result) {
    if (result == QDialog::Accepted) {
        if (!CheckCollected())
            return;
        FormClose();
    }
    QDialog::done(result);
}
