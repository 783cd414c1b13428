#include "compare/TradeList.h"

#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <algorithm>

#include "catalog/modXMLSubs.h"
#include "export/WebPage.h"
#include "support/FileReplace.h"
#include "support/ParallelFor.h"
#include "support/TextOrder.h"
#include "support/modGlobal.h"

namespace {

// The built-in types in the order of the Types to Show menu, with their groups' names.
struct BuiltInType {
    const char* type;
    const char* group;
};
constexpr BuiltInType kBuiltInTypes[] = {
    {"Album", "Albums"},         {"Concert", "Concerts"},  {"Bootleg", "Bootlegs"},
    {"Interview", "Interviews"}, {"Outtakes", "Outtakes"}, {"Video", "Videos"},
};

int BuiltInIndex(const QString& type) {
    for (int i = 0; i < int(std::size(kBuiltInTypes)); ++i)
        if (type == QLatin1String(kBuiltInTypes[i].type))
            return i;
    return -1;
}

QString GroupName(const QString& type) {
    const int index = BuiltInIndex(type);
    return index >= 0 ? QString::fromLatin1(kBuiltInTypes[index].group) : type;
}

// Where a listing's group stands: built-in types in menu order, then catalog types by name,
// then by year within a dated type.
struct GroupKey {
    int builtIn;  // the built-in type's index, or the number of built-in types
    QString type;
    qint64 year;
    bool operator<(const GroupKey& other) const {
        if (builtIn != other.builtIn)
            return builtIn < other.builtIn;
        if (type != other.type)
            return type.compare(other.type, Qt::CaseInsensitive) < 0;
        return year < other.year;
    }
};

qint64 DatePart(pugi::xml_node item, const char* name) {
    return ListingDatePart(QString::fromUtf8(item.attribute(name).value()));
}

// Sorts a group's listings by month, day and venue (without regard to letter case), equal
// ones keeping their order. Each listing's date and folded venue are read once: a group
// may hold a hundred thousand listings.
void SortByDateAndVenue(QVector<pugi::xml_node>& listings) {
    struct Keyed {
        qint64 month;
        qint64 day;
        size_t venueStart;
        size_t venueSize;
        pugi::xml_node item;
    };
    std::vector<char16_t> venues;
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(listings.size()));
    for (pugi::xml_node item : listings) {
        const size_t start = venues.size();
        AppendFoldedText(QString::fromUtf8(item.attribute("Venue").value()), venues);
        keyed.push_back(
            {DatePart(item, "Month"), DatePart(item, "Day"), start, venues.size() - start, item});
    }
    const char16_t* text = venues.data();
    std::stable_sort(keyed.begin(), keyed.end(), [text](const Keyed& a, const Keyed& b) {
        if (a.month != b.month)
            return a.month < b.month;
        if (a.day != b.day)
            return a.day < b.day;
        return std::u16string_view(text + a.venueStart, a.venueSize) <
               std::u16string_view(text + b.venueStart, b.venueSize);
    });
    for (qsizetype i = 0; i < listings.size(); ++i)
        listings[i] = keyed[size_t(i)].item;
}

}  // namespace

QVector<TradeListGroup> TradeListGroups(const QVector<pugi::xml_node>& listings,
                                        const TradeListOptions& options,
                                        const std::function<int(const QString&)>& losslessFlag) {
    struct Group {
        GroupKey key;
        QVector<pugi::xml_node> listings;
    };
    // The few type names the listings use, each read once. Names that differ only in letter
    // case share a group (the first one met names it), as a built-in type's does not with
    // its name in another case.
    struct TypeName {
        QByteArray text;  // as in the file
        QString type;
        bool listed;
        int slot;  // which group's type
    };
    std::vector<TypeName> typeNames;
    QHash<QPair<int, QString>, int> typeSlots;  // (built-in index, folded name)
    const auto typeNameOf = [&](pugi::xml_node item) -> const TypeName& {
        const char* text = item.attribute("Type").value();
        for (const TypeName& known : typeNames)
            if (known.text == text)
                return known;
        const QString type = *text ? QString::fromUtf8(text) : QStringLiteral("Concert");
        const int builtIn = BuiltInIndex(type);
        const QPair<int, QString> slot{builtIn, type.toCaseFolded()};
        auto found = typeSlots.constFind(slot);
        if (found == typeSlots.constEnd())
            found = typeSlots.insert(slot, int(typeSlots.size()));
        typeNames.push_back(
            {QByteArray(text), type, options.allTypes || options.types.contains(type), *found});
        return typeNames.back();
    };
    std::vector<Group> groups;
    QHash<QPair<int, qint64>, size_t> groupOf;  // (type's slot, year)
    for (pugi::xml_node item : listings) {
        const TypeName& name = typeNameOf(item);
        if (!name.listed)
            continue;
        if (!ListingPassesFilter(losslessFlag, options.filter, false,
                                 QString::fromUtf8(item.attribute("Format").value()),
                                 QString::fromUtf8(item.attribute("WrongDate").value())))
            continue;
        const qint64 year = IsConcertType(name.type) ? ListingYear(item) : 0;
        auto known = groupOf.constFind({name.slot, year});
        if (known == groupOf.constEnd()) {
            const int builtIn = BuiltInIndex(name.type);
            known = groupOf.insert({name.slot, year}, groups.size());
            groups.push_back(
                {{builtIn >= 0 ? builtIn : int(std::size(kBuiltInTypes)), name.type, year}, {}});
        }
        groups[*known].listings.push_back(item);
    }
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.key < b.key; });
    // The groups are only read meanwhile: each is sorted on a core of its own.
    const int count = int(groups.size());
    ParallelFor(count, RangeCount(count, 1), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            SortByDateAndVenue(groups[size_t(i)].listings);
    });
    QVector<TradeListGroup> result;
    for (const Group& group : groups) {
        QString title = GroupName(group.key.type);
        if (IsConcertType(group.key.type))
            title += QLatin1Char(' ') + (group.key.year > 0 ? QString::number(group.key.year)
                                                            : QStringLiteral("(no year)"));
        result.push_back({title, group.listings});
    }
    return result;
}

