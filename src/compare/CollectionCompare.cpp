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

// Texts with their hashes, made on every core.
struct HashedTexts {
    QVector<QString> texts;
    QVector<size_t> hashes;
};

template <typename Make>
HashedTexts HashedTextsOf(const QVector<pugi::xml_node>& items, const Make& make) {
    HashedTexts result;
    result.texts = TextsOf(items, make);
    result.hashes.resize(result.texts.size());
    const QString* texts = result.texts.constData();
    size_t* hashes = result.hashes.data();
    const int count = int(items.size());
    ParallelFor(count, RangeCount(count, 4000), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            hashes[i] = qHash(texts[i]);
    });
    return result;
}

// The entries of one side by their text: a table of the distinct texts (open addressing over
// the hashes made beforehand, so that the one thread that fills it does little), each slot
// with the first entry of its text not yet taken, and a chain from each entry to the next of
// equal text, in their order.
class Chains {
  public:
    explicit Chains(const HashedTexts& side) : side_(side), next_(side.texts.size(), -1) {
        size_t capacity = 16;
        while (capacity < size_t(side.texts.size()) * 2)
            capacity *= 2;
        mask_ = capacity - 1;
        owners_.fill(-1, qsizetype(capacity));
        heads_.fill(-1, qsizetype(capacity));
        for (int i = int(side.texts.size()) - 1; i >= 0; --i) {
            const qsizetype at = find(side.texts[i], side.hashes[i]);
            owners_[at] = i;
            next_[i] = heads_[at];
            heads_[at] = i;
        }
    }
    // The first entry of this text not yet taken, or -1; taking it moves the chain on.
    int take(const QString& text, size_t hash) {
        const qsizetype at = find(text, hash);
        const int head = heads_[at];
        if (head >= 0)
            heads_[at] = next_[head];
        return head;
    }
    // The first entry of this text (-1 when none), and the chain on from any entry.
    int first(const QString& text, size_t hash) const { return heads_[find(text, hash)]; }
    int next(int entry) const { return next_[entry]; }

  private:
    // The slot of this text, or the empty slot where it would go.
    qsizetype find(const QString& text, size_t hash) const {
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const int owner = owners_[qsizetype(at)];
            if (owner < 0 || (side_.hashes[owner] == hash && side_.texts[owner] == text))
                return qsizetype(at);
        }
    }

    const HashedTexts& side_;
    QVector<int> next_;
    QVector<int> owners_;  // an entry of the slot's text; -1: the slot is empty
    QVector<int> heads_;
    size_t mask_ = 0;
};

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
    const HashedTexts mineKeys = HashedTextsOf(mine, key);
    const HashedTexts otherKeys = HashedTextsOf(other, key);
    Chains chains(otherKeys);
    QVector<bool> paired(other.size(), false);

    CompareResult result;
    for (int i = 0; i < mine.size(); ++i) {
        const int match = chains.take(mineKeys.texts[i], mineKeys.hashes[i]);
        if (match < 0) {
            result.onlyMine.push_back(i);
            continue;
        }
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
    const HashedTexts dateKeys =
        HashedTextsOf(mine, [](pugi::xml_node item) { return DateKey(ListingDate(item)); });
    const Chains chains(dateKeys);
    QVector<int> pairedWith(mine.size(), -1);

    CompareResult result;
    for (int j = 0; j < lines.size(); ++j) {
        const TradeListLine& line = lines[j];
        int match = -1;
        const QString date = DateKey(line.date);
        for (int i = chains.first(date, qHash(date)); i >= 0; i = chains.next(i)) {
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
