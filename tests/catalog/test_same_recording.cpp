#include <QHash>
#include <QTest>
#include <pugixml.hpp>

#include "catalog/SameRecording.h"

// The rule by which imports, scans and comparisons find a recording already catalogued.
class SameRecordingTest : public QObject {
    Q_OBJECT

    static bool Same(const char* a, const char* b) {
        pugi::xml_document doc;
        const std::string xml = std::string("<Catalog>") + a + b + "</Catalog>";
        doc.load_string(xml.c_str());
        const pugi::xml_node first = doc.first_child().first_child();
        return IsSameRecording(first, first.next_sibling());
    }

  private slots:
    void folding_data() {
        QTest::addColumn<QString>("venue");
        QTest::addColumn<QString>("folded");
        QTest::newRow("case") << "Barton HALL"
                              << "barton hall";
        QTest::newRow("accents") << "Olympia, Paris — Théâtre"
                                 << "olympia paris theatre";
        QTest::newRow("punctuation left out") << "Winterland, S.F. (CA)"
                                              << "winterland sf ca";
        QTest::newRow("apostrophe") << "Bill Graham's"
                                    << "bill grahams";
        QTest::newRow("dashes and slashes part words") << "Hall-Cornell/Ithaca_NY"
                                                       << "hall cornell ithaca ny";
        QTest::newRow("runs of blanks") << "  Barton \t  Hall  "
                                        << "barton hall";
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

    void listings_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("same");
        const QByteArray hall =
            "<Item Type='Concert' Year='1977' Month='5' Day='8' Venue='Barton Hall'/>";
        QTest::newRow("identical") << hall << hall << true;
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
        QTest::newRow("both days missing")
            << QByteArray("<Item Year='1977' Month='5' Day='0' Venue='Hall'/>")
            << QByteArray("<Item Year='1977' Month='5' Venue='Hall'/>") << true;
        QTest::newRow("day and month not confused")
            << QByteArray("<Item Type='Album' Year='1994' Day='7' Venue='X'/>")
            << QByteArray("<Item Type='Album' Year='1994' Month='7' Venue='X'/>") << false;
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
        QCOMPARE(byKey.size(), 2);
        QCOMPARE(
            byKey.value(SameRecordingKey(u"Concert", *ReadDate(u"May 8, 1977"), u"Barton Hall, ")),
            1);
        QCOMPARE(byKey.value(SameRecordingKey(u"Album", *ReadDate(u"1977"), u"BARTON HALL")), 2);
        QVERIFY(!byKey.contains(SameRecordingKey(u"", *ReadDate(u"1977-05"), u"Barton Hall")));
    }
};

QTEST_GUILESS_MAIN(SameRecordingTest)
#include "test_same_recording.moc"
