/*
 * Splits a folder name into catalog fields around the date found in it. Without a date that has a
 * year, nothing is filled in. If the text after the date has no white space it is read as tokens,
 * otherwise as a venue with optional brackets at its end. Both ways share the same source and
 * format lookups, and leave a field empty when the name gives contradictory values for the format.
 */
#include "scan/FolderNameReader.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

QString SourceOfToken(const QString& token) {
    static const QHash<QString, QString> sources = {
        {QStringLiteral("sbd"), QStringLiteral("SBD")},
        {QStringLiteral("dsbd"), QStringLiteral("DSBD")},
        {QStringLiteral("aud"), QStringLiteral("AUD")},
        {QStringLiteral("mtx"), QStringLiteral("Matrix")},
        {QStringLiteral("matrix"), QStringLiteral("Matrix")},
        {QStringLiteral("fm"), QStringLiteral("FM")},
        {QStringLiteral("pre-fm"), QStringLiteral("Pre-FM")},
        {QStringLiteral("prefm"), QStringLiteral("Pre-FM")},
        {QStringLiteral("dat"), QStringLiteral("DAT")},
        {QStringLiteral("tv"), QStringLiteral("TV")},
        {QStringLiteral("webcast"), QStringLiteral("Webcast")},
    };
    return sources.value(token.toLower());
}

QString FormatOfToken(const QString& token) {
    // The whole token has to fit: "flac" and "flac2496" do, "flac20" does not.
    static const QRegularExpression flac(
        QStringLiteral("^flac(16|24|1644|1648|2444|2448|2488|2496)?$"));
    static const QRegularExpression mp3(QStringLiteral("^mp3(-?(v\\d|\\d{3}))?$"));
    const QString lower = token.toLower();
    if (flac.match(lower).hasMatch())
        return QStringLiteral("FLAC");
    if (lower == u"shn" || lower == u"shnf")
        return QStringLiteral("SHN");
    if (mp3.match(lower).hasMatch())
        return QStringLiteral("MP3");
    return QString();
}

