/*
 * A table model over a bounded log of formatted exchange lines. Events from a queued exchange sink
 * are formatted and appended. When the log is full, the oldest row is removed first, with the
 * remove and insert notifications that attached views need. The sink is set not to listen when
 * made and is closed in the destructor.
 */
#include "ui/log/ExchangeLogModel.h"

#include "views/ExchangeLine.h"

namespace {

// Any column not matched, ColRoundTrip included, gives RoundTrip. The reference points into the
// line and is valid only while the line is.
const std::string& Cell(const views::ExchangeLine& line, int column) {
    switch (column) {
    case ExchangeLogModel::ColTime:
        return line.Time;
    case ExchangeLogModel::ColDirection:
        return line.Direction;
    case ExchangeLogModel::ColFrame:
        return line.Frame;
    case ExchangeLogModel::ColMeaning:
        return line.Meaning;
    case ExchangeLogModel::ColOutcome:
        return line.Outcome;
    default:
        return line.RoundTrip;
    }
}

} // namespace

ExchangeLogModel::ExchangeLogModel(platform::UiQueue& queue, QObject* parent, std::size_t bound)
    : QAbstractTableModel(parent), Log(bound),
      LogSink(channels::QueuedExchangeSink::Make(
          queue, [this](const channels::ExchangeEvent& e) { Append(views::FormatExchange(e)); })) {
    LogSink->SetListening(false);
}

ExchangeLogModel::~ExchangeLogModel() {
    LogSink->Close();
}

void ExchangeLogModel::Append(views::ExchangeLine line) {
    // When full, row 0 is removed before the new row goes in at the end. With a bound of 3 and 3
    // rows, row 0 goes, the size drops to 2, and the new line becomes row 2.
    if (Log.Size() >= Log.GetBound()) {
        beginRemoveRows({}, 0, 0);
        Log.DropOldest();
        endRemoveRows();
    }
    const int row = static_cast<int>(Log.Size());
    beginInsertRows({}, row, row);
    Log.Add(std::move(line));
    endInsertRows();
}

void ExchangeLogModel::Clear() {
    beginResetModel();
    Log.Clear();
    endResetModel();
}

int ExchangeLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Log.Size());
}

int ExchangeLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColCount;
}

QVariant ExchangeLogModel::data(const QModelIndex& index, int role) const {
    // Rows past the log's end, e.g. from a view with an outdated row count, give no data.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const views::ExchangeLine& line = Log[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(Cell(line, index.column()));
    // The whole frame where the column is too narrow for it.
    if (role == Qt::ToolTipRole && index.column() == ColFrame && !line.Frame.empty())
        return QString::fromStdString(line.Frame);
    // Only the round-trip column is right-aligned; every other role and column gives an empty
    // value.
    if (role == Qt::TextAlignmentRole && index.column() == ColRoundTrip)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ExchangeLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The direction column has an empty caption.
    static const char* const Captions[ColCount] = {"Время", "",      "Кадр",
                                                   "Смысл", "Исход", "Ответ за"};
    return section >= 0 && section < ColCount ? QString::fromUtf8(Captions[section]) : QVariant();
}
