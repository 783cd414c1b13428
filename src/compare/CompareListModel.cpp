/*
 * Serves a table of compared listings in which a row holds only list indexes, and a cell's text is
 * looked up in the XML nodes when it is asked for. setRows fills the table; sort then picks one of
 * three order functions, which return old row numbers in their new order without moving anything,
 * and reorder applies the result and carries the view's persistent indexes along. Marks of added
 * listings are kept by listing index, not by row, so they survive sorting. The nodes are handles
 * that own nothing: their documents must outlive the model.
 */
#include "compare/CompareListModel.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <tuple>

#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/ParallelFor.h"
#include "support/TextOrder.h"

namespace {

using DateKey = std::tuple<qint64, qint64, qint64>;

// A tuple compares by its first differing part, so (1974, 5, 2) comes before (1974, 11, 1).
DateKey DateOf(pugi::xml_node item) {
    return {ListingDatePart(AttributeText(item, "Year")),
            ListingDatePart(AttributeText(item, "Month")),
            ListingDatePart(AttributeText(item, "Day"))};
}

// The rows 0 to count - 1, last first when `reversed`.
std::vector<int> Rows(int count, bool reversed) {
    std::vector<int> rows(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        rows[size_t(i)] = reversed ? count - 1 - i : i;
    return rows;
}

}  // namespace

CompareListModel::CompareListModel(const QVector<pugi::xml_node>& listings,
                                   const QVector<pugi::xml_node>& others, bool pairs,
                                   std::function<int(const QString&)> losslessFlag, QObject* parent)
    : QAbstractTableModel(parent),
      listings_(listings),
      others_(others),
      pairs_(pairs),
      losslessFlag_(std::move(losslessFlag)),
      added_(size_t(listings.size()), 0) {}

// Row indexes must lie within the lists given to the constructor, as later lookups do not check
// them. Marks in added_ stay, since they belong to listings and not to rows.
void CompareListModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

QVector<int> CompareListModel::listingIndexes() const {
    QVector<int> indexes;
    indexes.reserve(qsizetype(rows_.size()));
    for (const Row& row : rows_)
        indexes.push_back(row.index);
    return indexes;
}

// The numbers given are places in the current order, so each is translated to its listing's index
// before it is marked. The change is announced for the full width of the row because flags() now
// answers differently for all its cells.
void CompareListModel::markAdded(const QVector<int>& rows) {
    for (int row : rows) {
        added_[size_t(rows_[size_t(row)].index)] = 1;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

int CompareListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int CompareListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (pairs_ ? 8 : 6);
}

CompareListModel::Column CompareListModel::columnAt(int section) const {
    // Section 4 is Source here but OtherFormat in a list of pairs, so sections must pass through
    // this mapping before they are used as columns. The section must be below columnCount().
    static const Column kOneSide[] = {Date, Venue, Type, Format, Source, Grade};
    return pairs_ ? Column(section) : kOneSide[section];
}

QString CompareListModel::text(const Row& row, Column column) const {
    const pugi::xml_node item = listings_[row.index];
    switch (column) {
        case Date:
            return DateText(item);
        case Venue:
            return AttributeText(item, "Venue");
        case Type:
            return ListingType(item);
        case Format:
            return AttributeText(item, "Format");
        case OtherFormat:
            // Reached only in a list of pairs: columnAt never yields this column for one side,
            // whose rows carry -1 as the other index.
            return AttributeText(others_[row.otherIndex], "Format");
        case Source:
            return AttributeText(item, "Source");
        case Grade:
            return AttributeText(item, "Grade");
        case NeedLossless:
            return needsLossless(row) ? QStringLiteral("Yes") : QString();
    }
    return {};
}

// The other side holds it lossless where this catalog does not.
bool CompareListModel::needsLossless(const Row& row) const {
    // Any flag but Lossless counts as not lossless, on either side. needLosslessOrder repeats this
    // condition for whole lists, so the two must change together or the sorting will contradict
    // the cells.
    return losslessFlag_(AttributeText(others_[row.otherIndex], "Format")) ==
               LosslessFlag::Lossless &&
           losslessFlag_(AttributeText(listings_[row.index], "Format")) != LosslessFlag::Lossless;
}

QVariant CompareListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const Row& row = rows_[size_t(index.row())];
    const Column column = columnAt(index.column());
    if (role == Qt::DisplayRole)
        return text(row, column);
    if (role == Qt::ToolTipRole && column == Venue)
        return DisplayName(listings_[row.index]);
    return {};
}

QVariant CompareListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kHeadings[] = {"Date",         "Venue",  "Type",  "Format",
                                            "Other Format", "Source", "Grade", "Need Lossless"};
    return QString::fromLatin1(kHeadings[columnAt(section)]);
}

