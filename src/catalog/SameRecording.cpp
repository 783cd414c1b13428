#include "catalog/SameRecording.h"

#include <cstring>

#include "catalog/modXMLSubs.h"

namespace {

// Parts words like a blank.
bool IsWordBreak(QChar c) {
    return c.isSpace() || c.category() == QChar::Punctuation_Dash || c == QLatin1Char('/') ||
           c == QLatin1Char('\\') || c == QLatin1Char('_');
}

bool IsAscii(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

void AppendNumber(QString& text, qint64 number) {
    quint64 magnitude = quint64(number);
    if (number < 0) {
        text += QLatin1Char('-');
        magnitude = 0 - magnitude;
    }
    char digits[24];
    int count = 0;
    do {
        digits[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (count > 0)
        text += QLatin1Char(digits[--count]);
}

// The venue as compared, appended to `out`. Text of ASCII characters alone (most venues) is
// folded without the character tables; the rest has its accents split off and dropped.
void AppendFoldedVenue(QString& out, QStringView venue) {
    const qsizetype start = out.size();
    bool pendingBlank = false;
    auto append = [&](QChar c) {
        if (pendingBlank && out.size() > start)
            out += QLatin1Char(' ');
        pendingBlank = false;
        out += c;
    };
    if (IsAscii(venue)) {
        for (QChar qc : venue) {
            const char16_t c = qc.unicode();
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
                append(qc);
            else if (c >= u'A' && c <= u'Z')
                append(QChar(char16_t(c + 32)));
            else if (c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'-' || c == u'/' ||
                     c == u'\\' || c == u'_')
                pendingBlank = true;
        }
        return;
    }
    const QString decomposed = venue.toString().normalized(QString::NormalizationForm_KD);
    for (QChar c : decomposed) {
        if (c.isLetterOrNumber())
            append(c.toCaseFolded());
        else if (IsWordBreak(c))
            pendingBlank = true;
        // Marks, other punctuation and symbols are left out.
    }
}

QString KeyOf(QStringView group, qint64 year, qint64 month, qint64 day, QStringView venue) {
    // A month or day below 1 is one not given, as in the listing's date text.
    if (month < 1)
        month = 0;
    if (day < 1)
        day = 0;
    // Made for every listing of a comparison: one allocation, no texts in between.
    QString key;
    key.reserve(group.size() + venue.size() + 16);
    key += group;
    key += QChar(0x1f);
    AppendNumber(key, year);
    key += QLatin1Char('-');
    AppendNumber(key, month);
    key += QLatin1Char('-');
    AppendNumber(key, day);
    key += QChar(0x1f);
    AppendFoldedVenue(key, venue);
    return key;
}

QStringView GroupOf(QStringView type) {
    return IsConcertType(type) ? QStringView(u"Concert") : type;
}

// The values the rule reads, found in one walk over the listing's attributes (looking each up
// by name would walk them five times). The first of a repeated attribute counts.
struct KeyValues {
    const char* type = "";
    const char* year = "";
    const char* month = "";
    const char* day = "";
    const char* venue = "";
};

KeyValues ReadKeyValues(pugi::xml_node item) {
    KeyValues values;
    const char** targets[] = {&values.type, &values.year, &values.month, &values.day,
                              &values.venue};
    const char* const names[] = {"Type", "Year", "Month", "Day", "Venue"};
    unsigned found = 0;
    for (pugi::xml_attribute a = item.first_attribute(); a && found != 0x1f;
         a = a.next_attribute()) {
        const char* name = a.name();
        int which;
        switch (name[0]) {
            case 'T':
                which = 0;
                break;
            case 'Y':
                which = 1;
                break;
            case 'M':
                which = 2;
                break;
            case 'D':
                which = 3;
                break;
            case 'V':
                which = 4;
                break;
            default:
                continue;
        }
        if (!(found & (1u << which)) && std::strcmp(name + 1, names[which] + 1) == 0) {
            found |= 1u << which;
            *targets[which] = a.value();
        }
    }
    return values;
}

// A short ASCII value (most of a listing's) in a buffer of the caller's, so that reading it
// needs no allocation; false for a longer value or one that is not ASCII.
template <size_t N>
bool AsciiValue(const char* text, char16_t (&buffer)[N], QStringView& view) {
    size_t size = 0;
    for (; text[size]; ++size) {
        if (size == N || static_cast<unsigned char>(text[size]) >= 0x80)
            return false;
        buffer[size] = char16_t(static_cast<unsigned char>(text[size]));
    }
    view = QStringView(buffer, qsizetype(size));
    return true;
}

}  // namespace

QString RecordingTypeGroup(QStringView type) {
    return GroupOf(type).toString();
}

QString FoldVenue(QStringView venue) {
    QString folded;
    folded.reserve(venue.size());
    AppendFoldedVenue(folded, venue);
    return folded;
}

QString SameRecordingKey(QStringView type, const PartialDate& date, QStringView venue) {
    return KeyOf(GroupOf(type), date.year, date.month, date.day, venue);
}

QString SameRecordingKeyOfValues(QStringView type, QStringView year, QStringView month,
                                 QStringView day, QStringView venue) {
    return KeyOf(GroupOf(type), ListingDatePart(year), ListingDatePart(month), ListingDatePart(day),
                 venue);
}

QString SameRecordingKey(pugi::xml_node item) {
    const KeyValues values = ReadKeyValues(item);
    char16_t type[32], year[16], month[16], day[16], venue[200];
    QStringView t, y, m, d, v;
    if (AsciiValue(values.type, type, t) && AsciiValue(values.year, year, y) &&
        AsciiValue(values.month, month, m) && AsciiValue(values.day, day, d) &&
        AsciiValue(values.venue, venue, v))
        return SameRecordingKeyOfValues(t, y, m, d, v);
    return SameRecordingKeyOfValues(QString::fromUtf8(values.type), QString::fromUtf8(values.year),
                                    QString::fromUtf8(values.month), QString::fromUtf8(values.day),
                                    QString::fromUtf8(values.venue));
}

bool IsSameRecording(pugi::xml_node a, pugi::xml_node b) {
    return SameRecordingKey(a) == SameRecordingKey(b);
}
