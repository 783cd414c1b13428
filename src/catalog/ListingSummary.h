#pragma once

#include <QString>
#include <QStringView>
#include <QVector>
#include <deque>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

// What the tree needs of one listing: where it goes, whether the filter lets it in, and the
// texts of its node. The views point into the texts of the ListingSummaries that made it.
struct ListingSummary {
    pugi::xml_node item;
    QStringView key;     // "s" followed by the ID; empty when the listing has no ID
    size_t keyHash = 0;  // ListingKeyHash(key), made while the key is at hand
    QStringView name;    // the display name
    // As written; empty for a listing without one. The listings of one run of summaries
    // that have the same type share its view, and so do those of the same format.
    QStringView type;
    QStringView format;
    QStringView wrongDate;
    qint64 year = 0;          // the year as a number (0 when not given)
    bool wrongDated = false;  // the date is known to be wrong
    // The built-in type it has (Album, Concert, Bootleg, Interview, Outtakes, Video: 0 to 5; a
    // listing without a type is a concert), or -1 for a type the catalog defines.
    int builtInType = -1;
};

// The hash the tree's index of nodes files a key by.
size_t ListingKeyHash(QStringView key);

// The built-in recording types in the order of ListingSummary::builtInType.
inline constexpr const char16_t* kBuiltInTypes[] = {u"Album",     u"Concert",  u"Bootleg",
                                                    u"Interview", u"Outtakes", u"Video"};
// The index of a built-in type name (an empty type is a concert), -1 for any other.
int BuiltInTypeIndex(QStringView type);

// The summaries of many listings, made on every core: reading a listing's values and making
// its display name is most of the work of building the tree, and needs nothing but the
// document, which is only read meanwhile. The texts are kept in a few large blocks that
// never move, so nodes may keep views of them for as long as they hold `texts()`.
class ListingSummaries {
  public:
    // A deque: a block added while others are being written moves none of them.
    using TextBlocks = std::deque<std::u16string>;

    explicit ListingSummaries(const QVector<pugi::xml_node>& items);
    // Summaries made run by run elsewhere (by Summarize), the runs in document order; their
    // texts are in `texts`.
    ListingSummaries(std::vector<std::vector<ListingSummary>> ranges,
                     std::shared_ptr<TextBlocks> texts);

    // Summarizes `count` listings into `summaries`, their texts into `block`, which must not
    // move afterwards.
    static void Summarize(const pugi::xml_node* items, size_t count,
                          std::vector<ListingSummary>& summaries, std::u16string& block);

    int size() const { return size_; }
    const ListingSummary& operator[](int i) const {
        const size_t range = rangeOf(i);
        return ranges_[range][size_t(i - startOf(range))];
    }
    // Calls `visit(i, summary)` for the summaries i of [begin, end), in document order.
    template <typename Visit>
    void forEachIn(int begin, int end, const Visit& visit) const {
        for (size_t range = begin < end ? rangeOf(begin) : 0; begin < end; ++range) {
            const std::vector<ListingSummary>& summaries = ranges_[range];
            for (size_t k = size_t(begin - startOf(range)); k < summaries.size() && begin < end;
                 ++k, ++begin)
                visit(begin, summaries[k]);
        }
    }
    std::shared_ptr<const TextBlocks> texts() const { return texts_; }

  private:
    // The range that holds summary i, and the index of a range's first summary.
    size_t rangeOf(int i) const;
    int startOf(size_t range) const {
        return rangeSize_ > 0 ? int(range) * rangeSize_ : starts_[range];
    }

    int size_ = 0;
    // When positive, every range but the last holds this many; otherwise starts_ tells.
    int rangeSize_ = 1;
    // Each range's summaries are made, memory and all, by the thread that reads the range.
    std::vector<std::vector<ListingSummary>> ranges_;
    std::vector<int> starts_;  // the index of each range's first summary, then the size
    std::shared_ptr<TextBlocks> texts_;
};