namespace {

// Tokens of the community form that name neither a taper nor anything the catalog keeps.
bool IsKnownMarker(const QString& lower) {
    static const QStringList markers = {
        QStringLiteral("sbeok"),   QStringLiteral("shnid"),    QStringLiteral("etree"),
        QStringLiteral("master"),  QStringLiteral("remaster"), QStringLiteral("remastered"),
        QStringLiteral("fixed"),   QStringLiteral("complete"), QStringLiteral("partial"),
        QStringLiteral("early"),   QStringLiteral("late"),     QStringLiteral("show"),
        QStringLiteral("set"),     QStringLiteral("bit"),      QStringLiteral("khz"),
        QStringLiteral("cd"),      QStringLiteral("cdr"),      QStringLiteral("dvd"),
        QStringLiteral("vid"),     QStringLiteral("video"),    QStringLiteral("audio"),
        QStringLiteral("mix"),     QStringLiteral("edit"),     QStringLiteral("patch"),
        QStringLiteral("patched"), QStringLiteral("alt"),      QStringLiteral("unknown")};
    return markers.contains(lower);
}

// The first value stays even when a different one follows, so the caller has to check `ambiguous`
// and drop the field itself. Repeating the same value is no conflict.
void SetOnce(QString& field, const QString& value, bool& ambiguous) {
    if (field.isEmpty())
        field = value;
    else if (field != value)
        ambiguous = true;
}

// The tokens after the date in the community form, separated by "." or "_"; a token that
// names nothing as a whole is read in its "-" parts ("sbd-miller").
void ReadTokens(const QString& rest, FolderNameFields& fields) {
    static const QRegularExpression separators(QStringLiteral("[._]+"));
    static const QRegularExpression number(QStringLiteral("^\\d{3,7}$"));
    // At least three characters, so short leftovers such as "d1" never become a taper.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z']{2,}$"));
    QStringList sources, tapers, numbers;
    QString format;
    bool formatAmbiguous = false;
    // Stores the token where it belongs and returns true, or returns false and stores nothing.
    // Whole tokens go through it before any split, which keeps "pre-fm" and "mp3-320" in one
    // piece.
    const auto readOne = [&](const QString& token) {
        if (const QString source = SourceOfToken(token); !source.isEmpty()) {
            if (!sources.contains(source))
                sources << source;
            return true;
        }
        if (const QString named = FormatOfToken(token); !named.isEmpty()) {
            SetOnce(format, named, formatAmbiguous);
            return true;
        }
        if (number.match(token).hasMatch()) {
            numbers << token;
            return true;
        }
        return false;
    };
    for (const QString& token : rest.split(separators, Qt::SkipEmptyParts)) {
        if (readOne(token))
            continue;
        const QStringList parts = token.split(u'-', Qt::SkipEmptyParts);
        bool allRead = parts.size() > 1;
        // readOne() stands left of the && so that it runs for every part, even after one has
        // failed. With "sbd-miller" the source is stored, "miller" fails, and the loop below takes
        // it as the taper.
        for (const QString& part : parts)
            allRead = readOne(part) && allRead;
        if (allRead)
            continue;
        // Parts already stored as a source or format are looked up again here, because "sbd" would
        // pass as a word too.
        for (const QString& part : parts)
            if (word.match(part).hasMatch() && !IsKnownMarker(part.toLower()) &&
                SourceOfToken(part).isEmpty() && FormatOfToken(part).isEmpty())
                tapers << part;
    }
    fields.source = sources.join(u' ');
    if (!formatAmbiguous)
        fields.format = format;
    // Two candidates for the taper, or two numbers, and the name is not read for sure.
    if (tapers.size() == 1)
        fields.seeder = tapers.first();
    if (numbers.size() == 1)
        fields.showNumber = numbers.first();
}

// Brackets at the end of a free-form name that hold only a source or a format ("(SBD)",
// "[FLAC]") are read as such and taken off the venue.
QString TakeTrailingTokens(QString venue, FolderNameFields& fields) {
    static const QRegularExpression bracketed(
        QStringLiteral("\\s*[\\[(]([^\\[\\]()]+)[\\])]\\s*$"));
    bool ambiguous = false;
    // Works from the end inwards and stops at the first bracket that is neither source nor format.
    // "Venue (SBD) [FLAC]" loses both brackets, while "Venue (Late Show)" stays whole.
    for (;;) {
        const QRegularExpressionMatch match = bracketed.match(venue);
        if (!match.hasMatch())
            break;
        const QString inside = match.captured(1).trimmed();
        const QString source = SourceOfToken(inside);
        const QString format = FormatOfToken(inside);
        if (source.isEmpty() && format.isEmpty())
            break;
        // Brackets are met from right to left, so putting each source in front restores the order
        // of the name: "(SBD) (AUD)" gives "SBD AUD".
        if (!source.isEmpty())
            fields.source = fields.source.isEmpty() ? source : source + u' ' + fields.source;
        if (!format.isEmpty())
            SetOnce(fields.format, format, ambiguous);
        venue.truncate(match.capturedStart());
    }
    // SetOnce() has kept the format nearest the end; with two different ones neither counts,
    // though both brackets are already off the venue.
    if (ambiguous)
        fields.format.clear();
    return venue;
}

QString TrimSeparators(const QString& text) {
    static const QRegularExpression ends(QStringLiteral("^[\\s,;:\\-–]+|[\\s,;:\\-–]+$"));
    return QString(text).remove(ends);
}

}  // namespace

FolderNameFields ReadFolderName(const QString& name) {
    FolderNameFields fields;
    // Names begin with the year (or an artist's letters and then the year).
    const std::optional<DateMatch> found = FindDate(name, DateOrder::YearFirst);
    if (!found || found->date.year == 0)
        return fields;
    fields.date = found->date;
    const QString rest = name.mid(found->end);
    // Only the text after the date decides, so an artist name with spaces before it does not rule
    // out the token form.
    if (!rest.contains(QRegularExpression(QStringLiteral("\\s")))) {
        ReadTokens(rest, fields);
        return fields;
    }
    // Trimming comes last because taking off a bracket can bare a separator: " Venue - (SBD)"
    // first becomes " Venue -", then "Venue".
    fields.venue = TrimSeparators(TakeTrailingTokens(rest, fields));
    return fields;
}
