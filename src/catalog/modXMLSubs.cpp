/*
 * Turns a listing's XML attributes into what the catalog shows and compares: its date, title,
 * details and display name, along with its year and type. One pass over the attributes copies the
 * wanted values into a single text and points a view at each, and the text builders then work from
 * those views without going back to the XML. The views are good only as long as the storage they
 * point into is neither changed nor freed, so a later read into the same fields replaces them all.
 * The builders append to a string the caller passes in, which lets one buffer serve many listings.
 * A separate pair of functions converts free text to and from the escaped form it is stored in.
 */
#include "catalog/modXMLSubs.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "support/modGlobal.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Whole-number reading of a date part: the leading number, a fraction rounded to the
// nearest whole number (halves to even), so "5.6" reads as 6.
qint64 DatePart(QStringView text) {
    const qint64 whole = LeadingNumber(text);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    // The sign is taken from the text because a whole part of 0 has lost it: "-0.6" has whole 0
    // and fraction 0.6, so the magnitude rounds to 1 and the result is -1.
    const bool negative = i < n && text[i] == QLatin1Char('-');
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
        ++i;
    // Beyond 2^53 a double holds no fraction, and a saturated number must stay in range.
    constexpr qint64 kExactInDouble = qint64(1) << 53;
    if (i >= n || text[i] != QLatin1Char('.') || whole >= kExactInDouble ||
        whole <= -kExactInDouble)
        return whole;
    qsizetype end = i + 1;
    while (end < n && text[end] >= QLatin1Char('0') && text[end] <= QLatin1Char('9'))
        ++end;
    // Only the digits after the point are parsed here, so "5.6" gives 0.6, which is then added to
    // the whole number's magnitude.
    const double fraction =
        (QStringLiteral("0.") + text.mid(i + 1, end - i - 1).toString()).toDouble();
    // Rounding works on the magnitude and the sign is put back afterwards. A half goes to the even
    // neighbour under the default rounding mode: "2.5" gives 2 and "3.5" gives 4.
    const double magnitude = std::nearbyint(std::abs(double(whole)) + fraction);
    return negative ? -qint64(magnitude) : qint64(magnitude);
}

// A missing attribute, or a null node, reads as an empty text, so callers need no check of their
// own.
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

}  // namespace

// UnescapeText restores the result, apart from the blanks and line breaks taken off the ends here.
// Only the pair of carriage return and line feed counts as a line break; either character alone is
// stored as it is.
QString EscapeText(const QString& text) {
    QString result = TrimBlanks(text);
    // Blanks were trimmed once, before this, so those that a removed line break uncovers stay: a
    // line break followed by " a" becomes " a".
    while (result.startsWith(kCrLf))
        result.remove(0, 2);
    while (result.endsWith(kCrLf))
        result.chop(2);
    // Backslashes must be doubled before the other replacements. Done later, this would also
    // double the backslash of each new "\n" and "\t", and they would read back as a backslash and
    // a letter.
    result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    result.replace(kCrLf, QStringLiteral("\\n"));
    result.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return result;
}

// Goes from left to right and consumes two characters for each escape, so a doubled backslash
// followed by "n" gives a backslash and an "n", not a line break. Replacing one kind of escape
// after another over the whole text would get that case wrong. A backslash before any other
// character, or at the very end, is kept as typed.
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

// The first match in document order counts, and no match gives an empty text. The query may select
// an element or an attribute: for an attribute the result's node is null, which is how the two are
// told apart.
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

namespace {
// The field an attribute of this name fills, or null for the attributes the name and
// group of a listing are not made of.
QStringView* FieldFor(ListingFields& f, const char* name) {
    // The switch has already matched the first letter, so the comparison starts at the second.
    // Case matters: "year" fills nothing.
    auto is = [name](const char* wanted) { return std::strcmp(name + 1, wanted + 1) == 0; };
    switch (name[0]) {
        case 'I':
            return is("ID") ? &f.id : nullptr;
        case 'T':
            return is("Type") ? &f.type : nullptr;
        case 'Y':
            return is("Year") ? &f.year : nullptr;
        case 'M':
            return is("Month") ? &f.month : nullptr;
        case 'D':
            return is("Day") ? &f.day : nullptr;
        case 'V':
            return is("Venue") ? &f.venue : nullptr;
        case 'L':
            return is("Length") ? &f.length : nullptr;
        case 'G':
            return is("Grade") ? &f.grade : nullptr;
        case 'W':
            return is("WrongDate") ? &f.wrongDate : nullptr;
        case 'F':
            return is("Format") ? &f.format : nullptr;
        case 'S':
            return is("Show")     ? &f.show
                   : is("Source") ? &f.source
                   : is("Seeder") ? &f.seeder
                                  : nullptr;
        default:
            return nullptr;
    }
}

bool IsAscii(const char* text, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}
}  // namespace

ListingFields ReadListing(pugi::xml_node item) {
    ListingFields f;
    ReadListingInto(item, f);
    return f;
}

