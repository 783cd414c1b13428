#include "catalog/modXMLSubs.h"

#include <cmath>

#include "support/modGlobal.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Whole-number reading of a date part: the leading number, a fraction rounded to the
// nearest whole number (halves to even), so "5.6" reads as 6.
qint64 DatePart(const QString& text) {
    const qint64 whole = LeadingNumber(text);
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const bool negative = i < n && text[i] == QLatin1Char('-');
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    if (i >= n || text[i] != QLatin1Char('.'))
        return whole;
    int end = i + 1;
    while (end < n && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    const double fraction = (QStringLiteral("0.") + text.mid(i + 1, end - i - 1)).toDouble();
    const double magnitude = std::nearbyint(std::abs(double(whole)) + fraction);
    return negative ? -qint64(magnitude) : qint64(magnitude);
}

qint64 DatePart(pugi::xml_node item, const char* name) {
    return DatePart(QString::fromUtf8(item.attribute(name).value()));
}

QString Attr(pugi::xml_node item, const char* name) {
    return QString::fromUtf8(item.attribute(name).value());
}

// Blanks only: tabs and line breaks at the ends are part of the text.
QString TrimBlanks(const QString& text) {
    int start = 0;
    int end = text.size();
    while (start < end && text[start] == QLatin1Char(' '))
        ++start;
    while (end > start && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

void AddDetail(QString& details, const QString& part) {
    if (part.isEmpty())
        return;
    if (!details.isEmpty())
        details += QStringLiteral(", ");
    details += part;
}
}  // namespace

QString EscapeText(const QString& text) {
    QString result = TrimBlanks(text);
    while (result.startsWith(kCrLf))
        result.remove(0, 2);
    while (result.endsWith(kCrLf))
        result.chop(2);
    result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    result.replace(kCrLf, QStringLiteral("\\n"));
    result.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return result;
}

QString UnescapeText(const QString& stored) {
    QString result;
    result.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar next = stored[i + 1];
            if (next == QLatin1Char('\\')) {
                result += QLatin1Char('\\');
                ++i;
                continue;
            }
            if (next == QLatin1Char('n')) {
                result += kCrLf;
                ++i;
                continue;
            }
            if (next == QLatin1Char('t')) {
                result += QLatin1Char('\t');
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString GetAttributeText(const QString& attributeName, pugi::xml_node element) {
    return QString::fromUtf8(element.attribute(attributeName.toUtf8().constData()).value());
}

QString GetChildText(const QString& xpath, pugi::xml_node node) {
    if (!node)
        return {};
    const QByteArray query = xpath.toUtf8();
    const pugi::xpath_node found = node.select_node(query.constData());
    if (!found)
        return {};
    const pugi::xml_node element = found.node();
    const QString text = element ? QString::fromUtf8(element.text().get())
                                 : QString::fromUtf8(found.attribute().value());
    return UnescapeText(text);
}

qint64 ListingYear(pugi::xml_node item) {
    return DatePart(item, "Year");
}

bool IsWrongDateText(const QString& wrongDate) {
    return LeadingNumber(wrongDate) != 0;
}

bool IsWrongDate(pugi::xml_node item) {
    return IsWrongDateText(Attr(item, "WrongDate"));
}

QString ListingType(pugi::xml_node item) {
    const QString type = Attr(item, "Type");
    return type.isEmpty() ? QStringLiteral("Concert") : type;
}

bool IsConcertType(const QString& typeName) {
    static const QStringList partial{QStringLiteral("Album"), QStringLiteral("Bootleg"),
                                     QStringLiteral("Interview"), QStringLiteral("Outtakes"),
                                     QStringLiteral("Video")};
    return !partial.contains(typeName);
}

QString DateText(pugi::xml_node item) {
    const bool concert = IsConcertType(Attr(item, "Type"));
    const qint64 year = DatePart(item, "Year");
    if (year == 0)
        return concert ? QStringLiteral("????") : QString();
    QString text = ZeroPad(year, 4);
    const qint64 month = DatePart(item, "Month");
    if (month >= 1)
        text += QLatin1Char('-') + ZeroPad(month, 2);
    else if (concert)
        text += QStringLiteral("-??");
    const qint64 day = DatePart(item, "Day");
    if (day >= 1)
        text += QLatin1Char('-') + ZeroPad(day, 2);
    else if (concert)
        text += QStringLiteral("-??");
    return text;
}

QString TitleText(pugi::xml_node item) {
    const QString type = Attr(item, "Type");
    QString pattern;
    if (type == QLatin1String("Album") || type == QLatin1String("Interview"))
        pattern = QStringLiteral("%d - %v");
    else if (type == QLatin1String("Bootleg") || type == QLatin1String("Outtakes") ||
             type == QLatin1String("Video"))
        pattern = QStringLiteral("%v - %d");
    else if (IsWrongDate(item))
        pattern = QStringLiteral("%d - %v (wrong date)");
    else
        pattern = QStringLiteral("%d - %v");

    QString venue = Attr(item, "Venue");
    const QString show = Attr(item, "Show");
    if (!show.isEmpty())
        venue += QStringLiteral(" (") + show + QLatin1Char(')');
    // The venue goes in first: a "%d" typed into a venue stays as typed.
    const int v = pattern.indexOf(QStringLiteral("%v"));
    const int d = pattern.indexOf(QStringLiteral("%d"));
    QString title;
    if (d < v)
        title = pattern.left(d) + DateText(item) + pattern.mid(d + 2, v - d - 2) + venue +
                pattern.mid(v + 2);
    else
        title = pattern.left(v) + venue + pattern.mid(v + 2, d - v - 2) + DateText(item) +
                pattern.mid(d + 2);
    return TrimBlanks(title);
}

QString DetailsText(pugi::xml_node item) {
    if (IsWrongDate(item))
        return {};
    QString details = Attr(item, "Length");
    if (Attr(item, "Type") != QLatin1String("Video"))
        AddDetail(details, Attr(item, "Source"));
    AddDetail(details, Attr(item, "Grade"));
    return details;
}

QString SeederText(pugi::xml_node item) {
    return GetAttributeText(QStringLiteral("Seeder"), item);
}

QString DisplayName(pugi::xml_node item) {
    QString name = TitleText(item);
    const QString details = DetailsText(item);
    if (!details.isEmpty())
        name += QStringLiteral(" (") + details + QLatin1Char(')');
    const QString seeder = SeederText(item);
    if (!seeder.isEmpty())
        name += QStringLiteral(" (") + seeder + QLatin1Char(')');
    return name;
}

QString CatalogName(const QString& catalogPath) {
    return catalogPath.isEmpty() ? QString() : FileTitle(catalogPath, false);
}
