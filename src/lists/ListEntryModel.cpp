/*
 * Serves a flat list of strings to a view, with one optional size hint shared by all rows.
 */
#include "lists/ListEntryModel.h"

void ListEntryModel::setEntries(QStringList entries) {
    beginResetModel();
    entries_ = std::move(entries);
    // The old size belonged to the old entries, so setRowSize has to be called again after this.
    rowSize_ = QSize();
    endResetModel();
}

void ListEntryModel::setRowSize(QSize size) {
    // A reset, so that a view drops the row size it may have kept.
    beginResetModel();
    rowSize_ = size;
    endResetModel();
}

int ListEntryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ListEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    if (role == Qt::DisplayRole)
        return entries_[index.row()];
    if (role == Qt::SizeHintRole && rowSize_.isValid())
        return rowSize_;
    return {};
}
