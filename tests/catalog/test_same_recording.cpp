/*
 * Pins down when two listings count as the same recording. The tests take the rule in layers: how
 * a venue's text folds, how the key built straight from an XML node agrees with the key built from
 * loose values, how two nodes compare, and how a row read from a list finds a listing through a
 * hash of keys. Slots ending in _data fill the table that Qt Test feeds row by row to the slot of
 * the same name, so column names and types must match the QFETCH lines there.
 */
#include <QHash>
#include <QTest>
#include <pugixml.hpp>

#include "catalog/SameRecording.h"

// The rule by which imports, scans and comparisons find a recording already catalogued.
class SameRecordingTest : public QObject {
    Q_OBJECT

    static bool Same(const char* a, const char* b) {
        // Nodes are mere handles into doc, so the comparison has to finish before doc goes out of
        // scope; a bool is returned, not a node.
        pugi::xml_document doc;
        const std::string xml = std::string("<Catalog>") + a + b + "</Catalog>";
        doc.load_string(xml.c_str());
        const pugi::xml_node first = doc.first_child().first_child();
        // a has to hold exactly one element: with two, the sibling compared would be the second of
        // a, and b would not be looked at.
        return IsSameRecording(first, first.next_sibling());
    }

  private slots:
    void folding_data() {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("folded");
        QTest::newRow("case") << "Barton HALL"
                              << "barton hall";
        // Three rules at once: the comma vanishes, the dash and the blanks around it become one
        // blank, and é and â lose their marks.
        QTest::newRow("accents") << "Olympia, Paris — Théâtre"
                                 << "olympia paris theatre";
        // Full stops leave no blank behind, so S.F. becomes sf and not s f.
        QTest::newRow("punctuation left out") << "Winterland, S.F. (CA)"
                                              << "winterland sf ca";
        QTest::newRow("apostrophe") << "Bill Graham's"
                                    << "bill grahams";
        // Unlike full stops and apostrophes, the hyphen, slash and underscore each turn into a
        // blank.
        QTest::newRow("dashes and slashes part words") << "Hall-Cornell/Ithaca_NY"
                                                       << "hall cornell ithaca ny";
        QTest::newRow("runs of blanks") << "  Barton \t  Hall  "
                                        << "barton hall";
        // Nothing is left to compare here; the result is empty, without a stray blank.
        QTest::newRow("only punctuation") << " .,; "
                                          << "";
        QTest::newRow("other scripts keep their letters") << "Зал Москва"
                                                          << "зал москва";
    }
    void folding() {
        QFETCH(QString, venue);
        QFETCH(QString, folded);
        QCOMPARE(FoldVenue(venue), folded);
    }

    // Venues of ASCII characters alone fold without the character tables; they must fold as
    // the full rule does. A combining mark at the end sends a text down the full rule and is
    // itself left out, so both roads see the same letters.
    void asciiFoldsAsTheFullRule() {
        // The character under test stands between two letters, so it shows whether it is kept,
        // dropped or parts words: a hyphen gives "ab cd 9", a full stop "abcd 9". The range takes
        // in NUL and the other control characters.
        for (char16_t c = 0; c < 128; ++c) {
            const QString text = QStringLiteral("Ab") + QChar(c) + QStringLiteral("cD 9");
            QCOMPARE(FoldVenue(text), FoldVenue(text + QChar(0x0301)));
        }
    }

    // A listing's key is made from short ASCII values without allocations; it must be the
    // key of the same values read as text, whatever they hold.
    void listingKeyAsTheValues_data() {
        QTest::addColumn<QStringList>("values");  // Type, Year, Month, Day, Venue
        QTest::newRow("ascii") << QStringList{"Album", "1977", "05", "8", "Barton Hall, NY"};
        // Numbers with a leading blank, a trailing letter, a minus sign or no digits: whatever one
        // road reads from them, the other must read too.
        QTest::newRow("catalog type, blanks") << QStringList{"Soundboard", " 77x", "", "-3", "a_b"};
        QTest::newRow("accents") << QStringList{"", "1980", "3", "1", "Théâtre"};
        QTest::newRow("long venue") << QStringList{"", "1980", "3", "1", QString(300, 'V')};
        // Twenty digits do not fit in 64 bits, so both roads have to treat overflow alike, in
        // either direction.
        QTest::newRow("huge numbers")
            << QStringList{"Video", "-99999999999999999999", "99999999999999999999", "", ""};
    }
    void listingKeyAsTheValues() {
        QFETCH(QStringList, values);
        pugi::xml_document doc;
        pugi::xml_node item = doc.append_child("Item");
        // The order must match the values column, since the loop pairs names and values by index.
        const char* names[] = {"Type", "Year", "Month", "Day", "Venue"};
        for (int i = 0; i < 5; ++i)
            item.append_attribute(names[i]).set_value(values[i].toUtf8().constData());
        QCOMPARE(SameRecordingKey(item),
                 SameRecordingKeyOfValues(values[0], values[1], values[2], values[3], values[4]));
        // A repeated attribute: the first one counts, as everywhere in the program.
        item.append_attribute("Venue").set_value("Somewhere else");
        // In the "huge numbers" row the first Venue is empty and still wins over the second:
        // present but empty is not the same as absent.
        QCOMPARE(SameRecordingKey(item),
                 SameRecordingKeyOfValues(values[0], values[1], values[2], values[3], values[4]));
    }

