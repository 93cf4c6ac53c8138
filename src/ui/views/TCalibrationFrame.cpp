/*
 * Builds the calibration form on a grid of half rows and moves values between its widgets and the
 * records. ShowAdcCodes and ShowCalibration fill the edits with texts made by the views functions,
 * and ReadCalibration hands the edits' texts back to be parsed into a record. Each transfer button
 * reads the codes, the check boxes and the calibration texts, lets views::ApplyTransfer change the
 * texts, and writes back only the edits whose text changed. The read and write buttons only
 * re-emit their clicks as ReadCalibrationRequested and WriteCalibrationRequested.
 */
#include "ui/views/TCalibrationFrame.h"

#include "views/CalibrationValues.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace {

// The frame is laid out on a grid of half rows, so that each column keeps
// its own spacing (the pressure codes sit lower than the calibration
// values they feed, the offsets stand in a column of their own) while the
// layout still scales with the font. Each control spans two half rows.
constexpr int CodeRows[views::AdcCodeCount] = {0, 2, 4, 6, 9, 11, 13, 15};
// Entries two apart sit edge to edge; a step of three leaves an empty half row, e.g. buttons at
// rows 2 to 3 and 5 to 6 leave half row 4 blank.
constexpr int TransferRows[views::TransferButtonCount] = {0, 2, 5, 7, 9, 11, 15};
constexpr int CalibrationRows[views::CalibrationEditCount] = {0, 2, 5, 7, 9, 11, 15, 17, 19, 21};
// Spanning three half rows, the device buttons take half rows 24 to 26, the last of the HalfRows
// rows.
constexpr int DeviceButtonRow = 24;
constexpr int HalfRows = 27;

// Columns is the count of columns and also the index of the stretch column after the last one.
enum Column { CodeColumn, CheckColumn, TransferColumn, CalibrationColumn, CaptionColumn, Columns };

QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

