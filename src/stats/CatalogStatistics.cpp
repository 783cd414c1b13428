/*
 * Counts a catalog's listings and shapes the sums into sorted, ranked tables. CountStatistics
 * splits the listings into ranges, and each range fills its own RangeCounts through count, so the
 * threads share nothing they write to. The ranges are then merged in listing order on the calling
 * thread, where format flags are looked up and the decades placed. Until Ranked or ToText makes
 * strings, names are views into the XML document, which therefore has to stay alive and unchanged
 * throughout. YearsWithGaps and MonthsWithGaps work later on the finished ascending lists and fill
 * in the empty years and months.
 */
#include "stats/CatalogStatistics.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalog/DateReader.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/ParallelFor.h"

namespace {

// Values are counted as the document holds them (UTF-8 in pugixml's own memory, which does
// not move while the listings are counted), so a listing costs no text of its own.
using Text = std::string_view;

// Counts by text, remembering the order in which the texts first came.
struct Tally {
    // The keys here and the entries of `order` are the same views; neither owns its characters.
    std::unordered_map<Text, int> counts;
    std::vector<Text> order;

    void add(Text text, int count = 1) {
        // The entry is made with 0 only when the text is new, so `inserted` marks a first
        // appearance and the text enters `order` once. Adding "FLAC" twice leaves one entry in
        // `order` and a count of 2.
        auto [it, inserted] = counts.try_emplace(text, 0);
        if (inserted)
            order.push_back(text);
        it->second += count;
    }
    void merge(const Tally& other) {
        // Walks `order`, not the hash map, whose sequence is arbitrary. A tally with order A, B
        // merged with one of B, C ends as A, B, C, the order a single pass over both ranges would
        // give.
        for (Text text : other.order)
            add(text, other.counts.at(text));
    }
};

// A listing's values that the statistics read; null for an attribute the listing lacks.
struct Values {
    const char *type = nullptr, *year = nullptr, *format = nullptr, *wrongDate = nullptr,
               *dateAdded = nullptr, *venue = nullptr, *seeder = nullptr, *source = nullptr;
};

// Gives the address of the field that an attribute of this name fills, or null for a name the
// statistics do not read. The first letter picks the one or two names worth comparing, which keeps
// the test cheap for the many attributes that are passed over; an empty name falls to the default.
const char** SlotFor(Values& v, const char* name) {
    auto is = [name](const char* wanted) { return std::strcmp(name, wanted) == 0; };
    switch (name[0]) {
        case 'T':
            return is("Type") ? &v.type : nullptr;
        case 'Y':
            return is("Year") ? &v.year : nullptr;
        case 'F':
            return is("Format") ? &v.format : nullptr;
        case 'W':
            return is("WrongDate") ? &v.wrongDate : nullptr;
        case 'D':
            return is("DateAdded") ? &v.dateAdded : nullptr;
        case 'V':
            return is("Venue") ? &v.venue : nullptr;
        case 'S':
            return is("Seeder") ? &v.seeder : is("Source") ? &v.source : nullptr;
        default:
            return nullptr;
    }
}

// One pass over the attributes; the first of a name counts, as for every other reader.
Values ReadValues(pugi::xml_node item) {
    Values v;
    for (pugi::xml_attribute a = item.first_attribute(); a; a = a.next_attribute()) {
        const char** slot = SlotFor(v, a.name());
        // A slot is taken as soon as it is not null. pugixml gives an empty text, not null, for an
        // attribute without a value, so an empty first attribute also keeps out a later one of the
        // same name.
        if (slot && !*slot)
            *slot = a.value();
    }
    return v;
}

// A value in the program's text type for the readers of numbers: ASCII values (nearly all)
// are widened on the stack, others decoded.
class WideText {
  public:
    // A null text is treated as an empty one. Texts of up to 48 ASCII bytes stay in the buffer; a
    // longer text, or the first byte of 0x80 or more, sends the whole value to fromUtf8, and what
    // the loop has already written to the buffer is not used.
    explicit WideText(const char* utf8) {
        const size_t size = utf8 ? std::strlen(utf8) : 0;
        bool ascii = size <= sizeof(buffer_) / sizeof(buffer_[0]);
        for (size_t i = 0; ascii && i < size; ++i) {
            const auto byte = static_cast<unsigned char>(utf8[i]);
            ascii = byte < 0x80;
            buffer_[i] = char16_t(byte);
        }
        if (ascii) {
            view_ = QStringView(buffer_, qsizetype(size));
        } else {
            decoded_ = QString::fromUtf8(utf8, qsizetype(size));
            view_ = decoded_;
        }
    }
    // The view points into this object, so it may be used no longer than the object lives. A
    // temporary WideText passed straight to a call lasts until that call has returned.
    QStringView view() const { return view_; }

