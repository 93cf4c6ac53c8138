/*
 * Builds and drives the current-parameter view. The constructor lays out a grid of text boxes from
 * the edition's box table and a row of abnormal-situation groups with one check box per bit.
 * InitCurrentParamsView then replaces the placeholder check captions. ShowCurrentParams stores the
 * record in Kept and rewrites every box and check. ReadCurrentParams hands back Kept, so typed
 * text never reaches a record, while ShownTexts reads the controls as they stand. SetReadOnly and
 * eventFilter together let the view be inspected but not changed without greying it. Boxes and
 * NsChecks are filled once during construction and are afterwards indexed by table order, and by
 * word and bit.
 */
#include "ui/views/TCurrentParamsFrame.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace {

// Each box takes two grid columns, an edit and its caption, so grid column 2 * BoxColumns (8) is
// the first one past the last caption.
constexpr int BoxColumns = 4;

// The widest text a box of the format shows in practice, so the boxes
// size themselves from the font rather than from pixels.
QString SampleText(views::CurrentBoxFormat format) {
    // Formats other than Counter and Minutes use the signed fixed-point sample.
    switch (format) {
    case views::CurrentBoxFormat::Counter:
        return QStringLiteral("-0000000.00000");
    case views::CurrentBoxFormat::Minutes:
        return QStringLiteral("0000000:00");
    default:
        return QStringLiteral("-00000.0000");
    }
}

} // namespace

// The order matters: the layout is created before BuildBoxes and BuildConditionGroups, which both
// append to it through Content()->layout().
TCurrentParamsFrame::TCurrentParamsFrame(const Edition& edition, QWidget* parent)
    : ScrollingFrame(parent), Ed(edition) {
    setObjectName(QStringLiteral("CurrentParamsFrame"));
    // The main window shows this view disabled; the readings must stay as
    // legible as on an enabled frame, not greyed out.
    QPalette legible = palette();
    // Copying the Active colours of these six roles into the Disabled group makes a disabled frame
    // draw exactly as an enabled one.
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText,
                            QPalette::Base, QPalette::Button, QPalette::Window}) {
        legible.setColor(QPalette::Disabled, role, legible.color(QPalette::Active, role));
    }
    setPalette(legible);
    auto* layout = new QVBoxLayout(Content());
    BuildBoxes();
    BuildConditionGroups();
    // The final stretch keeps the boxes and groups at the top when the frame is taller than its
    // content.
    layout->addStretch(1);
}

// Places each table box at grid row box.Row: the edit goes in grid column 2 * Column and the
// caption just right of it. For example, a box in column 2 on row 5 puts its edit in grid column 4
// and its caption in column 5.
void TCurrentParamsFrame::BuildBoxes() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    int rows = 0;
    for (const views::CurrentBox& box : views::CurrentParamsBoxes(Ed)) {
        auto* edit = new QLineEdit(Content());
        edit->setObjectName(QString::fromLatin1(box.Name));
        // The minimum width is the font's advance for the format's widest sample plus a fixed
        // 14-pixel allowance, so it grows with the font.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(SampleText(box.Format)) + 14);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* caption = new QLabel(QString::fromUtf8(box.Caption), Content());
        caption->setObjectName(QString::fromLatin1(box.Name) + QStringLiteral("Caption"));
        caption->setBuddy(edit);
        // Some space after a caption parts it from the next column.
        caption->setContentsMargins(0, 0, fontMetrics().averageCharWidth() * 2, 0);
        grid->addWidget(edit, box.Row, 2 * box.Column);
        grid->addWidget(caption, box.Row, 2 * box.Column + 1);
        // Boxes keeps the order of the table. ShowCurrentParams and ShownTexts both walk it in
        // that order.
        Boxes.push_back({&box, edit});
        // rows ends as the highest row used plus one; for example, boxes on rows 0 to 11 give 12.
        rows = std::max(rows, box.Row + 1);
    }
    // Tab goes down each column, then to the next one.
    std::vector<Box> byPlace = Boxes;
    // Sorting by (Column, Row) makes tab run down column 0, then column 1. The stable sort keeps
    // table order for two boxes that share a place.
    std::stable_sort(byPlace.begin(), byPlace.end(), [](const Box& a, const Box& b) {
        return std::pair(a.Control->Column, a.Control->Row) <
               std::pair(b.Control->Column, b.Control->Row);
    });
    // Chaining each neighbouring pair sets the whole order. With fewer than two boxes no call is
    // made.
    for (std::size_t i = 1; i < byPlace.size(); ++i) {
        QWidget::setTabOrder(byPlace[i - 1].Edit, byPlace[i].Edit);
    }
    // A row no column uses parts two groups: give it the height of a gap.
    for (int row = 0; row < rows; ++row) {
        // Every row gets half a line as its minimum. Rows holding edits are taller anyway, so only
        // empty rows end up at this height.
        grid->setRowMinimumHeight(row, fontMetrics().height() / 2);
    }
    // Captions take what they need; spare width goes to the right.
    grid->setColumnStretch(2 * BoxColumns, 1);
    // The cast relies on Content()'s layout being the QVBoxLayout the constructor created.
    static_cast<QVBoxLayout*>(Content()->layout())->addLayout(grid);
}