TCalibrationFrame::TCalibrationFrame(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(8);

    // Sixteen widths of the digit zero, so an edit's width follows the font.
    const int editWidth = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16;
    const auto makeEdit = [&](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMinimumWidth(editWidth);
        return edit;
    };

    for (int i = 0; i < views::AdcCodeCount; ++i) {
        CodeEdits[static_cast<std::size_t>(i)] = makeEdit(views::AdcCodeNames[i]);
        grid->addWidget(CodeEdits[static_cast<std::size_t>(i)], CodeRows[i], CodeColumn, 2, 1);
    }
    // Only the first TemperatureCodeCount codes get a check box; the codes after them get a plain
    // label instead.
    for (int i = 0; i < views::TemperatureCodeCount; ++i) {
        auto* box = new QCheckBox(QStringLiteral("Код t%1").arg(i + 1), this);
        box->setObjectName(QStringLiteral("CheckBoxCode_t%1").arg(i + 1));
        // Checked by default, so every temperature code is included until the user unchecks it.
        box->setChecked(true);
        CodeChecks[static_cast<std::size_t>(i)] = box;
        grid->addWidget(box, CodeRows[i], CheckColumn, 2, 1);
    }
    for (int i = views::TemperatureCodeCount; i < views::AdcCodeCount; ++i) {
        auto* label =
            new QLabel(QStringLiteral("Код P%1").arg(i - views::TemperatureCodeCount + 1), this);
        label->setBuddy(CodeEdits[static_cast<std::size_t>(i)]);
        grid->addWidget(label, CodeRows[i], CheckColumn, 2, 1);
    }
    // The transfer buttons share one width, with room around the longest caption.
    int transferWidth = 0;
    for (const views::TransferButton& spec : views::TransferButtons)
        transferWidth = std::max(
            transferWidth, fontMetrics().horizontalAdvance(QString::fromLatin1(spec.Caption)));
    // Six digit widths on top of the longest caption give the room around it.
    transferWidth += fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6;
    for (int i = 0; i < views::TransferButtonCount; ++i) {
        const views::TransferButton& spec = views::TransferButtons[i];
        auto* button = new QPushButton(QString::fromLatin1(spec.Caption), this);
        button->setObjectName(QString::fromLatin1(spec.Name));
        button->setAutoDefault(false);
        button->setMinimumWidth(transferWidth);
        TransferButtons[static_cast<std::size_t>(i)] = button;
        grid->addWidget(button, TransferRows[i], TransferColumn, 2, 1);
        // The button's index is captured, so Transfer looks up the matching entry of
        // views::TransferButtons.
        connect(button, &QPushButton::clicked, this, [this, i] { Transfer(i); });
    }
    for (int i = 0; i < views::CalibrationEditCount; ++i) {
        const char* name = views::CalibrationEdits[i].Name;
        CalibrationEdits[static_cast<std::size_t>(i)] = makeEdit(name);
        grid->addWidget(CalibrationEdits[static_cast<std::size_t>(i)], CalibrationRows[i],
                        CalibrationColumn, 2, 1);
        // The caption shows the edit's name, the same text as its object name.
        auto* caption = new QLabel(QString::fromLatin1(name), this);
        caption->setBuddy(CalibrationEdits[static_cast<std::size_t>(i)]);
        grid->addWidget(caption, CalibrationRows[i], CaptionColumn, 2, 1);
    }

    ReadButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown),
                                 QStringLiteral("Считать"), this);
    ReadButton->setObjectName(QStringLiteral("GetCalibration"));
    WriteButton = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp),
                                  QStringLiteral("Записать"), this);
    WriteButton->setObjectName(QStringLiteral("SetCalibration"));
    // Both as wide as an edit and taller than the transfer buttons; the read
    // button ends where the transfer buttons do, the write button stands
    // under the values.
    for (QPushButton* button : {ReadButton, WriteButton}) {
        button->setAutoDefault(false);
        // Forty percent taller than the natural height: a hint of 25 pixels gives 35.
        button->setMinimumHeight(button->sizeHint().height() * 35 / 25);
        button->setMinimumWidth(editWidth);
    }
    // Spanning the check box and transfer columns and aligned right, the read button ends at the
    // right edge of the transfer column.
    grid->addWidget(ReadButton, DeviceButtonRow, CheckColumn, 3, 2, Qt::AlignRight);
    grid->addWidget(WriteButton, DeviceButtonRow, CalibrationColumn, 3, 1);
    connect(ReadButton, &QPushButton::clicked, this, &TCalibrationFrame::ReadCalibrationRequested);
    connect(WriteButton, &QPushButton::clicked, this,
            &TCalibrationFrame::WriteCalibrationRequested);

    // Half rows keep their height when a column leaves them empty.
    const int halfRow = (CodeEdits[0]->sizeHint().height() + 6) / 2;
    // With an edit 24 pixels high, a half row is 15, so two half rows give 30 and leave 6 pixels
    // between edits.
    for (int r = 0; r < HalfRows; ++r)
        grid->setRowMinimumHeight(r, halfRow);
    // The extra row and column take all the spare space, so the grid keeps its size at the top
    // left.
    grid->setRowStretch(HalfRows, 1);
    grid->setColumnStretch(Columns, 1);

    // Tab order: the codes, the check boxes, the transfer buttons, the
    // values down to the first offset, the device buttons, the other offsets.
    QList<QWidget*> order;
    for (QLineEdit* edit : CodeEdits)
        order.push_back(edit);
    for (QCheckBox* box : CodeChecks)
        order.push_back(box);
    for (QPushButton* button : TransferButtons)
        order.push_back(button);
    for (int i = views::ceR100; i <= views::ceI_OFFSET_1; ++i)
        order.push_back(CalibrationEdits[static_cast<std::size_t>(i)]);
    order.push_back(ReadButton);
    order.push_back(WriteButton);
    for (int i = views::ceI_OFFSET_2; i < views::CalibrationEditCount; ++i)
        order.push_back(CalibrationEdits[static_cast<std::size_t>(i)]);
    // Each widget is chained to the one before, which gives the order built above.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TCalibrationFrame::ShowAdcCodes(const RX58CurrentParams& record) {
    const views::AdcCodeTexts texts = views::ShowAdcCodes(record);
    for (std::size_t i = 0; i < texts.size(); ++i)
        CodeEdits[i]->setText(Text(texts[i]));
}

void TCalibrationFrame::ShowCalibration(const RX58Calibration& record) {
    const views::CalibrationTexts texts = views::ShowCalibration(record);
    for (std::size_t i = 0; i < texts.size(); ++i)
        CalibrationEdits[i]->setText(Text(texts[i]));
}

void TCalibrationFrame::ReadCalibration(RX58Calibration& record) const {
    views::CalibrationTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = CalibrationEdits[i]->text().toStdString();
    views::ReadCalibration(texts, record);
}

// Everything is read fresh from the widgets, so a transfer sees edits the user made since the last
// show.
void TCalibrationFrame::Transfer(int button) {
    views::AdcCodeTexts codes;
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = CodeEdits[i]->text().toStdString();
    std::array<bool, views::TemperatureCodeCount> checked{};
    for (std::size_t i = 0; i < checked.size(); ++i)
        checked[i] = CodeChecks[i]->isChecked();
    views::CalibrationTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = CalibrationEdits[i]->text().toStdString();
    views::ApplyTransfer(views::TransferButtons[button], codes, checked, texts);
    // QLineEdit::setText moves the cursor to the end and clears the undo history, so edits the
    // transfer left unchanged keep both.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (CalibrationEdits[i]->text().toStdString() != texts[i])
            CalibrationEdits[i]->setText(Text(texts[i]));
}
