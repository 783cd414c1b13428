#pragma once

#include <QAbstractListModel>
#include <QSize>
#include <QStringList>

// The entries of a list window, read only, for a view that gives every row one size. A view
// that measures each row measures a hundred thousand entries before it shows; every entry is
// one line of the list's font, so the widest entry's size serves for every row (and the list
// scrolls as far as that entry).
class ListEntryModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    void setEntries(QStringList entries);
    const QStringList& entries() const { return entries_; }
    // The size every row asks for; none (the delegate measures) until set.
    void setRowSize(QSize size);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    QStringList entries_;
    QSize rowSize_;
};
