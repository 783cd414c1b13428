/*
 * Opens catalogs whose identifiers are negative, textual, duplicated or too large, adds three
 * listings through the window and checks the identifiers they get, in memory and again in the
 * saved file. Each data row gives the listings, the number of messages expected on opening and the
 * identifiers to be handed out, in order.
 */
#include <QAction>
#include <QSet>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "support/modGlobal.h"

// Identifiers a program never writes, in catalogs that travelled: listings added to them
// through the window get identifiers no other listing reads as, inside the 32-bit range,
// and Save keeps every listing that was there.
class FaultsIdsTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const QByteArray& items) {
        return "<?xml version=\"1.0\"?>\r\n<Catalog>" + items + "</Catalog>\r\n";
    }

    // Keeps document order and the text as stored, so ' 3' and '08' come back unchanged and
    // duplicates appear twice.
    static QStringList Ids(const CatalogDocument& document) {
        QStringList ids;
        for (const pugi::xpath_node& found : document.selectNodes(QStringLiteral("/Catalog/Item")))
            ids << AttributeText(found.node(), "ID");
        return ids;
    }

  private slots:
    void newListingsGetUnusedIdentifiers_data() {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<int>("skippedMessages");  // the one naming listings not shown
        QTest::addColumn<QStringList>("added");
        // The blank in ' 3' and the sign in '+4' do not hide the numbers 3 and 4, so both count as
        // taken: after 1 and 2 the next free number is 5.
        QTest::newRow("negative, not a number, duplicated, beyond 32 bits")
            << QByteArray(
                   "<Item ID='-5' Venue='Minus'/><Item ID='abc' Venue='Letters'/>"
                   "<Item ID='7' Venue='Seven'/><Item ID='7' Venue='Seven again'/>"
                   "<Item ID='99999999999' Venue='Huge'/><Item ID='08' Venue='Eight'/>"
                   "<Item ID=' 3' Venue='Blank'/><Item ID='+4' Venue='Plus'/>")
            << 1 << QStringList{"1", "2", "5"};
        // 2147483647 is the largest signed 32-bit number. It goes to the first new listing, and
        // the next two start again from 1 instead of overflowing.
        QTest::newRow("at the end of the 32-bit range")
            << QByteArray("<Item ID='2147483646' Venue='Last but one'/>") << 0
            << QStringList{"2147483647", "1", "2"};
        QTest::newRow("beyond 64 bits")
            << QByteArray(
                   "<Item ID='1' Venue='One'/>"
                   "<Item ID='123456789012345678901234567890' Venue='Far'/>")
            << 0 << QStringList{"2", "3", "4"};
    }
    void newListingsGetUnusedIdentifiers() {
        QFETCH(QByteArray, items);
        QFETCH(int, skippedMessages);
        QFETCH(QStringList, added);
        MainWindowFixture f;
        for (int i = 0; i < skippedMessages; ++i)
            f.dialogs.answerMessage(MsgAnswer::OK);
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), Catalog(items));
        frmMain& w = f.start(path);
        w.show();
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), skippedMessages);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::ErrorReport), 0);
        const QStringList before = Ids(w.session().document());

        // Two new listings and a copy of the second one.
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        Find<QAction>(w, "mnuFileNewSource")->trigger();
        Find<QAction>(w, "mnuEditCopyListing")->trigger();
        QCOMPARE(f.dialogs.failures(), QStringList());
        // Comparing with before + added also shows that the old identifiers are untouched and that
        // new listings go to the end.
        QCOMPARE(Ids(w.session().document()), before + added);
        QVERIFY(w.session().save());

        CatalogDocument saved;
        QVERIFY(saved.load(path));
        QCOMPARE(Ids(saved), before + added);
        // No added identifier reads as the number of any other listing.
        for (const QString& id : added) {
            // The count takes in the added listing itself, so exactly 1 is right. Comparing as
            // numbers would catch a new 3 beside the old ' 3', which differ as text.
            int sameNumber = 0;
            for (const QString& other : Ids(saved))
                sameNumber += LeadingNumber(other) == id.toLongLong();
            QVERIFY2(sameNumber == 1, qPrintable(id));
        }
    }
};

QTEST_MAIN(FaultsIdsTest)
#include "test_faults_ids.moc"
