/*
 * Builds the setup-parameter editor from the edition's control table and moves values between its
 * controls and a setup record. The constructor creates one widget per table entry, either on the
 * main surface or on a tab page, and keeps them in Controls in table order. InitSetupParamsView
 * then fills the lists. ShowSetupParams converts a record into per-control values that ApplyValues
 * writes into the widgets. CurrentValues reads them back by the same index, and ReadSetupParams
 * turns those values into a record. Every step relies on Controls[i] matching
 * SetupParamsControls(Ed)[i], including its Kind, because the static casts depend on it.
 */
#include "ui/views/TSetupParamsFrame.h"

#include "ui/views/DateTimeValues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

using Kind = views::SetupControlKind;

// The control tables give widths in pixels at a 12-pixel font; the frame
// scales them with its own font.
constexpr double BaseFontPixels = 12.0;

// Rows whose controls leave a gap between groups.
void SpaceRows(QGridLayout* grid, int rows, int gap) {
    // Every row gets the gap as its minimum height. Rows that hold controls are taller anyway, so
    // only empty rows show as spacing.
    for (int row = 0; row < rows; ++row) {
        grid->setRowMinimumHeight(row, gap);
    }
}

// Gives each tab page its own grid, owned by the page, with 8-pixel margins around it.
QGridLayout* MakeGrid(QWidget* surface) {
    auto* grid = new QGridLayout(surface);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return grid;
}

} // namespace

TSetupParamsFrame::TSetupParamsFrame(const Edition& edition, QWidget* parent)
    : ScrollingFrame(parent), Ed(edition) {
    setObjectName(QStringLiteral("SetupParamsFrame"));
    PlaceControls();
}

// The Kind chosen here fixes the widget class. ApplyValues and CurrentValues later cast to that
// class by the same Kind.
QWidget* TSetupParamsFrame::MakeControl(const views::SetupControl& control, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (control.Kind) {
    case Kind::Edit:
        widget = new QLineEdit(parent);
        break;
    case Kind::List:
    case Kind::EditableList: {
        auto* combo = new QComboBox(parent);
        if (control.Kind == Kind::EditableList) {
            combo->setEditable(true);
            // Typed text is a value, not a new item; and no completion, so
            // a typed "0" stays 0 instead of turning into the first item
            // that starts with it.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->setCompleter(nullptr);
        }
        // The list does not grow to fit its longest item; its width is fixed below in any case.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        widget = combo;
        break;
    }
    case Kind::Spin: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(control.Min, control.Max);
        // The start value is 0 pulled into range. For example, Min 1 and Max 8 give 1, while Min
        // -5 and Max 5 give 0.
        spin->setValue(std::clamp(0, static_cast<int>(control.Min), static_cast<int>(control.Max)));
        widget = spin;
        break;
    }
    case Kind::TimePicker: {
        auto* time = new QTimeEdit(parent);
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        widget = time;
        break;
    }
    case Kind::DatePicker:
    case Kind::SeasonPicker: {
        auto* date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        // This lowers QDateEdit's default minimum date so that earlier dates coming from
        // DateFromDays can still be shown.
        date->setMinimumDate(QDate(100, 1, 1));
        // A season picker shows only day and month; a date picker also shows the year.
        date->setDisplayFormat(control.Kind == Kind::SeasonPicker ? QStringLiteral("dd / MM")
                                                                  : QStringLiteral("dd/MM/yyyy"));
        date->setDate(ui::DateFromDays(0));
        widget = date;
        break;
    }
    }
    widget->setObjectName(QString::fromLatin1(control.Name));
    // Controls keep their width: the columns stay tidy and a wide neighbour
    // (the page control) does not stretch them.
    const double scale = QFontInfo(widget->font()).pixelSize() / BaseFontPixels;
    widget->setFixedWidth(static_cast<int>(std::lround(control.Width * std::max(scale, 1.0))));
    return widget;
}

