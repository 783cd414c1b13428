#include "compare/TradeList.h"

#include <QFileInfo>
#include <QIODevice>
#include <QMap>
#include <algorithm>

#include "catalog/modXMLSubs.h"
#include "export/WebPage.h"
#include "support/FileReplace.h"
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

bool ByDateAndVenue(pugi::xml_node a, pugi::xml_node b) {
    for (const char* part : {"Month", "Day"}) {
        const qint64 x = DatePart(a, part), y = DatePart(b, part);
        if (x != y)
            return x < y;
    }
    return QString::fromUtf8(a.attribute("Venue").value())
               .compare(QString::fromUtf8(b.attribute("Venue").value()), Qt::CaseInsensitive) < 0;
}

}  // namespace

QVector<TradeListGroup> TradeListGroups(const QVector<pugi::xml_node>& listings,
                                        const TradeListOptions& options,
                                        const std::function<int(const QString&)>& losslessFlag) {
    QMap<GroupKey, QVector<pugi::xml_node>> groups;
    for (pugi::xml_node item : listings) {
        const QString type = ListingType(item);
        if (!options.allTypes && !options.types.contains(type))
            continue;
        if (!ListingPassesFilter(losslessFlag, options.filter, false,
                                 QString::fromUtf8(item.attribute("Format").value()),
                                 QString::fromUtf8(item.attribute("WrongDate").value())))
            continue;
        const int builtIn = BuiltInIndex(type);
        const qint64 year = IsConcertType(type) ? ListingYear(item) : 0;
        groups[{builtIn >= 0 ? builtIn : int(std::size(kBuiltInTypes)), type, year}].push_back(
            item);
    }
    QVector<TradeListGroup> result;
    for (auto group = groups.begin(); group != groups.end(); ++group) {
        QString title = GroupName(group.key().type);
        if (IsConcertType(group.key().type))
            title += QLatin1Char(' ') + (group.key().year > 0 ? QString::number(group.key().year)
                                                              : QStringLiteral("(no year)"));
        std::stable_sort(group.value().begin(), group.value().end(), ByDateAndVenue);
        result.push_back({title, group.value()});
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

QStringList TradeListTextLines(const QString& heading, const QVector<TradeListGroup>& groups) {
    QStringList lines;
    if (!heading.trimmed().isEmpty())
        lines << heading.split(QLatin1Char('\n')) << QString();
    for (const TradeListGroup& group : groups) {
        lines << group.title;
        for (pugi::xml_node item : group.listings)
            lines << QStringLiteral("  ") + TradeListLineText(item);
        lines << QString();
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
        lines << QStringLiteral("<h2>%1</h2>").arg(HtmlText(group.title)) << QStringLiteral("<ul>");
        for (pugi::xml_node item : group.listings)
            lines << QStringLiteral("<li>%1</li>").arg(HtmlText(TradeListLineText(item)));
        lines << QStringLiteral("</ul>");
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
