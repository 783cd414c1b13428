#include "scan/InfoFileReader.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "scan/TextFileDecoding.h"

namespace {

using Pattern = QRegularExpression;
constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;

// "Source: ...", "Lineage - ...", "Taper: ...": the lines that describe the recording.
bool IsSourceLine(const QString& line) {
    static const Pattern labelled(
        QStringLiteral("^(source|src|lineage|transfer(red)?( by)?|taper|taped by|recorded by|"
                       "recording|equipment|mics?|microphones?|generation|conversion|"
                       "location|seeded by|seeder|converted by|edited by|editing)\\s*[:\\-]"),
        kNoCase);
    return labelled.match(line).hasMatch();
}

// "SBD > DAT > CDR > EAC > FLAC": a chain of the recording's generations without a label.
bool IsLineageChain(const QString& line) {
    static const Pattern chain(
        QStringLiteral("^(sbd|aud|mtx|matrix|fm|pre-fm|dat|dsbd|master|reel|cassette|"
                       "mini-?disc|md)\\b.*\\s>\\s"),
        kNoCase);
    return chain.match(line).hasMatch();
}

bool IsDiscMarker(const QString& line) {
    static const Pattern disc(QStringLiteral("^(disc|disk|cd|d)\\s*\\d{1,2}\\s*:?$"), kNoCase);
    return disc.match(line).hasMatch();
}

// "Set 1", "Set II:", "Second Set", "Encore", "Encore:", "E:". A marker may carry a track
// on its line ("Encore: Brokedown Palace"): that is returned in `rest`.
bool IsSetMarker(const QString& line, QString* marker, QString* rest) {
    static const Pattern set(
        QStringLiteral("^(set\\s*(\\d|[ivx]{1,3}|one|two|three)|(first|second|third) set)\\s*:?$"),
        kNoCase);
    static const Pattern encore(QStringLiteral("^(encore\\s*\\d?|e)\\s*(:|$|\\s-\\s)\\s*(.*)$"),
                                kNoCase);
    if (set.match(line).hasMatch()) {
        *marker = line.endsWith(u':') ? line.chopped(1).trimmed() : line;
        rest->clear();
        return true;
    }
    const QRegularExpressionMatch match = encore.match(line);
    if (match.hasMatch() &&
        (match.captured(1).size() > 1 || !match.captured(2).trimmed().isEmpty())) {
        *marker = match.captured(1).trimmed() + u':';
        if (marker->compare(QLatin1String("e:"), Qt::CaseInsensitive) == 0)
            *marker = QStringLiteral("Encore:");
        *rest = match.captured(3).trimmed();
        return true;
    }
    return false;
}

// The title of a track line without the times written before or after it.
QString CleanTitle(QString title) {
    static const Pattern leadingTime(
        QStringLiteral("^[\\[(]?\\d{1,2}:\\d{2}(:\\d{2})?[\\])]?\\s*(-\\s+)?"));
    static const Pattern trailingTime(QStringLiteral(
        "\\s*([\\[(]\\d{1,2}:\\d{2}(:\\d{2})?(\\.\\d+)?[\\])]|\\s\\d{1,2}:\\d{2}(:\\d{2})?)$"));
    title.remove(leadingTime);
    title.remove(trailingTime);
    return title.trimmed();
}

// A track line: "d1t01 Title", "d1t01 - Title", "01 [05:16] Title", "1. Title", "01) Title",
// "t01 Title". Numbered lines without a disc must count up (1, 2, 3 or a new disc's 1), so
// that "16 bit" among the notes is not taken for a track.
class TrackReader {
  public:
    bool read(const QString& line, QString* title) {
        static const Pattern discTrack(
            QStringLiteral("^d(\\d{1,2})\\s*t(\\d{1,3})\\b\\s*[-.:)]*\\s*(.*)$"), kNoCase);
        static const Pattern numbered(
            QStringLiteral("^t?(\\d{1,3})(?:[.)]\\s*|\\s*[-:]\\s+|\\s+)(.*\\p{L}.*)$"), kNoCase);
        QRegularExpressionMatch match = discTrack.match(line);
        if (match.hasMatch()) {
            *title = CleanTitle(match.captured(3));
            return !title->isEmpty();
        }
        match = numbered.match(line);
        if (!match.hasMatch())
            return false;
        const int number = match.captured(1).toInt();
        if (number != last_ + 1 && number != 1)
            return false;
        *title = CleanTitle(match.captured(2));
        if (title->isEmpty())
            return false;
        last_ = number;
        return true;
    }

