#pragma once

#include <QString>
#include <QVector>
#include <pugixml.hpp>

#include "catalog/DateReader.h"

// Comparing this collection with another collector's: which recordings each side holds that
// the other lacks, and which both hold. Two listings are paired by the one rule of the same
// recording (type group, date, folded venue); where one side holds a recording more often
// than the other, the copies are paired in document order and the rest stay unmatched.

// One line of a plain-text trade list: a date at its start, then the rest of the line.
struct TradeListLine {
    int lineNumber = 0;  // from 1
    PartialDate date;
    QString text;  // the line after the date, blanks around it dropped
};

struct TradeListText {
    QVector<TradeListLine> lines;
    int skipped = 0;  // lines with text that do not start with a date
};

// The lines of a trade list given as text (any line end); empty lines are neither lines nor
// skipped.
TradeListText ReadTradeListText(const QString& text, DateOrder order = DateOrder::MonthFirst);

// Which of the two sides' entries pair up. Indexes are into the lists compared; `onlyMine`
// and `both` follow this side's order, `onlyOther` the other side's.
struct CompareResult {
    QVector<int> onlyMine;
    QVector<int> onlyOther;
    QVector<QPair<int, int>> both;  // (mine, other)
};

// Two lists of listings.
CompareResult CompareListings(const QVector<pugi::xml_node>& mine,
                              const QVector<pugi::xml_node>& other);

// Listings and the lines of a trade list. A line names no type, so any type matches it; its
// venue has no marked end, so a listing of the line's date matches when its folded venue
// equals the folded text before the first " - ", tab or ";", or begins the folded rest of
// the line as whole words.
CompareResult CompareWithTradeList(const QVector<pugi::xml_node>& mine,
                                   const QVector<TradeListLine>& lines);

// Whether a listing of that date and venue matches the line (the rule above).
bool ListingMatchesLine(const PartialDate& date, QStringView venue, const TradeListLine& line);

// The one-line explanation the compare window shows.
QString CompareRuleText();
