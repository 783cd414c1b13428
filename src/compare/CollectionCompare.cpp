#include "compare/CollectionCompare.h"

#include <QHash>
#include <QRegularExpression>

#include "catalog/CatalogDocument.h"
#include "catalog/SameRecording.h"
#include "catalog/modXMLSubs.h"
#include "support/ParallelFor.h"

namespace {

// Each listing's text and its hash, made on every core: folding venues is most of a
// comparison. The texts of a range are kept in one block, so that a million of them are not
// a million allocations to make and free.
struct HashedTexts {
    std::vector<QString> blocks;
    std::vector<QStringView> texts;  // in the blocks
    std::vector<size_t> hashes;
};

template <typename Make>
HashedTexts HashedTextsOf(const QVector<pugi::xml_node>& items, const Make& make) {
    const int count = int(items.size());
    const int ranges = RangeCount(count, 2000);
    HashedTexts result;
    result.blocks.resize(size_t(ranges));
    result.texts.resize(items.size());
    result.hashes.resize(items.size());
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        QString& block = result.blocks[size_t(range)];
        std::vector<qsizetype> ends;
        ends.reserve(size_t(end - begin));
        for (int i = begin; i < end; ++i) {
            block += make(items[i]);
            ends.push_back(block.size());
        }
        // The block is filled: its characters no longer move.
        qsizetype start = 0;
        for (int i = begin; i < end; ++i) {
            const qsizetype textEnd = ends[size_t(i - begin)];
            const QStringView text = QStringView(block).mid(start, textEnd - start);
            result.texts[size_t(i)] = text;
            result.hashes[size_t(i)] = qHash(text);
            start = textEnd;
        }
    });
    return result;
}

// The entries of one side by their text: a table of the distinct texts (open addressing over
// the hashes made beforehand, so that the one thread that fills it does little), each slot
// with the first entry of its text not yet taken, and a chain from each entry to the next of
// equal text, in their order. A table may hold only some of the side's entries.
class Chains {
  public:
    // Over all of the side's entries.
    explicit Chains(const HashedTexts& side) : Chains(side, nullptr, int(side.texts.size())) {}
    // Over `count` of them, the entries numbered in `entries`, in that order.
    Chains(const HashedTexts& side, const int* entries, int count)
        : side_(side), entries_(entries), next_(count, -1) {
        size_t capacity = 16;
        while (capacity < size_t(count) * 2)
            capacity *= 2;
        mask_ = capacity - 1;
        owners_.fill(-1, qsizetype(capacity));
        heads_.fill(-1, qsizetype(capacity));
        for (int i = count - 1; i >= 0; --i) {
            const int entry = entryAt(i);
            const qsizetype at = find(side.texts[size_t(entry)], side.hashes[size_t(entry)]);
            owners_[at] = entry;
            next_[i] = heads_[at];
            heads_[at] = i;
        }
    }
    // The first entry of this text not yet taken, or -1; taking it moves the chain on.
    int take(QStringView text, size_t hash) {
        const qsizetype at = find(text, hash);
        const int head = heads_[at];
        if (head < 0)
            return -1;
        heads_[at] = next_[head];
        return entryAt(head);
    }
    // For a table over all entries: the first entry of this text (-1 when none), and the
    // chain on from any entry.
    int first(QStringView text, size_t hash) const { return heads_[find(text, hash)]; }
    int next(int entry) const { return next_[entry]; }

  private:
    int entryAt(int i) const { return entries_ ? entries_[i] : i; }
    // The slot of this text, or the empty slot where it would go.
    qsizetype find(QStringView text, size_t hash) const {
        for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const int owner = owners_[qsizetype(at)];
            if (owner < 0 ||
                (side_.hashes[size_t(owner)] == hash && side_.texts[size_t(owner)] == text))
                return qsizetype(at);
        }
    }

    const HashedTexts& side_;
    const int* entries_;  // null: all entries, in order
    QVector<int> next_;
    QVector<int> owners_;  // an entry of the slot's text; -1: the slot is empty
    QVector<int> heads_;
    size_t mask_ = 0;
};

// For each of mine, in order, the first of the other side's entries of equal text that no
// earlier one of mine took, or -1. A table of a million entries is far larger than the
// processor's cache, and nearly every step in it would wait for memory: the entries are split
// by their hashes into parts of a few ten thousand (equal texts fall in one part), each part
// matched on its own, the parts side by side.
std::vector<int> MatchInOrder(const HashedTexts& mine, const HashedTexts& other) {
    constexpr int kEntriesPerPart = 32768;
    constexpr int kPartShift = 24;  // the table's slot comes from the hash's low bits
    int parts = 1;
    while (parts < 256 && other.texts.size() / parts > kEntriesPerPart)
        parts *= 2;
    const auto partOf = [parts](size_t hash) {
        return int((hash >> kPartShift) & size_t(parts - 1));
    };
    std::vector<std::vector<int>> mineOf(static_cast<size_t>(parts));
    std::vector<std::vector<int>> otherOf(static_cast<size_t>(parts));
    for (int i = 0; i < int(mine.hashes.size()); ++i)
        mineOf[size_t(partOf(mine.hashes[size_t(i)]))].push_back(i);
    for (int j = 0; j < int(other.hashes.size()); ++j)
        otherOf[size_t(partOf(other.hashes[size_t(j)]))].push_back(j);
    std::vector<int> match(mine.texts.size(), -1);
    ParallelFor(parts, RangeCount(parts, 1), [&](int, int begin, int end) {
        for (int part = begin; part < end; ++part) {
            const std::vector<int>& others = otherOf[size_t(part)];
            Chains chains(other, others.data(), int(others.size()));
            for (const int i : mineOf[size_t(part)])
                match[size_t(i)] = chains.take(mine.texts[size_t(i)], mine.hashes[size_t(i)]);
        }
    });
    return match;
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
    const std::vector<int> matches =
        MatchInOrder(HashedTextsOf(mine, key), HashedTextsOf(other, key));
    QVector<bool> paired(other.size(), false);

    CompareResult result;
    for (int i = 0; i < mine.size(); ++i) {
        const int match = matches[size_t(i)];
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