// Makes one group per word, 1 to NsGroups, each with NsCheckBits(Ed) check boxes stacked downward.
// NsChecks[word - 1][bit] then finds any of them.
void TCurrentParamsFrame::BuildConditionGroups() {
    auto* row = new QHBoxLayout;
    const int bits = views::NsCheckBits(Ed);
    for (int word = 1; word <= views::NsGroups; ++word) {
        auto* group = new QGroupBox(QStringLiteral("НС%1").arg(word), Content());
        group->setObjectName(QStringLiteral("NsGroup%1").arg(word));
        auto* column = new QVBoxLayout(group);
        column->setSpacing(1);
        std::vector<QCheckBox*> checks;
        for (int bit = 0; bit < bits; ++bit) {
            // Until InitCurrentParamsView the captions are the placeholders.
            auto* check = new QCheckBox(QStringLiteral("NS_%1").arg(bit), group);
            check->setObjectName(QString::fromStdString(views::NsCheckName(word, bit)));
            // Routing each check box's events through this frame's eventFilter is what lets
            // read-only mode swallow clicks and keys.
            check->installEventFilter(this);
            column->addWidget(check);
            checks.push_back(check);
        }
        column->addStretch(1);
        // Stretch 1 for every group shares the row's width equally among them.
        row->addWidget(group, 1);
        NsChecks.push_back(std::move(checks));
    }
    // Half a line of space separates the box grid from the groups.
    static_cast<QVBoxLayout*>(Content()->layout())->addSpacing(fontMetrics().height() / 2);
    static_cast<QVBoxLayout*>(Content()->layout())->addLayout(row);
}

// Walks each group by its actual check count. The caption is also set as the tooltip, so a caption
// cut short by a narrow group can still be read in full.
void TCurrentParamsFrame::InitCurrentParamsView() {
    for (int word = 1; word <= views::NsGroups; ++word) {
        const auto& checks = NsChecks[static_cast<std::size_t>(word - 1)];
        for (int bit = 0; bit < static_cast<int>(checks.size()); ++bit) {
            const QString caption = QString::fromStdString(views::NsCheckCaption(Ed, word, bit));
            checks[static_cast<std::size_t>(bit)]->setText(caption);
            checks[static_cast<std::size_t>(bit)]->setToolTip(caption);
        }
    }
}

void TCurrentParamsFrame::ShowCurrentParams(const RX58CurrentParams& params) {
    // Kept is stored before the loop, so ReadCurrentParams returns the whole record even when a
    // focused time box skipped its update.
    Kept = params;
    for (const Box& box : Boxes) {
        // The user may be reading or copying a time counter during
        // monitoring: a focused, editable time box keeps its text.
        if (box.Control->IsTimeCounter() && box.Edit->hasFocus() && !box.Edit->isReadOnly()) {
            continue;
        }
        box.Edit->setText(QString::fromStdString(views::CurrentBoxText(*box.Control, params)));
        // Putting the cursor at 0 shows the start of a text longer than the box.
        box.Edit->setCursorPosition(0);
    }
    for (int word = 1; word <= views::NsGroups; ++word) {
        const auto& checks = NsChecks[static_cast<std::size_t>(word - 1)];
        for (int bit = 0; bit < static_cast<int>(checks.size()); ++bit) {
            checks[static_cast<std::size_t>(bit)]->setChecked(views::NsChecked(params, word, bit));
        }
    }
}

void TCurrentParamsFrame::ReadCurrentParams(RX58CurrentParams& params) const {
    params = Kept;
}

// ReadOnly is the flag eventFilter consults. Read-only edits stay selectable for copying, and
// NoFocus takes the check boxes out of the tab chain.
void TCurrentParamsFrame::SetReadOnly(bool readOnly) {
    ReadOnly = readOnly;
    for (const Box& box : Boxes) {
        box.Edit->setReadOnly(readOnly);
    }
    for (const auto& checks : NsChecks) {
        for (QCheckBox* check : checks) {
            check->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
        }
    }
}

bool TCurrentParamsFrame::eventFilter(QObject* watched, QEvent* event) {
    // Only check-box events are filtered; everything else goes on to ScrollingFrame's filter.
    // Returning true consumes mouse and key input, so the user cannot toggle a box, while
    // setChecked from ShowCurrentParams still works.
    if (ReadOnly && qobject_cast<QCheckBox*>(watched)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    return ScrollingFrame::eventFilter(watched, event);
}

// Reads the screen rather than Kept, so typed box text appears here. Each group's checks form a
// mask with bit i set for check i; for example, checks 0 and 3 ticked give 0b1001, which is 9.
views::CurrentParamsTexts TCurrentParamsFrame::ShownTexts() const {
    views::CurrentParamsTexts texts;
    for (const Box& box : Boxes) {
        texts.Boxes.push_back({box.Control, box.Edit->text().toStdString()});
    }
    for (int word = 1; word <= views::NsGroups; ++word) {
        const auto& checks = NsChecks[static_cast<std::size_t>(word - 1)];
        std::uint32_t mask = 0;
        for (int bit = 0; bit < static_cast<int>(checks.size()); ++bit) {
            if (checks[static_cast<std::size_t>(bit)]->isChecked()) {
                mask |= 1u << bit;
            }
        }
        texts.Ns[word - 1] = mask;
    }
    return texts;
}