QString TradeListLineText(pugi::xml_node item) {
    QStringList parts{DateText(item)};
    for (const char* name : {"Venue", "Show", "Length", "Source", "Grade", "Format"})
        parts << QString::fromUtf8(item.attribute(name).value()).simplified();
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" - "));
}

namespace {

// The lines of a group's listings, as list items of the page or as indented text lines;
// made on every core (the listings are only read meanwhile).
QStringList ListingLines(const QVector<pugi::xml_node>& listings, bool html) {
    const int count = int(listings.size());
    std::vector<QString> lines(static_cast<size_t>(count));
    ParallelFor(count, RangeCount(count, 2048), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const QString text = TradeListLineText(listings[i]);
            lines[size_t(i)] = html ? QStringLiteral("<li>%1</li>").arg(HtmlText(text))
                                    : QStringLiteral("  ") + text;
        }
    });
    return QStringList(std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.end()));
}

}  // namespace

QStringList TradeListTextLines(const QString& heading, const QVector<TradeListGroup>& groups) {
    QStringList lines;
    if (!heading.trimmed().isEmpty())
        lines << heading.split(QLatin1Char('\n')) << QString();
    for (const TradeListGroup& group : groups) {
        lines << group.title << ListingLines(group.listings, false) << QString();
    }
    return lines;
}

QStringList TradeListHtmlLines(const QString& title, const QString& heading,
                               const QVector<TradeListGroup>& groups) {
    QStringList lines{QStringLiteral("<!DOCTYPE html>"),
                      QStringLiteral("<html>"),
                      QStringLiteral("<head>"),
                      QStringLiteral("<meta charset=\"utf-8\">"),
                      QStringLiteral("<title>%1</title>").arg(HtmlText(title)),
                      QStringLiteral("</head>"),
                      QStringLiteral("<body>"),
                      QStringLiteral("<h1>%1</h1>").arg(HtmlText(title))};
    for (const QString& line : heading.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines << QStringLiteral("<p>%1</p>").arg(HtmlText(line.trimmed()));
    }
    for (const TradeListGroup& group : groups) {
        lines << QStringLiteral("<h2>%1</h2>").arg(HtmlText(group.title)) << QStringLiteral("<ul>")
              << ListingLines(group.listings, true) << QStringLiteral("</ul>");
    }
    lines << QStringLiteral("</body>") << QStringLiteral("</html>");
    return lines;
}

bool WriteTradeList(QIODevice& file, const QString& path, const QString& title,
                    const QString& heading, const QVector<TradeListGroup>& groups) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool html = suffix == QLatin1String("html") || suffix == QLatin1String("htm");
    const QStringList lines =
        html ? TradeListHtmlLines(title, heading, groups) : TradeListTextLines(heading, groups);
    const QByteArray bytes = JoinCrLf(lines).toUtf8();
    return file.write(bytes) == bytes.size();
}

bool SaveTradeList(const QString& path, const QString& title, const QString& heading,
                   const QVector<TradeListGroup>& groups, QString* error) {
    return ReplaceFile(
        path, [&](QIODevice& file) { return WriteTradeList(file, path, title, heading, groups); },
        error);
}