  private:
    char16_t buffer_[48];
    QString decoded_;
    QStringView view_;
};

qint64 YearOf(const char* year) {
    const WideText text(year);
    // Only the year is set, the other fields keep their defaults. The caller takes a result of 0
    // as "no year"; negative years are real ones.
    ListingFields fields;
    fields.year = text.view();
    return ListingYearOf(fields);  // the year of the listing's group in the tree
}

bool IsWrongDated(const char* wrongDate) {
    // A missing attribute is answered here, before any text is converted.
    return wrongDate && IsWrongDateText(WideText(wrongDate).view());
}

// The month of a date added: the program writes "YYYY-MM-DD", a converted catalog keeps
// the date text of its earlier layout. 0 when the text names no month of a year.
int MonthKey(const char* dateAdded) {
    const std::optional<PartialDate> date = ReadDate(WideText(dateAdded).view());
    if (!date || date->year < 1 || date->month < 1)
        return 0;
    // Counts months from year 0 in one number, so that keys sort by date and neighbouring months
    // differ by 1: 2003-04 gives 2003 * 12 + 3 = 24039. The smallest key is 12, for January of
    // year 1, which leaves 0 free to mean "no month".
    return date->year * 12 + (date->month - 1);
}

// A floor division, so that the years -9 to -1 make the decade -10.
qint64 DecadeOf(qint64 year) {
    // Integer division cuts toward zero: 1994 gives 1990, but -5 gives 0. A negative year that is
    // not itself a multiple of ten is therefore moved down by ten, -5 to -10, while -10 stays as
    // it is.
    const qint64 decade = year / 10 * 10;
    return year < 0 && decade != year ? decade - 10 : decade;
}

bool IsConcert(Text type) {
    // The comparison minds letter case. A missing type arrives here as an empty text, and counts
    // as a concert just as it does in the table of types.
    return type.empty() || type == "Concert";
}

// What one range of the listings adds up to.
struct RangeCounts {
    // The maps are ordered by key, which is what makes the years, decades and months come out
    // ascending without a sort.
    std::map<qint64, int> years;
    int undated = 0;
    Tally types, formats, venues, seeders, sources;
    int wrongDatedListings = 0, noFormatListings = 0;
    // The formats of the dated concerts not marked wrong-dated ("" for none), by decade.
    std::map<qint64, Tally> concertFormats;
    int wrongDatedConcerts = 0;
    std::map<qint64, int> wrongDatedByDecade;
    std::map<int, int> months;
    int withoutDateAdded = 0, unreadableDateAdded = 0;

