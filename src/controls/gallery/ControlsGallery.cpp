/*
 * Fills a three-column grid of caption, control and hex value with four TBitEditComboBox and two
 * TBitEditListBox instances, each set up with different properties. The constructor writes the
 * header row, configures each control and hands it to AddRow. AddRow appends one row and connects
 * the control's OnChange to that row's value label. FRows counts the rows written so far, so each
 * new row goes below the last and the final stretch row sits under all of them.
 */
#include "controls/gallery/ControlsGallery.h"

#include "controls/BitEditComboBox.h"
#include "controls/BitEditListBox.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Writes 0x and then upper-case hex padded to at least four digits: 0xA5 gives 0x00A5, and 0x12345
// keeps all five digits. The quint32 cast prints a negative value as its 32-bit pattern instead of
// with a minus sign.
QString ValueText(int value) {
    return QStringLiteral("0x") +
           QString::number(quint32(value), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Twelve item names, built on the first call and shared afterwards; the list rows take the first
// eight and the last four of them with mid.
const QStringList& SensorFaults() {
    static const QStringList names = {
        QStringLiteral("Обрыв датчика t1"),
        QStringLiteral("Обрыв датчика t2"),
        QStringLiteral("Обрыв датчика t3"),
        QStringLiteral("Обрыв датчика t4"),
        QStringLiteral("Обрыв датчика P1"),
        QStringLiteral("Обрыв датчика P2"),
        QStringLiteral("Расход V1 вне диапазона"),
        QStringLiteral("Расход V2 вне диапазона"),
        QStringLiteral("Отказ питания"),
        QStringLiteral("Вскрытие корпуса"),
        QStringLiteral("Ошибка часов"),
        QStringLiteral("Ошибка архива"),
    };
    return names;
}

TBitEditComboBox* MakeCombo(const QString& name) {
    auto* combo = new TBitEditComboBox;
    combo->setObjectName(name);
    return combo;
}

} // namespace

TControlsGallery::TControlsGallery(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ControlsGallery"));
    setWindowTitle(QStringLiteral("Элементы редактирования битовых флагов"));
    auto* grid = new QGridLayout(this);
    // Column 1, which holds the controls, takes all the spare width.
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>Свойства</b>")), FRows, 0);
    grid->addWidget(new QLabel(QStringLiteral("<b>Элемент</b>")), FRows, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>BitFlags</b>")), FRows, 2);
    ++FRows;

    auto* standard = MakeCombo(QStringLiteral("DefaultCombo"));
    // 0xA5 sets bits 0, 2, 5 and 7 of the eight default items.
    standard->SetBitFlags(0xA5);
    AddRow(QStringLiteral("TBitEditComboBox: свойства по умолчанию"), standard);

    auto* grid12 = MakeCombo(QStringLiteral("GridCombo"));
    grid12->SetItems(SensorFaults());
    grid12->SetColumnCount(6);
    grid12->SetBitBorder(1);
    // 0x0F3 sets bits 0, 1, 4, 5, 6 and 7 of the twelve items.
    grid12->SetBitFlags(0x0F3);
    AddRow(QStringLiteral("12 битов, ColumnCount = 6, BitBorder = 1"), grid12);

    auto* inverted = MakeCombo(QStringLiteral("InvertedCombo"));
    inverted->SetFirstBitSym(QLatin1Char('A'));
    inverted->SetInverted(true);
    inverted->SetSingleBorder(true);
    inverted->SetBitSelectColor(QColor(0x1F, 0x4E, 0x9A));
    // 0x03 sets bits 0 and 1, shown as the cells lettered A and B.
    inverted->SetBitFlags(0x03);
    AddRow(QStringLiteral("Inverted, FirstBitSym = 'A', SingleBorder, синий BitSelectColor"),
           inverted);

    auto* readOnly = MakeCombo(QStringLiteral("ReadOnlyCombo"));
    readOnly->SetReadOnly(true);
    readOnly->SetColor(QColor(0xF0, 0xF0, 0xF0));
    // 0x81 sets the first and last of the eight default bits.
    readOnly->SetBitFlags(0x81);
    AddRow(QStringLiteral("ReadOnly, серый Color"), readOnly);

    auto* list = new TBitEditListBox;
    list->setObjectName(QStringLiteral("FaultList"));
    list->SetItems(SensorFaults().mid(0, 8));
    // 0x19 sets bits 0, 3 and 4 of the eight named items.
    list->SetBitFlags(0x19);
    AddRow(QStringLiteral("TBitEditListBox: 8 битов с названиями"), list);

    auto* invertedList = new TBitEditListBox;
    invertedList->setObjectName(QStringLiteral("InvertedList"));
    invertedList->SetItems(SensorFaults().mid(8, 4));
    invertedList->SetInverted(true);
    invertedList->SetBitBorder(2);
    invertedList->SetBitSelectColor(QColor(0xB0, 0x20, 0x20));
    // 0x5 sets bits 0 and 2 of the four items.
    invertedList->SetBitFlags(0x5);
    AddRow(QStringLiteral("TBitEditListBox: Inverted, BitBorder = 2, красный BitSelectColor"),
           invertedList);

    // Stretch on the empty row below the last control keeps the rows packed at the top.
    grid->setRowStretch(FRows, 1);
}

void TControlsGallery::AddRow(const QString& caption, TCustomBitEdit* control) {
    // The static_cast relies on the constructor having installed a QGridLayout as this widget's
    // layout before the first AddRow.
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* captionLabel = new QLabel(caption);
    captionLabel->setWordWrap(true);
    // The label starts with the value as GetBitFlags reads it now; after that it changes only
    // through OnChange.
    auto* value = new QLabel(ValueText(control->GetBitFlags()));
    // Named after the control plus Value, so GridCombo's label is GridComboValue.
    value->setObjectName(control->objectName() + QStringLiteral("Value"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The label is the connection's context object, so the connection is dropped if the label is
    // destroyed first.
    connect(control, &TCustomBitEdit::OnChange, value,
            [value](TCustomBitEdit* sender) { value->setText(ValueText(sender->GetBitFlags())); });
    captionLabel->setBuddy(control);
    grid->addWidget(captionLabel, FRows, 0);
    // Left alignment keeps the control at its own width instead of stretching it across column 1.
    grid->addWidget(control, FRows, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(value, FRows, 2);
    ++FRows;
}
