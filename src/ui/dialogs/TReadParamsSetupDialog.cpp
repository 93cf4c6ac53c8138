/*
 * Builds the read-options dialog. It loads the options into Loaded, taken either from this run's
 * unstored choice or from the store, shows them, and on OK saves Collected() to the store.
 * Collected starts from a copy of Loaded, so fields without a control, and the disabled interval
 * group's values, pass through unchanged. Dates are stored as day counts and converted to and from
 * QDate. An unchanged date therefore stores exactly the value that was loaded, time of day
 * included.
 */
#include "ui/dialogs/TReadParamsSetupDialog.h"

#include "ui/dialogs/DialogParts.h"
#include "ui/dialogs/SettingsStoreWarning.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

using ui::Named;

// Date-time values count days since 30 December 1899.
const QDate DateOrigin(1899, 12, 30);

// The integer part, rounded down, is the day count and the fraction is dropped: 2.5 gives 1
// January 1900. NaN or infinity gives the origin date.
QDate ToDate(double value) {
    return std::isfinite(value) ? DateOrigin.addDays(static_cast<qint64>(std::floor(value)))
                                : DateOrigin;
}

// The picker's date, keeping the time of day of the loaded value when the
// date is unchanged, so that OK stores what was loaded.
double FromDate(const QDate& date, double loaded) {
    // An unchanged date returns the loaded value itself, fraction included; e.g. 2.5 stays 2.5. A
    // changed date gives whole days, so moving to 2 January 1900 stores 3.0. A loaded NaN shows as
    // the origin and stays NaN unless the date is changed.
    if (date == ToDate(loaded))
        return loaded;
    return static_cast<double>(DateOrigin.daysTo(date));
}

} // namespace

TReadParamsSetupDialog::TReadParamsSetupDialog(persistence::SettingsStore store,
                                               std::optional<ReadSettings> unstored,
                                               QWidget* parent)
    : QDialog(parent), Store(std::move(store)), Unstored(std::move(unstored)) {
    setObjectName(QStringLiteral("ReadParamsSetupDialog"));
    setWindowTitle(QStringLiteral("Чтение параметров"));

    GroupBox1 = Named(new QGroupBox(QStringLiteral("Считываемые данные"), this), "GroupBox1");
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Текущие параметры"), GroupBox1), "CheckBox1");
    CheckBox2 =
        Named(new QCheckBox(QStringLiteral("Настроечные  параметры"), GroupBox1), "CheckBox2");
    CheckBox3 = Named(new QCheckBox(QStringLiteral("Часовой архив"), GroupBox1), "CheckBox3");
    CheckBox4 = Named(new QCheckBox(QStringLiteral("Суточный архив"), GroupBox1), "CheckBox4");
    CheckBox5 = Named(new QCheckBox(QStringLiteral("Месячный архив"), GroupBox1), "CheckBox5");
    CheckBox6 = Named(new QCheckBox(QStringLiteral("Журнал"), GroupBox1), "CheckBox6");
    // These two are always read: they are shown checked and disabled, and Collected forces both to
    // true.
    for (QCheckBox* always : {CheckBox1, CheckBox2}) {
        always->setChecked(true);
        always->setEnabled(false);
    }
    auto* data = new QVBoxLayout(GroupBox1);
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        data->addWidget(box);

    GroupBox2 = Named(new QGroupBox(QStringLiteral("Интервал считывания"), this), "GroupBox2");
    RadioButton1 = Named(new QRadioButton(QStringLiteral("Весь архив"), GroupBox2), "RadioButton1");
    RadioButton2 = Named(new QRadioButton(QStringLiteral("Недостающая часть архива"), GroupBox2),
                         "RadioButton2");
    RadioButton3 =
        Named(new QRadioButton(QStringLiteral("Заданный интервал"), GroupBox2), "RadioButton3");
    // A stored mode outside 0..2 must be able to show no button checked.
    auto* modes = new QButtonGroup(this);
    // The buttons act independently. Collected takes the first checked one in order 1, 2, 3, and
    // when none is checked it keeps the loaded ReadInterval.
    modes->setExclusive(false);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) {
        r->setAutoExclusive(false);
        modes->addButton(r);
    }
    DateTimePicker1 = Named(new QDateEdit(GroupBox2), "DateTimePicker1");
    DateTimePicker2 = Named(new QDateEdit(GroupBox2), "DateTimePicker2");
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // The earliest selectable date is the origin, which is the date ToDate gives for
        // non-finite values.
        picker->setMinimumDate(DateOrigin);
    }
    auto* interval = new QVBoxLayout(GroupBox2);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        interval->addWidget(r);
    auto* dates = new QFormLayout;
    dates->addRow(QStringLiteral("Начало"), DateTimePicker1);
    dates->addRow(QStringLiteral("Конец"), DateTimePicker2);
    interval->addLayout(dates);
    // Disabling the group disables its buttons and pickers too; FormCreate still fills them, and
    // Collected reads them back.
    GroupBox2->setEnabled(false);

    QHBoxLayout* buttons = ui::OkCancelRow(*this, BitBtn1, BitBtn2);

    auto* groups = new QHBoxLayout;
    groups->addWidget(GroupBox1);
    groups->addWidget(GroupBox2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    FormCreate();
}

