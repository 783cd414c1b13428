/*
 * Builds the benchmark's catalog as XML text, one Item per listing, with values drawn from fixed
 * word lists, and the formats.ini that goes with it. One Random, seeded once per call, is passed
 * through the helpers, and each draw moves its state on. Adding or removing a draw therefore
 * changes everything generated after it, and timings from before and after such a change belong to
 * different catalogs. Text that can hold markup characters has to go through Escaped().
 */
#include "CatalogGenerator.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace {

// A small fixed generator (not the standard library's distributions, whose results differ
// between implementations).
class Random {
  public:
    // The product wraps in unsigned arithmetic. The 1 added gives seed 0 a state of 1; a state of
    // 0 would stay 0 under the shifts and xors of next().
    explicit Random(unsigned seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        // A xorshift step on 64 bits: each line works on the result of the one before, so their
        // order and the shift widths are part of the sequence.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 11);
    }
    // A value from 0 to n - 1. n must be above 0, since it is the divisor.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // The roll is 0 to 99, so 0 percent is never true and 100 percent always is; either way one
    // draw is used up.
    bool chance(int percent) { return below(100) < percent; }
    const QString& pick(const QStringList& list) { return list[below(int(list.size()))]; }

  private:
    std::uint64_t state_;
};

// A venue joins a hall and a city from two lists of 15, which makes 225 venues; a given hall or
// city turns up in about one listing in 15, or 7%.
const QStringList kCities{"San Francisco", "New York", "London",      "Amsterdam", "Berlin",
                          "Tokyo",         "Chicago",  "Los Angeles", "Paris",     "Stockholm",
                          "Boston",        "Seattle",  "Melbourne",   "Toronto",   "Glasgow"};
const QStringList kHalls{
    "Fillmore West", "Winterland",         "Academy of Music", "Paradiso",  "Hammersmith Odeon",
    "Budokan",       "Auditorium Theatre", "The Forum",        "Olympia",   "Concertgebouw",
    "Music Hall",    "Civic Center",       "Ballroom",         "Town Hall", "Apollo"};
const QStringList kSongs{"Morning Dew",
                         "Dark Star",
                         "Sugar Magnolia",
                         "Bertha",
                         "Ripple",
                         "Eyes of the World",
                         "China Cat Sunflower",
                         "Scarlet Begonias",
                         "Fire on the Mountain",
                         "Truckin'",
                         "Wharf Rat",
                         "Loser",
                         "Deal",
                         "Jack Straw",
                         "Brown-Eyed Women",
                         "Tennessee Jed",
                         "Stella Blue",
                         "Terrapin Station",
                         "Estimated Prophet",
                         "Uncle John's Band"};
const QStringList kSources{"SBD", "AUD", "FM", "Matrix", "Pre-FM", "SBD > DAT", "AUD > Cass"};
const QStringList kGrades{"A", "A-", "B+", "B", "B-", "C"};
const QStringList kSeeders{"jdoe", "tapehead", "deadhead77", "shnfan", "flacjack", ""};
// Each name here needs a line in GeneratedFormatsIni(), or the program meets a format that is not
// classified.
const QStringList kFormats{"FLAC", "SHN", "MP3", "CD", "Tape", "DVD", "AAC", "WAV"};

// Works character by character, so the ampersand of an entity it has just written is not escaped
// again: "SBD > DAT" becomes "SBD &gt; DAT". Apostrophes, as in "Truckin'", can stay because the
// attributes are written in double quotes.
QString Escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}

QString TrackList(Random& random) {
    QStringList tracks;
    // From 5 to 25 tracks; a song may come up more than once.
    const int count = 5 + random.below(21);
    for (int t = 0; t < count; ++t) {
        QString song = random.pick(kSongs);
        // The second chance is drawn only when the first fails, so guests appear on 5% of the
        // remaining 90%, or 4.5% of the tracks.
        if (random.chance(10))
            song += QStringLiteral(" [encore]");
        else if (random.chance(5))
            song += QStringLiteral(" (with guest)");
        tracks << song;
    }
    return tracks.join(QStringLiteral(", "));
}

QString TypeOf(Random& random) {
    // The limits are cumulative, so a type's share is the distance from the limit before it:
    // Bootleg takes rolls 78 to 83, or 6%, and Radio Show only roll 99, or 1%.
    const int roll = random.below(100);
    if (roll < 78)
        return QStringLiteral("Concert");
    if (roll < 84)
        return QStringLiteral("Bootleg");
    if (roll < 89)
        return QStringLiteral("Album");
    if (roll < 91)
        return QStringLiteral("Interview");
    if (roll < 94)
        return QStringLiteral("Outtakes");
    if (roll < 97)
        return QStringLiteral("Video");
    if (roll < 99)
        return QStringLiteral("Soundboard");
    return QStringLiteral("Radio Show");
}

QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

QByteArray GenerateCatalog(int listings, unsigned seed) {
    Random random(seed);
    QString xml;
    // Room for about 420 characters a listing, to spare the string repeated growing. The product
    // is an int: 1,000,000 listings ask for 420,000,000.
    xml.reserve(listings * 420);
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catalog>\n");
    // Of the eight types TypeOf() can return, only the two rarest but Interview's neighbours are
    // left undeclared elsewhere, so these two are listed in the head.
    xml += QStringLiteral("\t<Type>Soundboard</Type>\n\t<Type>Radio Show</Type>\n");
    xml += QStringLiteral("\t<WebSource>https://example.org/trading</WebSource>\n");
    for (int i = 1; i <= listings; ++i) {
        QString item = QStringLiteral("\t<Item ID=\"") + QString::number(i) +
                       QStringLiteral("\" Type=\"") + TypeOf(random) + QLatin1Char('"');
        item += QStringLiteral(" Year=\"") + QString::number(1960 + random.below(61)) +
                QLatin1Char('"');
        // A day is written only with a month: 75% of the listings have a month and 80% of those a
        // day, so 60% carry a full date, 15% a month and year, and 25% the year alone. Days stop
        // at 28, which is valid in every month.
        if (random.chance(75)) {
            item += QStringLiteral(" Month=\"") + QString::number(1 + random.below(12)) +
                    QLatin1Char('"');
            if (random.chance(80))
                item += QStringLiteral(" Day=\"") + QString::number(1 + random.below(28)) +
                        QLatin1Char('"');
        }
        item += QStringLiteral(" Venue=\"") +
                Escaped(random.pick(kHalls) + QStringLiteral(", ") + random.pick(kCities)) +
                QLatin1Char('"');
        if (random.chance(30))
            item += QStringLiteral(" Show=\"") +
                    Escaped(random.pick(kSongs) + QStringLiteral(" Tour")) + QLatin1Char('"');
        // The number after the point is not padded: 75 and 5 give "75.5", and 75 and 50 give
        // "75.50".
        item += QStringLiteral(" Length=\"") + QString::number(60 + random.below(140)) +
                QLatin1Char('.') + QString::number(random.below(60)) + QLatin1Char('"');
        item += QStringLiteral(" Source=\"") + Escaped(random.pick(kSources)) + QLatin1Char('"');
        item += QStringLiteral(" Grade=\"") + random.pick(kGrades) + QLatin1Char('"');
        const QString seeder = random.pick(kSeeders);
        if (!seeder.isEmpty())
            item += QStringLiteral(" Seeder=\"") + seeder + QLatin1Char('"');
        // DateAdded and Stored are written only for a listing with a format, so a box is named for
        // 40% of 85%, or 34%, of all listings.
        if (random.chance(85)) {
            item += QStringLiteral(" Format=\"") + random.pick(kFormats) + QLatin1Char('"');
            item += QStringLiteral(" DateAdded=\"20") + Two(10 + random.below(16)) +
                    QLatin1Char('-') + Two(1 + random.below(12)) + QLatin1Char('-') +
                    Two(1 + random.below(28)) + QLatin1Char('"');
            if (random.chance(40))
                item += QStringLiteral(" Stored=\"Box ") + QString::number(1 + random.below(200)) +
                        QLatin1Char('"');
        }
        if (random.chance(1))
            item += QStringLiteral(" WrongDate=\"1\"");
        item += QStringLiteral(">\n\t\t<SetList>") + Escaped(TrackList(random)) +
                QStringLiteral("</SetList>\n");
        // The doubled backslash puts a backslash and the letter n into the XML, not a line break.
        if (random.chance(30))
            item += QStringLiteral("\t\t<Notes>First set\\nSecond set with ") +
                    Escaped(random.pick(kSongs)) + QStringLiteral("</Notes>\n");
        if (random.chance(30))
            item += QStringLiteral("\t\t<Comment>Lineage: ") + Escaped(random.pick(kSources)) +
                    QStringLiteral("\\nTransfer by ") + random.pick(kSeeders) +
                    QStringLiteral("</Comment>\n");
        item += QStringLiteral("\t</Item>\n");
        xml += item;
    }
    xml += QStringLiteral("</Catalog>\n");
    return xml.toUtf8();
}

QByteArray GeneratedFormatsIni() {
    // Covers the eight names of kFormats. Four of them are Lossless, so about half of the listings
    // that have a format, some 42% of all, fall in that class.
    return QByteArrayLiteral(
        "[Formats]\r\nAAC=Lossy\r\nCD=Lossless\r\nDVD=Video\r\nFLAC=Lossless\r\nMP3=Lossy\r\n"
        "SHN=Lossless\r\nTape=Lossy\r\nWAV=Lossless\r\n");
}
