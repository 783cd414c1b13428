#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <pugixml.hpp>

#include "formats/FormatRegistry.h"

class QIODevice;

// The list of recordings a collector offers for trade, as plain text or as an HTML page:
// the listings one view filter lets in, grouped by type and, for dated types, by year,
// one line each (date, venue, show, length, source, grade, format).

struct TradeListOptions {
    ViewFilter filter = ViewFilter::LosslessOnly;
    bool allTypes = true;
    QStringList types;  // otherwise the type names listed ("Concert" for listings without one)
    QString heading;    // the collector's name and trading rules, printed above the list
};

struct TradeListGroup {
    QString title;  // "Concerts 1977", "Albums", a catalog type's name (with the year when dated)
    QVector<pugi::xml_node> listings;
};

// The groups in the order of the Types to Show menu (built-in types first, then the
// catalog's types by name), each year's listings by date. `losslessFlag` answers a format's
// flag and is not asked for listings without a format.
QVector<TradeListGroup> TradeListGroups(const QVector<pugi::xml_node>& listings,
                                        const TradeListOptions& options,
                                        const std::function<int(const QString&)>& losslessFlag);

// One listing's line: its non-empty values joined by " - ".
QString TradeListLineText(pugi::xml_node item);

QStringList TradeListTextLines(const QString& heading, const QVector<TradeListGroup>& groups);
QStringList TradeListHtmlLines(const QString& title, const QString& heading,
                               const QVector<TradeListGroup>& groups);

// Writes the list into `file`, as HTML when `path` (the file's name) ends in ".htm" or
// ".html", otherwise as text. False when the write failed.
bool WriteTradeList(QIODevice& file, const QString& path, const QString& title,
                    const QString& heading, const QVector<TradeListGroup>& groups);
// Writes the list to `path` in the same way; the file is replaced only once it is completely
// written.
bool SaveTradeList(const QString& path, const QString& title, const QString& heading,
                   const QVector<TradeListGroup>& groups, QString* error = nullptr);
