#include "catalog/SameRecording.h"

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

QString KeyOf(const QString& group, qint64 year, qint64 month, qint64 day, const QString& venue) {
    // A month or day below 1 is one not given, as in the listing's date text.
    if (month < 1)
        month = 0;
    if (day < 1)
        day = 0;
    QString key = group;
    key += QChar(0x1f);
    key += QString::number(year);
    key += QLatin1Char('-');
    key += QString::number(month);
    key += QLatin1Char('-');
    key += QString::number(day);
    key += QChar(0x1f);
    key += venue;
    return key;
}

QString Attribute(pugi::xml_node item, const char* name) {
    return QString::fromUtf8(item.attribute(name).value());
}

}  // namespace

QString RecordingTypeGroup(QStringView type) {
    return IsConcertType(type) ? QStringLiteral("Concert") : type.toString();
}

QString FoldVenue(QStringView venue) {
    // Accented letters are split into the letter and its marks, and the marks dropped.
    const QString decomposed = IsAscii(venue)
                                   ? venue.toString()
                                   : venue.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool pendingBlank = false;
    for (QChar c : decomposed) {
        if (c.isLetterOrNumber()) {
            if (pendingBlank && !folded.isEmpty())
                folded += QLatin1Char(' ');
            pendingBlank = false;
            folded += c.toCaseFolded();
        } else if (IsWordBreak(c)) {
            pendingBlank = true;
        }
        // Marks, other punctuation and symbols are left out.
    }
    return folded;
}

QString SameRecordingKey(QStringView type, const PartialDate& date, QStringView venue) {
    return KeyOf(RecordingTypeGroup(type), date.year, date.month, date.day, FoldVenue(venue));
}

QString SameRecordingKeyOfValues(QStringView type, QStringView year, QStringView month,
                                 QStringView day, QStringView venue) {
    return KeyOf(RecordingTypeGroup(type), ListingDatePart(year), ListingDatePart(month),
                 ListingDatePart(day), FoldVenue(venue));
}

QString SameRecordingKey(pugi::xml_node item) {
    return SameRecordingKeyOfValues(Attribute(item, "Type"), Attribute(item, "Year"),
                                    Attribute(item, "Month"), Attribute(item, "Day"),
                                    Attribute(item, "Venue"));
}

bool IsSameRecording(pugi::xml_node a, pugi::xml_node b) {
    return SameRecordingKey(a) == SameRecordingKey(b);
}
