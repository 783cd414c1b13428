#include "compare/CollectionCompare.h"

#include <QHash>
#include <QRegularExpression>

#include "catalog/CatalogDocument.h"
#include "catalog/SameRecording.h"
#include "catalog/modXMLSubs.h"
#include "support/ParallelFor.h"

namespace {

// Each listing's text is made on every core: folding venues is most of a comparison.
template <typename Make>
QVector<QString> TextsOf(const QVector<pugi::xml_node>& items, const Make& make) {
    QVector<QString> texts(items.size());
    QString* out = texts.data();
    const int count = int(items.size());
    ParallelFor(count, RangeCount(count, 2000), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            out[i] = make(items[i]);
    });
    return texts;
}

// A chain through one side's entries of equal key, in their order: `first` holds the
// first of each key, `next` the one after each entry (-1 at the end).
struct Chains {
    QHash<QString, int> first;
    QVector<int> next;
};

Chains ChainsOf(const QVector<QString>& keys) {
    Chains chains;
    chains.first.reserve(keys.size());
    chains.next.fill(-1, keys.size());
    for (int i = int(keys.size()) - 1; i >= 0; --i) {
        auto found = chains.first.find(keys[i]);
        if (found == chains.first.end()) {
            chains.first.insert(keys[i], i);
        } else {
            chains.next[i] = *found;
            *found = i;
        }
    }
    return chains;
}

// The date of a listing as the rule compares it: a month or day below 1 is one not given.
PartialDate ListingDate(pugi::xml_node item) {
    auto part = [&](const char* name, bool zeroBelowOne) {
        const qint64 value = ListingDatePart(QString::fromUtf8(item.attribute(name).value()));
        return int(zeroBelowOne && value < 1 ? 0 : value);
    };
    return {part("Year", false), part("Month", true), part("Day", true)};
}

QString DateKey(const PartialDate& date) {
    return QString::number(date.year) + QLatin1Char('-') + QString::number(date.month) +
           QLatin1Char('-') + QString::number(date.day);
}

// The line's text before its first " - ", tab or ";".
QStringView VenuePart(QStringView text) {
    qsizetype end = text.size();
    for (QStringView mark : {QStringView(u" - "), QStringView(u"\t"), QStringView(u";")}) {
        const qsizetype at = text.indexOf(mark);
        if (at >= 0)
            end = std::min(end, at);
    }
    return text.left(end);
}

bool BeginsWithWords(const QString& text, const QString& words) {
    return text.startsWith(words) &&
           (text.size() == words.size() || text.at(words.size()) == QLatin1Char(' '));
}

}  // namespace

TradeListText ReadTradeListText(const QString& text, DateOrder order) {
    TradeListText list;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const std::optional<DateMatch> date = ReadLeadingDate(line, order);
        if (!date || date->date.isEmpty()) {
            ++list.skipped;
            continue;
        }
        list.lines.push_back({i + 1, date->date, line.mid(date->end).trimmed()});
    }
    return list;
}

CompareResult CompareListings(const QVector<pugi::xml_node>& mine,
                              const QVector<pugi::xml_node>& other) {
    auto key = [](pugi::xml_node item) { return SameRecordingKey(item); };
    const QVector<QString> mineKeys = TextsOf(mine, key);
    const QVector<QString> otherKeys = TextsOf(other, key);
    Chains chains = ChainsOf(otherKeys);
    QVector<bool> paired(other.size(), false);

    CompareResult result;
    for (int i = 0; i < mine.size(); ++i) {
        auto found = chains.first.find(mineKeys[i]);
        if (found == chains.first.end() || *found < 0) {
            result.onlyMine.push_back(i);
            continue;
        }
        const int match = *found;
        *found = chains.next[match];
        paired[match] = true;
        result.both.push_back({i, match});
    }
    for (int j = 0; j < other.size(); ++j) {
        if (!paired[j])
            result.onlyOther.push_back(j);
    }
    return result;
}

bool ListingMatchesLine(const PartialDate& date, QStringView venue, const TradeListLine& line) {
    if (date != line.date)
        return false;
    const QString folded = FoldVenue(venue);
    if (folded == FoldVenue(VenuePart(line.text)))
        return true;
    return !folded.isEmpty() && BeginsWithWords(FoldVenue(line.text), folded);
}

CompareResult CompareWithTradeList(const QVector<pugi::xml_node>& mine,
                                   const QVector<TradeListLine>& lines) {
    const QVector<QString> dateKeys =
        TextsOf(mine, [](pugi::xml_node item) { return DateKey(ListingDate(item)); });
    const Chains chains = ChainsOf(dateKeys);
    QVector<int> pairedWith(mine.size(), -1);

    CompareResult result;
    for (int j = 0; j < lines.size(); ++j) {
        const TradeListLine& line = lines[j];
        int match = -1;
        for (int i = chains.first.value(DateKey(line.date), -1); i >= 0; i = chains.next[i]) {
            if (pairedWith[i] < 0 &&
                ListingMatchesLine(ListingDate(mine[i]), AttributeText(mine[i], "Venue"), line)) {
                match = i;
                break;
            }
        }
        if (match < 0)
            result.onlyOther.push_back(j);
        else
            pairedWith[match] = j;
    }
    for (int i = 0; i < mine.size(); ++i) {
        if (pairedWith[i] < 0)
            result.onlyMine.push_back(i);
        else
            result.both.push_back({i, pairedWith[i]});
    }
    return result;
}

QString CompareRuleText() {
    return QStringLiteral(
        "Listings are the same recording when their type (concert, album, ...), their date and "
        "their venue agree; letter case, accents and punctuation are ignored, and a missing "
        "part of a date matches only a missing part. A line of a text list matches any type.");
}