void ReadListingInto(pugi::xml_node item, ListingFields& f) {
    // The old storage is put aside while the fields are reset and then handed back, so its memory
    // can serve the next listing. The reset also clears views left from the previous listing,
    // which would otherwise show for attributes this one lacks.
    QString storage = std::move(f.storage);
    f = ListingFields();
    f.storage = std::move(storage);
    // One pass over the attributes (the tree reads every listing of the catalog); the
    // first attribute of a name counts, as for every other reader. All values go into one
    // text, so a listing costs one allocation however many values it has.
    struct Found {
        QStringView* field;
        const char* value;
        qsizetype size;
    };
    // FieldFor can return thirteen different fields and each is taken once, so neither this array
    // nor the spans outgrow their sixteen places.
    QVarLengthArray<Found, 16> found;
    qsizetype total = 0;
    for (const pugi::xml_attribute& a : item.attributes()) {
        QStringView* field = FieldFor(f, a.name());
        // The field's address tells whether the attribute was seen before. These pointers lead
        // into f itself, so f must stay where it is until the views are set at the end.
        if (!field || std::any_of(found.begin(), found.end(),
                                  [&](const Found& x) { return x.field == field; }))
            continue;
        const qsizetype size = qsizetype(std::strlen(a.value()));
        found.append({field, a.value(), size});
        total += size;
    }
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 16> spans;
    const bool ascii = std::all_of(found.begin(), found.end(),
                                   [](const Found& x) { return IsAscii(x.value, x.size); });
    if (ascii) {
        // Nearly every listing: each byte is one character, widened in place.
        f.storage.resize(total);
        // Every character of the resized text is overwritten: ID "12" and Year "1977" make a total
        // of 6 and the spans {0, 2} and {2, 4}.
        char16_t* out = reinterpret_cast<char16_t*>(f.storage.data());
        qsizetype at = 0;
        for (const Found& x : found) {
            for (qsizetype i = 0; i < x.size; ++i)
                out[at + i] = char16_t(static_cast<unsigned char>(x.value[i]));
            spans.append({at, x.size});
            at += x.size;
        }
    } else {
        f.storage.resize(0);
        // The total counts UTF-8 bytes, and decoding never gives more UTF-16 units than there were
        // bytes, so this is enough. The spans are measured after decoding because the lengths
        // differ: "é" is two bytes but one unit.
        f.storage.reserve(total);
        for (const Found& x : found) {
            const qsizetype start = f.storage.size();
            f.storage.append(QString::fromUtf8(x.value, x.size));
            spans.append({start, f.storage.size() - start});
        }
    }
    // The views are taken once the text has stopped growing.
    const QStringView all(f.storage);
    for (qsizetype i = 0; i < found.size(); ++i)
        *found[i].field = all.mid(spans[i].first, spans[i].second);
}

qint64 ListingDatePart(QStringView text) {
    return DatePart(text);
}

qint64 ListingYearOf(const ListingFields& f) {
    return DatePart(f.year);
}
qint64 ListingYear(pugi::xml_node item) {
    return DatePart(Attr(item, "Year"));
}

// Any number other than 0 marks the date as wrong, not just 1.
bool IsWrongDateText(QStringView wrongDate) {
    return LeadingNumber(wrongDate) != 0;
}

bool IsWrongDate(pugi::xml_node item) {
    return IsWrongDateText(Attr(item, "WrongDate"));
}

// Only an empty type is replaced. A type the catalog defines keeps its own name here, although
// IsConcertType counts it as a concert.
QString ListingTypeOf(const ListingFields& f) {
    return f.type.isEmpty() ? QStringLiteral("Concert") : f.type.toString();
}
QString ListingType(pugi::xml_node item) {
    return ListingTypeOf(ReadListing(item));
}

bool HasTitle(QStringView typeName) {
    return typeName == QLatin1String("Album") || typeName == QLatin1String("Bootleg") ||
           typeName == QLatin1String("Outtakes") || typeName == QLatin1String("Video");
}

// Defined by exclusion, so an empty type, a catalog-defined one and a built-in name in another
// case, such as "album", are all concerts.
bool IsConcertType(QStringView typeName) {
    return !HasTitle(typeName) && typeName != QLatin1String("Interview");
}

