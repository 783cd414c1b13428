#pragma once

#include <QAbstractTableModel>
#include <QVector>
#include <functional>
#include <pugixml.hpp>
#include <vector>

// One list of the compare window: listings of one side (and, for "In both", the other
// side's listing beside each), read only. A cell's text is read from the listing when the
// view asks for it, so a list of a million listings costs a few bytes per row until it is
// drawn, and sorting works on the rows' numbers, not on items made for every row.
class CompareListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Date, Venue, Type, Format, OtherFormat, Source, Grade, NeedLossless };

    // A row: a listing's index in its side's list, and in the other side's for "In both"
    // (-1 otherwise).
    struct Row {
        int index;
        int otherIndex;
    };

    // `listings` are the side's listings the rows index, `others` the other side's (used
    // only by a list of pairs); `losslessFlag` answers a format's flag without asking.
    CompareListModel(const QVector<pugi::xml_node>& listings, const QVector<pugi::xml_node>& others,
                     bool pairs, std::function<int(const QString&)> losslessFlag,
                     QObject* parent = nullptr);

    // The rows in the order the comparison found them; the list is then sorted by date.
    void setRows(std::vector<Row> rows);
    // The side's listing index of each row, in the list's order.
    QVector<int> listingIndexes() const;
    int listingIndex(int row) const { return rows_[size_t(row)].index; }
    // Rows whose listings were added to the catalog are shown disabled and cannot be chosen.
    void markAdded(const QVector<int>& rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Stable: rows of equal cells keep the order they had. The date column sorts by the
    // listing's date, the others by their text without regard to letter case.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    // The column as it is shown in this list (a list of one side has no other-side columns).
    Column columnAt(int section) const;
    QString text(const Row& row, Column column) const;
    bool needsLossless(const Row& row) const;
    // The rows' new order: the old row that goes to each place.
    std::vector<int> dateOrder(Qt::SortOrder order) const;
    std::vector<int> textOrder(Column column, Qt::SortOrder order) const;
    std::vector<int> needLosslessOrder(Qt::SortOrder order) const;
    void reorder(const std::vector<int>& order);

    const QVector<pugi::xml_node> listings_;
    const QVector<pugi::xml_node> others_;
    const bool pairs_;
    std::function<int(const QString&)> losslessFlag_;
    std::vector<Row> rows_;
    std::vector<char> added_;  // by the side's listing index
};