    void count(pugi::xml_node item);
    void merge(const RangeCounts& other);
};

void RangeCounts::count(pugi::xml_node item) {
    const Values v = ReadValues(item);
    const Text type = v.type ? v.type : "";
    types.add(type.empty() ? Text("Concert") : type);

    const bool wrongDated = IsWrongDated(v.wrongDate);
    const Text format = v.format ? v.format : "";
    // The order of the tests matters: a wrong-dated listing is counted as such even when it names
    // a format. Each listing lands in exactly one of the three, so the format classes add up to
    // the number of listings.
    if (wrongDated)
        ++wrongDatedListings;
    else if (format.empty())
        ++noFormatListings;
    else
        formats.add(format);

    // Years and decades are for concerts alone. A concert without a year is left out of the
    // decades too, wrong-dated or not, so the decades cover the same concerts as `years`.
    if (IsConcert(type)) {
        const qint64 year = YearOf(v.year);
        if (year == 0) {
            ++undated;
        } else {
            ++years[year];
            if (wrongDated)
                ++wrongDatedByDecade[DecadeOf(year)];
            else
                concertFormats[DecadeOf(year)].add(format);
        }
    }

    // Listings of all types are counted by month, and each adds to exactly one of the three
    // counters. The month key doubles as the condition, since 0 means that the text could not be
    // read as a month.
    if (!v.dateAdded || !*v.dateAdded) {
        ++withoutDateAdded;
    } else if (const int month = MonthKey(v.dateAdded)) {
        ++months[month];
    } else {
        ++unreadableDateAdded;
    }

    if (v.venue && *v.venue)
        venues.add(v.venue);
    if (v.seeder && *v.seeder)
        seeders.add(v.seeder);
    if (v.source && *v.source)
        sources.add(v.source);
}

// Adds the other range's counts to this one. A counter added to the struct has to be added here as
// well, or only the first range's share of it reaches the totals. Keys that are new to a map start
// at 0.
void RangeCounts::merge(const RangeCounts& other) {
    for (const auto& [year, count] : other.years)
        years[year] += count;
    undated += other.undated;
    types.merge(other.types);
    formats.merge(other.formats);
    venues.merge(other.venues);
    seeders.merge(other.seeders);
    sources.merge(other.sources);
    wrongDatedListings += other.wrongDatedListings;
    noFormatListings += other.noFormatListings;
    for (const auto& [decade, tally] : other.concertFormats)
        concertFormats[decade].merge(tally);
    for (const auto& [decade, count] : other.wrongDatedByDecade)
        wrongDatedByDecade[decade] += count;
    for (const auto& [month, count] : other.months)
        months[month] += count;
    withoutDateAdded += other.withoutDateAdded;
    unreadableDateAdded += other.unreadableDateAdded;
}

QString ToText(Text text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool MoreFrequent(const NamedCount& a, const NamedCount& b) {
    if (a.count != b.count)
        return a.count > b.count;
    // Equal counts go by name without regard to case, then by exact name. Different names
    // therefore never tie, and the result does not depend on std::sort, which may swap equal
    // elements.
    const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.name < b.name;
}

QVector<NamedCount> Ranked(const Tally& tally, int limit) {
    QVector<NamedCount> ranked;
    ranked.reserve(qsizetype(tally.order.size()));
    for (Text text : tally.order)
        ranked.append({ToText(text), tally.counts.at(text)});
    std::sort(ranked.begin(), ranked.end(), MoreFrequent);
    // A limit of 0 keeps the whole list. The cut falls strictly after `limit` entries, even
    // between names with equal counts.
    if (limit > 0 && ranked.size() > limit)
        ranked.resize(limit);
    return ranked;
}

FormatClass ClassOfFlag(int flag) {
    switch (flag) {
        case LosslessFlag::Lossless:
            return FormatClass::Lossless;
        case LosslessFlag::Lossy:
            return FormatClass::Lossy;
        // Any flag other than the two above, NotClassified among them, ends up here.
        default:
            return FormatClass::Unclassified;
    }
}

}  // namespace

QString FormatClassName(FormatClass formatClass) {
    switch (formatClass) {
        case FormatClass::Lossless:
            return QStringLiteral("Lossless");
        case FormatClass::Lossy:
            return QStringLiteral("Lossy");
        case FormatClass::Unclassified:
            return QStringLiteral("Unclassified");
        case FormatClass::NoFormat:
            return QStringLiteral("No format");
        case FormatClass::WrongDate:
            return QStringLiteral("Wrong date");
    }
    // Reached only with a number outside the enum, which gives an empty name.
    return {};
}

CatalogStatistics CountStatistics(const QVector<pugi::xml_node>& listings,
                                  const LosslessFlagLookup& losslessFlag) {
    // The document is only read meanwhile, so the listings are counted in ranges side by
    // side and the ranges added up in their order.
    const int count = int(listings.size());
    // At least one range is needed even for an empty list, because the totals are gathered in the
    // first one.
    std::vector<RangeCounts> ranges(size_t(RangeCount(count, 4000)));
    // Each call writes to the element of its own range only, and the vector is not resized
    // meanwhile, so no lock is needed.
    ParallelFor(count, int(ranges.size()), [&](int range, int begin, int end) {
        for (int i = begin; i < end; ++i)
            ranges[size_t(range)].count(listings[i]);
    });
    // The first range serves as the total. The others have to be merged in ascending order, for
    // this keeps the formats in the order in which they first appear in the listings.
    RangeCounts& all = ranges.front();
    for (size_t r = 1; r < ranges.size(); ++r)
        all.merge(ranges[r]);

    CatalogStatistics stats;
    stats.listings = count;
    for (const auto& [year, n] : all.years)
        stats.concertsPerYear.append({year, n});
    stats.undatedConcerts = all.undated;
    stats.types = Ranked(all.types, 0);

    // Each format's flag once, in the order the formats first came.
    QHash<QString, int> flags;
    for (Text format : all.formats.order) {
        const QString name = ToText(format);
        const int flag = losslessFlag(name);
        flags.insert(name, flag);
        // Added, not assigned, because several formats can share a class: two lossless formats
        // with 4 and 3 listings give 7.
        stats.formatClasses[size_t(ClassOfFlag(flag))] += all.formats.counts.at(format);
    }
    // Plain assignment is enough for these two, as ClassOfFlag never returns them.
    stats.formatClasses[size_t(FormatClass::NoFormat)] = all.noFormatListings;
    stats.formatClasses[size_t(FormatClass::WrongDate)] = all.wrongDatedListings;
    stats.formats = Ranked(all.formats, 0);

    // The concerts of each decade placed as the "Need Lossless" list places a listing by its
    // tree image.
    const LosslessFlagLookup knownFlag = [&flags](const QString& name) {
        // Answers from the flags gathered above, so placing the concerts asks for no flag a second
        // time. A name that is not among them counts as not classified.
        return flags.value(name, LosslessFlag::NotClassified);
    };
    auto place = [&](Text format) {
        const QString image =
            format.empty() ? QStringLiteral("Unchecked") : FormatRegistry::ImageKey(ToText(format));
        return PlaceInList(ListType::NeedLossless, image, knownFlag);
    };
    const ListPlacement wrongDatedPlace =
        PlaceInList(ListType::NeedLossless, QStringLiteral("WrongDate"), knownFlag);
    std::map<qint64, DecadeShare> decades;
    for (const auto& [decade, tally] : all.concertFormats) {
        // Creates the decade or finds it. Both loops add to the same entry, so a decade that has
        // nothing but wrong-dated concerts still gets its row.
        DecadeShare& share = decades[decade];
        share.decade = decade;
        for (Text format : tally.order) {
            const ListPlacement placement = place(format);
            const int n = tally.counts.at(format);
            // A format with 4 concerts that is counted but not listed, and one with 3 that is
            // both, make 7 considered and 3 in need, or 42.9%.
            share.considered += placement.counted ? n : 0;
            share.needLossless += placement.listed ? n : 0;
        }
    }
    for (const auto& [decade, n] : all.wrongDatedByDecade) {
        DecadeShare& share = decades[decade];
        share.decade = decade;
        share.considered += wrongDatedPlace.counted ? n : 0;
        share.needLossless += wrongDatedPlace.listed ? n : 0;
    }
    for (const auto& [decade, share] : decades)
        stats.decades.append(share);

    // Undoes MonthKey: 24039 gives year 2003 and month 3 + 1 = 4.
    for (const auto& [key, n] : all.months)
        stats.addedPerMonth.append({key / 12, key % 12 + 1, n});
    stats.withoutDateAdded = all.withoutDateAdded;
    stats.unreadableDateAdded = all.unreadableDateAdded;

    stats.venues = Ranked(all.venues, kTopCount);
    stats.seeders = Ranked(all.seeders, kTopCount);
    stats.sources = Ranked(all.sources, kTopCount);
    return stats;
}

QVector<YearCount> YearsWithGaps(const QVector<YearCount>& years, int maxYears) {
    // The difference is taken in double because two far-apart 64-bit years could overflow an
    // integer subtraction. With the limit at 200, 1990 to 2189 is filled up, while 1990 to 2190 is
    // returned as it came.
    if (years.isEmpty() || double(years.last().year) - double(years.first().year) >= maxYears)
        return years;
    QVector<YearCount> all;
    // Relies on ascending years without duplicates: `i` moves on only when its year is reached,
    // and the last year uses up the last entry. The years 1990 and 1993 give four entries, with 0
    // for 1991 and 1992.
    for (qint64 year = years.first().year, i = 0; year <= years.last().year; ++year) {
        if (years[i].year == year)
            all.append(years[i++]);
        else
            all.append({year, 0});
    }
    return all;
}

QVector<MonthCount> MonthsWithGaps(const QVector<MonthCount>& months, int maxMonths) {
    auto key = [](const MonthCount& m) { return m.year * 12 + m.month - 1; };
    if (months.isEmpty() || key(months.last()) - key(months.first()) >= maxMonths)
        return months;
    QVector<MonthCount> all;
    qsizetype i = 0;
    // Walks the same month numbers as MonthKey, so a year's end needs no special case: from
    // 2003-11 to 2004-02 the keys run from 24046 to 24049, and 24047 becomes 2003-12 with a count
    // of 0. The months have to be ascending and distinct.
    for (int k = key(months.first()); k <= key(months.last()); ++k) {
        if (key(months[i]) == k)
            all.append(months[i++]);
        else
            all.append({k / 12, k % 12 + 1, 0});
    }
    return all;
}