// grids[0] and surfaces[0] are the main surface, and entry p is tab page p. A control's Page
// therefore indexes both directly, with Page 0 meaning the main surface.
void TSetupParamsFrame::PlaceControls() {
    auto* outer = new QVBoxLayout(Content());
    auto* main = new QGridLayout;
    main->setHorizontalSpacing(6);
    main->setVerticalSpacing(4);
    outer->addLayout(main);
    outer->addStretch(1);

    const auto pages = views::SetupParamsPages(Ed);
    // The page grids are pushed after main, so page numbers in the table start at 1.
    std::vector<QGridLayout*> grids{main};
    std::vector<QWidget*> surfaces{Content()};
    if (!pages.empty()) {
        PageControl = new QTabWidget(Content());
        PageControl->setObjectName(QStringLiteral("PageControl1"));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            auto* page = new QWidget;
            // Pages are named TabSheet1, TabSheet2 and so on, in table order.
            page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
            PageControl->addTab(page, QString::fromUtf8(pages[i]));
            auto* grid = MakeGrid(page);
            grids.push_back(grid);
            surfaces.push_back(page);
        }
    }

    const auto controls = views::SetupParamsControls(Ed);
    std::vector<int> rows(grids.size(), 0);
    std::vector<int> columns(grids.size(), 0);
    // On the version-3 frame the page control stands beside the main
    // column, above the W limits that share its column.
    int firstRowBelowPages = 0;
    for (const auto& control : controls) {
        if (control.Page == 0 && control.Column == 1) {
            firstRowBelowPages = firstRowBelowPages == 0
                                     ? control.Row
                                     : std::min<int>(firstRowBelowPages, control.Row);
        }
    }
    for (const auto& control : controls) {
        QWidget* surface = surfaces[control.Page];
        QGridLayout* grid = grids[control.Page];
        QWidget* widget = MakeControl(control, surface);
        auto* caption = new QLabel(QString::fromUtf8(control.Caption), surface);
        caption->setObjectName(QString::fromLatin1(control.Name) + QStringLiteral("Caption"));
        caption->setBuddy(widget);
        // Some space after a caption parts it from the next column.
        caption->setContentsMargins(0, 0, fontMetrics().averageCharWidth() * 2, 0);
        // A control spans 2 * span - 1 grid columns and its caption takes the next one. For
        // example, Column 1 with Span 2 puts the widget in grid columns 2 to 4 and the caption in
        // column 5. A Span of 0 counts as 1.
        const int span = std::max<int>(control.Span, 1);
        grid->addWidget(widget, control.Row, 2 * control.Column, 1, 2 * span - 1);
        grid->addWidget(caption, control.Row, 2 * control.Column + 2 * span - 1);
        Controls.push_back(widget);
        // rows and columns track, for each grid, the furthest row and table column in use. These
        // feed the spacing and stretch set below.
        rows[control.Page] = std::max<int>(rows[control.Page], control.Row + 1);
        columns[control.Page] =
            std::max<int>(columns[control.Page], control.Column + std::max<int>(control.Span, 1));
    }
    // Tab follows the control table: the main column, the limits beside it,
    // then the pages in order.
    for (std::size_t i = 1; i < Controls.size(); ++i) {
        QWidget::setTabOrder(Controls[i - 1], Controls[i]);
    }
    if (PageControl) {
        // The page control sits in grid columns 2 and 3, which is table column 1, from row 0 down
        // to the first limit row. It spans at least one row when there are no limits.
        main->addWidget(PageControl, 0, 2, std::max(firstRowBelowPages, 1), 2,
                        Qt::AlignTop | Qt::AlignLeft);
    }
    const int gap = fontMetrics().height() / 2;
    for (std::size_t i = 0; i < grids.size(); ++i) {
        SpaceRows(grids[i], rows[i], gap);
        // Spare room goes right and down, so the controls keep together.
        const int lastColumn = 2 * std::max(columns[i], PageControl && i == 0 ? 2 : 0);
        grids[i]->setColumnStretch(lastColumn, 1);
        // The row after the last one takes the spare height, which keeps the controls at the top.
        grids[i]->setRowStretch(rows[i], 1);
    }
}