Qt::ItemFlags CompareListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Leaving out the enabled and selectable flags is what greys the row and keeps it from being
    // chosen again.
    if (added_[size_t(rows_[size_t(index.row())].index)])
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void CompareListModel::sort(int section, Qt::SortOrder order) {
    // A view may pass -1 to mean no sorting; the present order is then kept.
    if (section < 0 || section >= columnCount())
        return;
    const Column column = columnAt(section);
    if (column == Date)
        reorder(dateOrder(order));
    else if (column == NeedLossless)
        reorder(needLosslessOrder(order));
    else
        reorder(textOrder(column, order));
}

std::vector<int> CompareListModel::dateOrder(Qt::SortOrder order) const {
    const int count = int(rows_.size());
    std::vector<std::pair<DateKey, int>> keyed(rows_.size());
    // Each range writes only its own slots of a vector already at full size, so the threads need
    // no lock.
    ParallelFor(count, RangeCount(count, 8192), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            keyed[size_t(i)] = {DateOf(listings_[rows_[size_t(i)].index]), i};
    });
    const bool ascending = order == Qt::AscendingOrder;
    // Descending swaps the operands rather than reversing the result, so equal dates keep their
    // earlier order in both directions.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    std::vector<int> rows(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
    return rows;
}

// Two values only: the rows that need it after (or before) those that do not, each in the
// order they had. The registry is asked on this thread, once for each format the rows name.
std::vector<int> CompareListModel::needLosslessOrder(Qt::SortOrder order) const {
    const int count = int(rows_.size());
    const int ranges = RangeCount(count, 8192);
    // One set per range, so that no two threads insert into the same one; the sets are merged
    // afterwards on the calling thread.
    std::vector<QSet<QString>> named(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const Row& row = rows_[size_t(i)];
            named[size_t(range)].insert(AttributeText(listings_[row.index], "Format"));
            named[size_t(range)].insert(AttributeText(others_[row.otherIndex], "Format"));
        }
    });
    QHash<QString, bool> losslessFormats;
    for (const QSet<QString>& formats : named)
        for (const QString& format : formats)
            if (!losslessFormats.contains(format))
                losslessFormats.insert(format, losslessFlag_(format) == LosslessFlag::Lossless);
    // Read through a const reference, so that the threads' lookups cannot make the shared hash
    // detach. Every format looked up below was collected by the first pass.
    const QHash<QString, bool>& lossless = losslessFormats;
    // Bytes rather than vector<bool>, whose packed bits would let threads at a range border write
    // to the same word.
    std::vector<char> needs(size_t(count), 0);
    ParallelFor(count, ranges, [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const Row& row = rows_[size_t(i)];
            needs[size_t(i)] = lossless.value(AttributeText(others_[row.otherIndex], "Format")) &&
                               !lossless.value(AttributeText(listings_[row.index], "Format"));
        }
    });
    std::vector<int> rows;
    rows.reserve(size_t(count));
    // With needs of 0, 1, 0, 1, ascending gives rows 0, 2, 1, 3 and descending gives 1, 3, 0, 2.
    const bool needsFirst = order == Qt::DescendingOrder;
    for (const bool need : {needsFirst, !needsFirst})
        for (int i = 0; i < count; ++i)
            if (bool(needs[size_t(i)]) == need)
                rows.push_back(i);
    return rows;
}

std::vector<int> CompareListModel::textOrder(Column column, Qt::SortOrder order) const {
    // Descending: the rows are sorted from the last, and the result is turned round, so that
    // rows of equal texts still keep their order.
    const bool descending = order == Qt::DescendingOrder;
    // For the texts b, a, a descending, the sort starts from rows 2, 1, 0 and gives 2, 1, 0;
    // turned round, that is 0, 1, 2, with the two equal rows still in their old order.
    std::vector<int> rows = Rows(int(rows_.size()), descending);
    ParallelStableSortByFoldedText(rows, [&](int row) { return text(rows_[size_t(row)], column); });
    if (descending)
        std::reverse(rows.begin(), rows.end());
    return rows;
}

// The order must name every row exactly once. For {2, 0, 1}, old row 2 moves to place 0, and
// placeOf, the inverse, becomes {1, 2, 0}.
void CompareListModel::reorder(const std::vector<int>& order) {
    // Must come before the persistent indexes are read: views may create some in answer to this
    // signal, to keep their selection and current cell.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> placeOf(rows_.size());
    for (size_t place = 0; place < order.size(); ++place) {
        sorted.push_back(rows_[size_t(order[place])]);
        placeOf[size_t(order[place])] = int(place);
    }
    rows_ = std::move(sorted);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // The old indexes still hold old row numbers, which placeOf turns into new ones. Without this
    // step a selection would stay at its place and point to another listing.
    for (const QModelIndex& index : before)
        after.push_back(this->index(placeOf[size_t(index.row())], index.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