namespace {
// The number, zero-filled on the left to `width` digits, appended without a temporary.
void AppendPadded(QString& out, qint64 number, int width) {
    // Below this limit a number has at most nine digits, which fit the buffer; negative and larger
    // ones go to ZeroPad.
    if (number < 0 || number > 999999999) {
        out += ZeroPad(number, width);
        return;
    }
    char16_t digits[10];
    int n = 0;
    do {
        // Digits come out last first and are written back in reverse: 5 at width 2 stores one
        // digit, gets one "0" and ends as "05".
        digits[n++] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0);
    for (int pad = n; pad < width; ++pad)
        out += QLatin1Char('0');
    while (n > 0)
        out += QChar(digits[--n]);
}

void AppendDate(QString& out, const ListingFields& f) {
    const bool concert = IsConcertType(f.type);
    const qint64 year = DatePart(f.year);
    if (year == 0) {
        if (concert)
            out += QLatin1String("????");
        return;
    }
    AppendPadded(out, year, 4);
    const qint64 month = DatePart(f.month);
    if (month >= 1) {
        out += QLatin1Char('-');
        AppendPadded(out, month, 2);
    } else if (concert) {
        out += QLatin1String("-??");
    }
    const qint64 day = DatePart(f.day);
    if (day >= 1) {
        out += QLatin1Char('-');
        AppendPadded(out, day, 2);
    } else if (concert) {
        out += QLatin1String("-??");
    }
}

void AppendVenue(QString& out, const ListingFields& f) {
    out += f.venue;
    if (!f.show.isEmpty()) {
        out += QLatin1String(" (");
        out += f.show;
        out += QLatin1Char(')');
    }
}

// The details, each after ", " but the first; whether anything was added.
void AppendDetails(QString& out, const ListingFields& f) {
    // A listing whose date is known to be wrong shows no details, whatever its type.
    if (IsWrongDateText(f.wrongDate))
        return;
    bool any = false;
    auto add = [&](QStringView part) {
        if (part.isEmpty())
            return;
        out += any ? QLatin1String(", ") : QLatin1String(" (");
        out += part;
        any = true;
    };
    add(f.length);
    if (f.type != QLatin1String("Video"))
        add(f.source);
    add(f.grade);
    if (any)
        out += QLatin1Char(')');
}
}  // namespace

QString DateTextOf(const ListingFields& f) {
    QString text;
    AppendDate(text, f);
    return text;
}

namespace {
// Albums and interviews "date - venue", bootlegs, outtakes and videos "venue - date",
// concerts "date - venue" with " (wrong date)" after a date known to be wrong, without
// blanks at either end. Built in one piece, so a "%d" typed into a venue stays as typed.
void AppendTitle(QString& out, const ListingFields& f) {
    const qsizetype start = out.size();
    const QStringView type = f.type;
    const bool venueFirst = type == QLatin1String("Bootleg") || type == QLatin1String("Outtakes") ||
                            type == QLatin1String("Video");
    if (venueFirst) {
        AppendVenue(out, f);
        out += QLatin1String(" - ");
        AppendDate(out, f);
    } else {
        AppendDate(out, f);
        out += QLatin1String(" - ");
        AppendVenue(out, f);
        if (IsConcertType(type) && IsWrongDateText(f.wrongDate))
            out += QLatin1String(" (wrong date)");
    }
    // Trimming starts at this title's own beginning, so text already in the caller's string is
    // untouched. Only blanks go: an album without a year gives "- " and the venue.
    qsizetype first = start;
    qsizetype end = out.size();
    while (first < end && out[first] == QLatin1Char(' '))
        ++first;
    while (end > first && out[end - 1] == QLatin1Char(' '))
        --end;
    // The end is cut first, since removing from the front would shift the index of the end.
    out.truncate(end);
    out.remove(start, first - start);
}
}  // namespace

QString TitleTextOf(const ListingFields& f) {
    QString title;
    title.reserve(f.venue.size() + f.show.size() + 40);
    AppendTitle(title, f);
    return title;
}

// Takes off the two characters in front and the one behind: " (90, SBD, A)" has 13 characters, and
// the 10 from index 2 are "90, SBD, A".
QString DetailsTextOf(const ListingFields& f) {
    QString details;
    AppendDetails(details, f);
    // Without the brackets AppendDetails puts around them.
    return details.isEmpty() ? details : details.mid(2, details.size() - 3);
}

QString DisplayNameOf(const ListingFields& f) {
    QString name;
    AppendDisplayName(name, f);
    return name;
}

void AppendDisplayName(QString& name, const ListingFields& f) {
    // The 60 leaves room for the date and the separators; too low an estimate costs another
    // allocation, not text.
    name.reserve(name.size() + f.venue.size() + f.show.size() + f.length.size() + f.source.size() +
                 f.grade.size() + f.seeder.size() + 60);
    AppendTitle(name, f);
    AppendDetails(name, f);
    if (!f.seeder.isEmpty()) {
        name += QLatin1String(" (");
        name += f.seeder;
        name += QLatin1Char(')');
    }
}

// The fields are a temporary that lives until the call returns, and the result is a string of its
// own, so no view outlasts its storage. Callers that want several texts of one listing save
// repeated reads by keeping the fields.
QString DateText(pugi::xml_node item) {
    return DateTextOf(ReadListing(item));
}
QString TitleText(pugi::xml_node item) {
    return TitleTextOf(ReadListing(item));
}
QString DetailsText(pugi::xml_node item) {
    return DetailsTextOf(ReadListing(item));
}
QString DisplayName(pugi::xml_node item) {
    return DisplayNameOf(ReadListing(item));
}

QString CatalogName(const QString& catalogPath) {
    return catalogPath.isEmpty() ? QString() : FileTitle(catalogPath, false);
}