// Matches table entries to Controls by index and skips every non-list control. Each list is
// refilled, left with no item selected and, if editable, given empty text, so nothing appears
// chosen before ShowSetupParams.
void TSetupParamsFrame::InitSetupParamsView() {
    const auto controls = views::SetupParamsControls(Ed);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto* combo = qobject_cast<QComboBox*>(Controls[i]);
        if (!combo) {
            continue;
        }
        combo->clear();
        for (const char* item : views::SetupControlItems(Ed, controls[i])) {
            combo->addItem(QString::fromUtf8(item));
        }
        combo->setCurrentIndex(-1);
        if (combo->isEditable()) {
            combo->setEditText(QString());
        }
        // The drop-down shows the whole list, even where the control is
        // narrower than its longest item.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
    }
    // Every list of the frame, wherever it stands.
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        // The visible count is the item count held between 1 and 40. For example, 7 items show 7
        // rows, 120 items show 40 with a scroll bar, and an empty list still allows 1.
        combo->setMaxVisibleItems(std::clamp(combo->count(), 1, 40));
    }
    if (PageControl) {
        PageControl->setCurrentIndex(0);
    }
}

// values.Values is indexed like the control table, so entry i goes to Controls[i].
void TSetupParamsFrame::ApplyValues(const views::SetupParamsValues& values) {
    const auto controls = views::SetupParamsControls(Ed);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const views::SetupControlValue& value = values.Values[i];
        QWidget* widget = Controls[i];
        switch (controls[i].Kind) {
        case Kind::Edit:
            static_cast<QLineEdit*>(widget)->setText(QString::fromStdString(value.Text));
            static_cast<QLineEdit*>(widget)->setCursorPosition(0);
            break;
        case Kind::List: {
            auto* combo = static_cast<QComboBox*>(widget);
            // An index at or beyond the item count clears the selection instead of picking an
            // item.
            combo->setCurrentIndex(value.Index < combo->count() ? value.Index : -1);
            break;
        }
        case Kind::EditableList:
            // The weight itself, whether or not it is one of the items.
            static_cast<QComboBox*>(widget)->setEditText(QString::fromStdString(value.Text));
            break;
        case Kind::Spin:
            // QSpinBox clamps a value outside the control's Min..Max to the nearer end.
            static_cast<QSpinBox*>(widget)->setValue(value.Number);
            break;
        case Kind::TimePicker:
            static_cast<QTimeEdit*>(widget)->setTime(ui::TimeFromFraction(value.DateTime));
            break;
        case Kind::DatePicker:
        case Kind::SeasonPicker:
            static_cast<QDateEdit*>(widget)->setDate(ui::DateFromDays(value.DateTime));
            break;
        }
    }
}

void TSetupParamsFrame::ShowSetupParams(const RX58SetupParams& params) {
    ApplyValues(views::ShowSetupParamsValues(Ed, params));
}

views::SetupParamsValues TSetupParamsFrame::CurrentValues() const {
    // Starting from InitialSetupParamsValues gives every entry its initial value. Each control
    // then overwrites only the member its Kind uses, so the other members keep their initial
    // values.
    views::SetupParamsValues values = views::InitialSetupParamsValues(Ed);
    const auto controls = views::SetupParamsControls(Ed);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        views::SetupControlValue& value = values.Values[i];
        const QWidget* widget = Controls[i];
        switch (controls[i].Kind) {
        case Kind::Edit:
            value.Text = static_cast<const QLineEdit*>(widget)->text().toStdString();
            break;
        case Kind::List:
            value.Index = static_cast<const QComboBox*>(widget)->currentIndex();
            break;
        case Kind::EditableList:
            value.Text = static_cast<const QComboBox*>(widget)->currentText().toStdString();
            break;
        case Kind::Spin:
            value.Number = static_cast<const QSpinBox*>(widget)->value();
            break;
        case Kind::TimePicker:
            value.DateTime = ui::FractionFromTime(static_cast<const QTimeEdit*>(widget)->time());
            break;
        case Kind::DatePicker:
        case Kind::SeasonPicker:
            value.DateTime = ui::DaysFromDate(static_cast<const QDateEdit*>(widget)->date());
            break;
        }
    }
    return values;
}

void TSetupParamsFrame::ReadSetupParams(RX58SetupParams& params) const {
    // The controls' values are turned into a record by ReadSetupParamsValues. Nothing is cached
    // between calls.
    params = views::ReadSetupParamsValues(CurrentValues());
}