    void listings_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        const QByteArray hall =
            "<Item Type='Concert' Year='1977' Month='5' Day='8' Venue='Barton Hall'/>";
        QTest::newRow("identical") << hall << hall << true;
        // Month 05 equals 5, so months compare as numbers. Source and Format differ from the first
        // listing and play no part.
        QTest::newRow("venue folded") << hall
                                      << QByteArray(
                                             "<Item Type='Concert' Year='1977' Month='05' Day='8' "
                                             "Venue='barton  hall.' Source='SBD' Format='FLAC'/>")
                                      << true;
        QTest::newRow("missing type and catalog type are concerts")
            << QByteArray("<Item Year='1977' Month='5' Day='8' Venue='Barton Hall'/>")
            << QByteArray(
                   "<Item Type='Soundboard' Year='1977' Month='5' Day='8' "
                   "Venue='Barton Hall'/>")
            << true;
        // Date and venue agree, so the type alone has to part these two.
        QTest::newRow("other type group")
            << hall
            << QByteArray(
                   "<Item Type='Bootleg' Year='1977' Month='5' Day='8' "
                   "Venue='Barton Hall'/>")
            << false;
        QTest::newRow("missing day matches only a missing day")
            << hall
            << QByteArray("<Item Type='Concert' Year='1977' Month='5' Venue='Barton Hall'/>")
            << false;
        // A day of 0 is the same as no day at all.
        QTest::newRow("both days missing")
            << QByteArray("<Item Year='1977' Month='5' Day='0' Venue='Hall'/>")
            << QByteArray("<Item Year='1977' Month='5' Venue='Hall'/>") << true;
        // Both listings hold a year and a single 7. A key that ran the numbers together without
        // keeping their places would make them equal.
        QTest::newRow("day and month not confused")
            << QByteArray("<Item Type='Album' Year='1994' Day='7' Venue='X'/>")
            << QByteArray("<Item Type='Album' Year='1994' Month='7' Venue='X'/>") << false;
        // The whole folded venue counts; sharing its beginning is not enough.
        QTest::newRow("other venue") << hall
                                     << QByteArray(
                                            "<Item Type='Concert' Year='1977' Month='5' Day='8' "
                                            "Venue='Barton Hall Annex'/>")
                                     << false;
    }
    void listings() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, same);
        QCOMPARE(Same(a.constData(), b.constData()), same);
        // The rule has to give the same answer with the sides exchanged.
        QCOMPARE(Same(b.constData(), a.constData()), same);
    }

    // A row read from a file, with its date from the date reader, finds the listing.
    void rowsFindListings() {
        pugi::xml_document doc;
        doc.load_string(
            "<Catalog><Item ID='1' Year='1977' Month='5' Day='8' Venue='Barton Hall'/>"
            "<Item ID='2' Type='Album' Year='1977' Venue='Barton Hall'/></Catalog>");
        QHash<QString, int> byKey;
        for (pugi::xml_node item : doc.first_child().children("Item"))
            byKey.insert(SameRecordingKey(item), item.attribute("ID").as_int());
        // Inserting under an equal key would replace the earlier value, so a size of 2 proves that
        // the two listings got different keys.
        QCOMPARE(byKey.size(), 2);
        // Listing 1 has no Type, yet a row of type Concert finds it; the trailing comma and blank
        // of the venue fold away. ReadDate's result is dereferenced unchecked, so the dates
        // written here must be readable ones.
        QCOMPARE(
            byKey.value(SameRecordingKey(u"Concert", *ReadDate(u"May 8, 1977"), u"Barton Hall, ")),
            1);
        QCOMPARE(byKey.value(SameRecordingKey(u"Album", *ReadDate(u"1977"), u"BARTON HALL")), 2);
        // An empty type counts as a concert, so what keeps this row from listing 1 is the missing
        // day against day 8.
        QVERIFY(!byKey.contains(SameRecordingKey(u"", *ReadDate(u"1977-05"), u"Barton Hall")));
    }
};

// A core application without a display is enough here. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(SameRecordingTest)
#include "test_same_recording.moc"
