#pragma once

#include <QCache>
#include <QFont>
#include <QStyledItemDelegate>
#include <QTextLayout>

// Draws a view's items as QStyledItemDelegate does, from texts it keeps laid out. The style
// lays an item's text out five times each time it draws it (three to place the item's parts,
// one to see whether the text must be elided, one to draw it), which is most of the time a
// tree takes to draw a screen of rows. Here a row's text is laid out, and elided, once and
// kept for the times the row is drawn again (a scroll back, an undo that moves a row away and
// back, the selection moving). An item of several lines, or aligned or written otherwise than
// a tree's rows are, and any item in a style other than Fusion or Windows (which draw their
// items' texts as Qt's common style does), the style draws as before.
class CachedTextDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    // A text laid out as the style lays it out in a room of that width.
    struct Line {
        int room = -1;
        Qt::TextElideMode elide = Qt::ElideNone;
        int height = 0;  // the whole text's, which the style centres by even when it elides
        QTextLayout layout;
    };
    const Line& laidOut(const QStyleOptionViewItem& item, int room) const;

    // A screen of rows is a few dozen; this keeps many screens of them.
    static constexpr int kKeptLines = 1000;
    mutable QCache<QString, Line> lines_{kKeptLines};
    mutable QFont font_;  // the font the kept lines were laid out in
};
