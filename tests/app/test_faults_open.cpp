/*
 * Feeds the main window catalog files that are damaged or extreme. The refusal test starts with a
 * good catalog, tries to open a bad one over it, and checks the message, the catalog that is open
 * afterwards and the bytes of both files. The extreme contents are opened directly, and a second
 * test with the same rows takes them through save and reopening. The static helpers build the
 * contents in memory, so that the file on disk can be compared with them.
 */
#include <QDir>
#include <QRandomGenerator>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"

// Damaged and hostile catalog files: each is refused with the message for an unreadable
// catalog, or opens whole; none crashes the program or changes a byte on disk.
class FaultsOpenTest : public QObject {
    Q_OBJECT

    static QByteArray Sample() {
        // The twenty listings are what shownCount() is compared with. The doubled backslash puts a
        // backslash and an n into SetList, not a line break.
        QByteArray items;
        for (int i = 1; i <= 20; ++i)
            items += "<Item ID=\"" + QByteArray::number(i) +
                     "\" Type=\"Concert\" Year=\"1977\" Venue=\"Hall " + QByteArray::number(i) +
                     "\"><SetList>One\\nTwo</SetList></Item>\r\n";
        return "<?xml version=\"1.0\"?>\r\n<Catalog>\r\n" + items + "</Catalog>\r\n";
    }

    static QByteArray RandomBytes(int size) {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(20100615);
        QByteArray bytes(size, '\0');
        for (char& b : bytes)
            b = char(random.bounded(256));
        return bytes;
    }

    static QString Nested(int depth) {
        QString xml = QStringLiteral("<Catalog><Item ID=\"1\" Venue=\"Deep\">");
        // Each level takes 7 characters, 3 to open and 4 to close, so 8 per level plus 100 for the
        // wrapper is enough: 100,000 levels need about 700,000 of the 800,100 reserved.
        xml.reserve(depth * 8 + 100);
        for (int i = 0; i < depth; ++i)
            xml += QStringLiteral("<x>");
        for (int i = 0; i < depth; ++i)
            xml += QStringLiteral("</x>");
        return xml + QStringLiteral("</Item></Catalog>");
    }

  private slots:
    void unreadableCatalogsAreRefused_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("folder");
        QTest::newRow("0-byte file") << QByteArray() << false;
        QTest::newRow("folder") << QByteArray() << true;
        // Half of the sample ends with the root still open, whatever listing the cut falls in.
        QTest::newRow("truncated") << Sample().left(Sample().size() / 2) << false;
        QTest::newRow("random bytes") << RandomBytes(4096) << false;
        QTest::newRow("UTF-8 byte-order mark alone") << QByteArray("\xEF\xBB\xBF") << false;
        QTest::newRow("UTF-16 byte-order mark alone") << QByteArray("\xFF\xFE") << false;
        QTest::newRow("byte-order mark and blanks") << QByteArray("\xEF\xBB\xBF \r\n") << false;
    }
    void unreadableCatalogsAreRefused() {
        QFETCH(QByteArray, content);
        QFETCH(bool, folder);
        MainWindowFixture f;
        const QString good = f.folder.write(QStringLiteral("Good.xml"), Sample());
        const QString bad = f.folder.file(QStringLiteral("Bad.xml"));
        // The inner folder gives the later check something to find: it shows that the folder at
        // the catalog's path was not removed or replaced.
        if (folder)
            QVERIFY(QDir().mkpath(bad + QStringLiteral("/inside")));
        else
            f.folder.write(QStringLiteral("Bad.xml"), content);

        frmMain& w = f.start(good);
        QCOMPARE(w.shownCount(), 20);
        // Queued only now, after the good catalog has opened, so the single message counted below
        // belongs to the bad one.
        f.dialogs.answerMessage(MsgAnswer::OK);
        w.OpenCatalog(bad);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        QCOMPARE(f.dialogs.last().text.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("Error loading concert data!"));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Tapeshelf"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::OK);
        QCOMPARE(f.dialogs.last().icon, MsgIcon::None);
        QVERIFY(f.dialogs.failures().isEmpty());
        // The catalog that was open before is open again, and neither file has changed.
        QCOMPARE(w.session().path(), good);
        QCOMPARE(w.shownCount(), 20);
        // The refused file must not enter the recent list.
        QCOMPARE(w.session().recentFiles(), QStringList{good});
        QVERIFY(!w.session().isModified());
        // Closing comes before the comparison so that anything written on the way out would show
        // too.
        QVERIFY(f.close());
        QCOMPARE(ReadFileBytes(good), Sample());
        if (folder)
            QVERIFY(QFileInfo(bad + QStringLiteral("/inside")).isDir());
        else
            QCOMPARE(ReadFileBytes(bad), content);
    }

    // Extreme but well-formed catalogs open with their listing and stay as they were.
    void extremeCatalogsOpen_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("venue");
        QTest::newRow("100,000 nested elements") << Nested(100000).toUtf8() << "Deep";
        // These are 10,485,760 characters, kept as a string because the same value is the expected
        // venue.
        const QString huge(10 * 1024 * 1024, QLatin1Char('v'));
        QTest::newRow("attribute of 10 MB") << (QStringLiteral("<Catalog><Item ID=\"1\" Venue=\"") +
                                                huge + QStringLiteral("\"/></Catalog>"))
                                                   .toUtf8()
                                            << huge;
    }
    void extremeCatalogsOpen() {
        QFETCH(QByteArray, content);
        QFETCH(QString, venue);
        MainWindowFixture f;
        const QString path = f.folder.write(QStringLiteral("Big.xml"), content);
        frmMain& w = f.start(path);
        QCOMPARE(w.session().path(), path);
        QCOMPARE(w.shownCount(), 1);
        QCOMPARE(f.dialogs.asked().size(), 0);
        QCOMPARE(AttributeText(w.session().document().findItem(QStringLiteral("1")), "Venue"),
                 venue);
        QVERIFY(f.close());
        QCOMPARE(ReadFileBytes(path), content);
    }

    // Saved and opened again, such a catalog keeps its listing whole.
    void extremeCatalogsSaveAndReopen_data() { extremeCatalogsOpen_data(); }
    // Only the listing is compared after the reopening, not the bytes, since saving may lay the
    // file out differently.
    void extremeCatalogsSaveAndReopen() {
        QFETCH(QByteArray, content);
        QFETCH(QString, venue);
        MainWindowFixture f;
        const QString path = f.folder.write(QStringLiteral("Big.xml"), content);
        frmMain& w = f.start(path);
        // Nothing was edited, so the catalog is marked as changed by hand before saving.
        w.session().setModified(true);
        QVERIFY(w.session().save());
        w.OpenCatalog(path);
        QCOMPARE(w.shownCount(), 1);
        QCOMPARE(AttributeText(w.session().document().findItem(QStringLiteral("1")), "Venue"),
                 venue);
        QCOMPARE(f.dialogs.asked().size(), 0);
    }
};

QTEST_MAIN(FaultsOpenTest)
#include "test_faults_open.moc"