void TReadParamsSetupDialog::FormCreate() {
    // Loaded is reset before Load, so fields Load leaves unset start at their defaults rather than
    // at older values.
    if (Unstored) {
        Loaded = *Unstored;
    } else {
        Loaded = ReadSettings{};
        Loaded.Load(Store);
    }
    CheckBox3->setChecked(Loaded.ReadHourArchive);
    CheckBox4->setChecked(Loaded.ReadDayArchive);
    CheckBox5->setChecked(Loaded.ReadMonthArchive);
    CheckBox6->setChecked(Loaded.ReadJournal);
    // Exactly one button is checked for a stored mode of 0, 1 or 2; any other value, e.g. 7,
    // checks none and is kept as 7 on OK.
    RadioButton1->setChecked(Loaded.ReadInterval == 0);
    RadioButton2->setChecked(Loaded.ReadInterval == 1);
    RadioButton3->setChecked(Loaded.ReadInterval == 2);
    DateTimePicker1->setDate(ToDate(Loaded.StartInterval));
    DateTimePicker2->setDate(ToDate(Loaded.FinishInterval));
}

ReadSettings TReadParamsSetupDialog::Collected() const {
    // A copy of Loaded, so fields without a control keep their loaded values.
    ReadSettings options = Loaded;
    options.ReadCurrentData = true;
    options.ReadSetupData = true;
    options.ReadHourArchive = CheckBox3->isChecked();
    options.ReadDayArchive = CheckBox4->isChecked();
    options.ReadMonthArchive = CheckBox5->isChecked();
    options.ReadJournal = CheckBox6->isChecked();
    if (RadioButton1->isChecked())
        options.ReadInterval = 0;
    else if (RadioButton2->isChecked())
        options.ReadInterval = 1;
    else if (RadioButton3->isChecked())
        options.ReadInterval = 2;
    // FromDate is given the loaded value so that an untouched picker gives back that value
    // unchanged.
    options.StartInterval = FromDate(DateTimePicker1->date(), Loaded.StartInterval);
    options.FinishInterval = FromDate(DateTimePicker2->date(), Loaded.FinishInterval);
    return options;
}

void TReadParamsSetupDialog::FormClose() {
    // A failed save is reported to the user, and Stored() then returns false.
    StoredOk = Collected().Save(Store);
    if (!StoredOk)
        ui::WarnSettingsNotStored(this, Store);
}

void TReadParamsSetupDialog::done(int result) {
    // There is no check before storing here; Cancel or reject stores nothing.
    if (result == QDialog::Accepted)
        FormClose();
    QDialog::done(result);
}