  private:
    int last_ = 0;
};

// The head's lines: the first lines up to the first blank line after the date, at most a
// few, none that is already a source or track line.
struct Head {
    int dateLine = -1;
    QStringList venueParts;
    int end = 0;  // first line after the head
};

bool IsWeekday(const QString& word) {
    static const Pattern weekday(
        QStringLiteral("^(mon|tues?|wed(nes)?|thu(rs)?|fri|sat(ur)?|sun)(day)?\\.?,?$"), kNoCase);
    return weekday.match(word).hasMatch();
}

// The line as a date, a weekday before it allowed ("Sunday, May 8, 1977"); the text after
// the date, if any, goes to `rest`.
std::optional<PartialDate> LineDate(const QString& line, QString* rest, bool* certain) {
    QString text = line;
    const int space = text.indexOf(u' ');
    if (space > 0 && IsWeekday(text.left(space)))
        text = text.mid(space + 1).trimmed();
    const std::optional<DateMatch> match = ReadLeadingDate(text, DateOrder::MonthFirst);
    if (!match || match->date.year == 0)
        return std::nullopt;
    *rest = text.mid(match->end);
    static const Pattern separators(QStringLiteral("^[\\s,;:\\-–]+"));
    rest->remove(separators);
    const std::optional<DateMatch> dayFirst =
        ReadLeadingDate(text.left(match->end), DateOrder::DayFirst);
    *certain = dayFirst && dayFirst->date == match->date;
    return match->date;
}

}  // namespace

InfoFileFields ReadInfoFile(const QString& text) {
    InfoFileFields fields;
    QStringList lines = SplitLines(text);
    for (QString& line : lines)
        line = line.trimmed();

    // The head: the date within its first lines, then the venue and the city.
    int nonBlank = 0;
    int next = 0;
    for (; next < lines.size() && nonBlank < 5; ++next) {
        const QString& line = lines[next];
        if (line.isEmpty())
            continue;
        ++nonBlank;
        if (IsSourceLine(line) || IsLineageChain(line))
            break;
        QString rest;
        bool certain = false;
        if (const std::optional<PartialDate> date = LineDate(line, &rest, &certain)) {
            fields.date = *date;
            fields.dateIsCertain = certain;
            QStringList venue;
            if (!rest.isEmpty())
                venue << rest;
            for (++next; next < lines.size() && venue.size() < 2; ++next) {
                const QString& after = lines[next];
                QString marker, markerRest;
                if (after.isEmpty() || IsSourceLine(after) || IsLineageChain(after) ||
                    IsDiscMarker(after) || IsSetMarker(after, &marker, &markerRest) ||
                    TrackReader().read(after, &markerRest))
                    break;
                venue << after;
            }
            fields.venue = venue.join(QStringLiteral(", "));
            break;
        }
    }
    if (fields.date.isEmpty())
        next = 0;

    // The rest: source and lineage lines into the notes, tracks and markers into the list.
    QStringList notes, setList;
    TrackReader tracks;
    bool inSource = false;
    for (int i = next; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) {
            inSource = false;
            continue;
        }
        if (IsSourceLine(line) || IsLineageChain(line) || (inSource && line.startsWith(u'>'))) {
            notes << line;
            inSource = true;
            continue;
        }
        inSource = false;
        QString marker, rest, title;
        if (IsDiscMarker(line))
            continue;
        if (IsSetMarker(line, &marker, &rest)) {
            setList << marker;
            if (!rest.isEmpty()) {
                if (!tracks.read(rest, &title))
                    title = CleanTitle(rest);
                if (!title.isEmpty())
                    setList << title;
            }
            continue;
        }
        if (tracks.read(line, &title))
            setList << title;
    }
    fields.notes = notes.join(QStringLiteral("\r\n"));
    fields.setList = setList.join(QStringLiteral("\r\n"));
    return fields;
}

QString ChooseInfoFile(const QString& folderName, const QStringList& textFiles) {
    static const Pattern checksums(QStringLiteral("(^|[._ -])(ffp|md5|st5|fingerprints?)\\.txt$"),
                                   kNoCase);
    QStringList candidates;
    for (const QString& file : textFiles)
        if (!file.contains(u'/') && !checksums.match(file).hasMatch())
            candidates << file;
    if (candidates.size() == 1)
        return candidates.first();
    const QString folder = folderName.toLower();
    QString best;
    int bestScore = 0;
    bool tie = false;
    for (const QString& file : candidates) {
        const QString base = QFileInfo(file).completeBaseName().toLower();
        int score = 0;
        while (score < base.size() && score < folder.size() && base[score] == folder[score])
            ++score;
        if (score > bestScore) {
            best = file;
            bestScore = score;
            tie = false;
        } else if (score == bestScore && score > 0) {
            tie = true;
        }
    }
    // A shared artist abbreviation alone is no match.
    return !tie && bestScore >= 4 ? best : QString();
}
