#include "support/CachedTextDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

// Only the items a tree shows: one line, left to right, aligned left and centred in height.
// (A text with U+009C holds variants of itself, which the font's elision below would pick
// from and the style's does not.)
bool IsPlainRow(const QStyleOptionViewItem& item) {
    const Qt::Alignment usual = Qt::AlignLeft | Qt::AlignVCenter;
    return item.direction == Qt::LeftToRight && item.displayAlignment == usual &&
           !(item.features & QStyleOptionViewItem::WrapText) &&
           !(item.state & QStyle::State_Editing) && !item.text.isEmpty() &&
           !item.text.contains(QChar::LineSeparator) && !item.text.contains(u'\n') &&
           !item.text.contains(QChar(0x9c));
}

// The styles known to draw an item's text as Qt's common style does, in the pen below. Others
// (Windows' native one keeps a selected item's text black, for one) draw their own.
bool DrawsTextAsTheCommonStyle(const QStyle* style) {
    const QString name = style->name();
    return name == QLatin1String("fusion") || name == QLatin1String("windows");
}

// The pen the style draws an item's text with.
QColor TextColour(const QStyleOptionViewItem& item) {
    QPalette::ColorGroup group =
        item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    return item.palette.color(
        group, item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
}

// Lays `text` out on one line in a room of `width`, as the style does; returns the line.
QTextLine LayOutLine(QTextLayout& layout, const QString& text, const QFont& font, int width) {
    layout.setText(text);
    layout.setFont(font);
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);  // keeps the shaped glyphs for the next draw
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return line;
}

// The focus of an item, as the style draws it after the item's text.
void DrawFocus(const QStyleOptionViewItem& item, const QStyle* style, QPainter* painter,
               const QWidget* widget) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(item);
    focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &item, widget);
    focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item | QStyle::State_HasFocus;
    const QPalette::ColorGroup group =
        item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    focus.backgroundColor = item.palette.color(
        group, item.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
}

}  // namespace

void CachedTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!IsPlainRow(item) || !DrawsTextAsTheCommonStyle(style)) {
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        return;
    }
    // The style places the icon and the text's room alike for any text, so long as the item
    // says it has one: without its text it draws the background and the icon the same. The
    // focus goes over the text, as the style draws it (a translucent fill, in some styles).
    const QString text = item.text;
    const bool focus = item.state & QStyle::State_HasFocus;
    item.text.clear();
    item.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    // The style's own margin on either side of an item's text.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget)
                           .adjusted(margin, 0, -margin, 0);
    item.text = text;
    const Line& line = laidOut(item, room.width());
    painter->save();
    painter->setClipRect(item.rect, Qt::IntersectClip);  // as the style draws the item
    painter->setPen(TextColour(item));
    line.layout.draw(painter, QPointF(room.x(), room.y() + (room.height() - line.height) / 2));
    painter->restore();
    if (focus)
        DrawFocus(item, style, painter, widget);
}

const CachedTextDelegate::Line& CachedTextDelegate::laidOut(const QStyleOptionViewItem& item,
                                                            int room) const {
    if (item.font != font_) {
        lines_.clear();
        font_ = item.font;
    }
    Line* line = lines_.object(item.text);
    if (line && line->room == room && line->elide == item.textElideMode)
        return *line;
    if (!line) {
        line = new Line;
        lines_.insert(item.text, line);
    }
    line->room = room;
    line->elide = item.textElideMode;
    const QTextLine whole = LayOutLine(line->layout, item.text, item.font, room);
    line->height = qRound(whole.height());
    if (whole.naturalTextWidth() > room) {
        const QString elided =
            QFontMetrics(item.font).elidedText(item.text, item.textElideMode, room);
        LayOutLine(line->layout, elided, item.font, room);
    }
    return *line;
}
