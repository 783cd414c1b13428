/*
 * Checks that a catalog's unsaved changes reach the recovery file and come back from it unharmed.
 * CatalogSnapshot prints a document in pieces and writes them, RecoveryWriter decides when a
 * snapshot is taken and written, and OfferRecovery asks what to do with a file left behind. The
 * usual check loads the written file into a second CatalogDocument and compares its bytes with
 * those of the document in memory. ScriptedQuestions stands in for the user, so an unexpected
 * question can be seen afterwards. RecoveryWriter works through delays and signals, so its tests
 * run the event loop before they look at the file.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "session/BackupStore.h"
#include "session/CatalogSnapshot.h"
#include "session/RecoveryFile.h"
#include "support/modGlobal.h"

// The recovery file: unsaved changes written a few seconds after they were made, offered
// when the catalog is opened after a crash.
class RecoveryTest : public QObject {
    Q_OBJECT

    static QString Write(const QString& path, const QByteArray& bytes) {
        // QFile creates a missing file but no missing folder, so the folders above it are made
        // first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
    // A failed QVERIFY returns from this function only: the failure is recorded, but the calling
    // test goes on with its next line.
    static void SetModified(const QString& path, const QDateTime& when) {
        QFile file(path);
        // The time can only be set on an open file. ReadWrite keeps the contents, where WriteOnly
        // would empty them.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    // A catalog with texts that need escaping, across several of the snapshot's pieces.
    static QByteArray Catalog(int listings) {
        QByteArray bytes =
            "<?xml version=\"1.0\"?>\n<Catalog Version=\"1.2\" Note=\"a &amp; &quot;b&quot;\">"
            "<Type Name=\"Radio &lt;FM&gt;\"/>";
        // Listing i has ID i and stands at index i - 1 of listings(), so items[2000] is ID 2001.
        // The line feed in Venue is written as a character reference because an XML reader turns a
        // bare line break in an attribute into a space. With 0 listings only the Type and the
        // WebSource remain.
        for (int i = 1; i <= listings; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i) +
                     "\" Venue=\"Hall &amp; Co &#10;two\" Year=\"1977\"><SetList>one, two &lt;3&gt;"
                     "</SetList><Notes>\xc3\xa9t\xc3\xa9</Notes></Item><!-- between -->";
        return bytes + "<WebSource Name=\"W\" URL=\"http://x/?a=1&amp;b=2\"/></Catalog>\n";
    }

    static QDateTime Modified(const QString& path) { return QFileInfo(path).lastModified(); }

    // A writer watching a catalog of that many listings, writing after `delay` ms.
    struct Watched {
        // The order of the members matters: path is made from program, writer takes dialogs, and
        // the spy takes writer. Destruction runs the other way, so the writer goes before the
        // document it watches.
        ProgramFolder program;
        const QString path = program.file(QStringLiteral("Backups/Shows 1/Shows recovery.xml"));
        CatalogDocument document;
        ScriptedQuestions dialogs;
        RecoveryWriter writer{dialogs};
        QSignalSpy written{&writer, &RecoveryWriter::written};
        // Declared after document, so the document exists when the constructor loads the catalog
        // into it. The result is kept for the test to check, as a QVERIFY in the constructor would
        // leave only the constructor.
        bool loaded;
        Watched(int listings, int delay) : loaded(document.loadBytes(Catalog(listings))) {
            writer.setDelay(delay);
            writer.watch(path, &document.document());
        }
    };

    // Whole seconds, so the time comes back unchanged from a file system that stores no fractions.
    // The question shows it as 19:30:05, and the file set aside carries it as 19.30.05.
    const QDateTime at_{QDate(2026, 12, 18), QTime(19, 30, 5)};

  private slots:
    void snapshotReadsBackAsTheSameCatalog_data() {
        QTest::addColumn<int>("listings");
        QTest::newRow("empty") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("many pieces") << 4321;
    }
    void snapshotReadsBackAsTheSameCatalog() {
        QFETCH(int, listings);
        CatalogDocument original;
        QVERIFY(original.loadBytes(Catalog(listings)));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("r.xml"));
        const CatalogSnapshot snapshot = CatalogSnapshot::take(original.document());
        QVERIFY(snapshot.writeFile(path));
        // The snapshot knows its length without looking at the file, so this compares the promised
        // size with the bytes that reached the disk.
        QCOMPARE(QFileInfo(path).size(), snapshot.size());
        CatalogDocument read;
        QVERIFY(read.load(path));
        QCOMPARE(read.toBytes(), original.toBytes());
        QCOMPARE(read.listings().size(), listings);
    }

    // After a snapshot went into its file, the next one prints only the pieces whose
    // listings changed and copies the rest from that file; what it does not see at once
    // (the children at either end, a listing it does not hold) is printed whole.
    void snapshotsTakenFromTheFileAreTheDocument_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("appended");  // as the steps tell
        // A number of 0 or more also says that takeChanged succeeds. With -1 it has to return no
        // snapshot, and the test takes a whole one instead.
        QTest::addColumn<int>("printed");   // -1: all
        // The row's name is also the value the test branches on, by the whole name, its start or
        // its end. Renaming a row can move it to another branch or to none, and then the document
        // stays unchanged, as for "nothing".
        const auto row = [](const char* change, int appended, int printed) {
            QTest::newRow(change) << QString::fromLatin1(change) << appended << printed;
        };
        row("nothing", 0, 0);
        row("one listing", 0, 1);
        // A listing named twice still costs one printed piece, so the list of changes may hold
        // duplicates.
        row("one listing twice", 0, 1);
        row("two pieces", 0, 2);
        row("last child removed", 0, -1);
        row("type appended", 0, -1);
        row("first child removed", 0, -1);
        row("not a child", 0, -1);
        row("two appended", 2, 1);
        row("two appended, one changed", 2, 2);
        // The number told has to fit the children found. Two appended but told as 1 or 3, or one
        // inserted in the middle and told as appended, gives no snapshot from the file.
        row("two appended, told one", 1, -1);
        row("two appended, told three", 3, -1);
        row("one inserted, told appended", 1, -1);
    }
    void snapshotsTakenFromTheFileAreTheDocument() {
        QFETCH(QString, change);
        QFETCH(int, appended);
        QFETCH(int, printed);
        CatalogDocument document;
        QVERIFY(document.loadBytes(Catalog(4321)));  // nine pieces
        // These are handles that own nothing. They keep their nodes when siblings are inserted or
        // removed, so items[2000] stays the same listing whatever the row does to the children
        // around it.
        const QVector<pugi::xml_node> items = document.listings();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("r.xml"));
        const CatalogSnapshot first = CatalogSnapshot::take(document.document());
        QVERIFY(first.writeFile(path));

        // Supplies the foreign node for "not a child". It is declared out here because the node is
        // only a handle, and its document has to outlive the call to takeChanged.
        CatalogDocument other;
        QVERIFY(other.loadBytes(Catalog(1)));
        std::vector<pugi::xml_node> changed;
        pugi::xml_node root = document.catalog();
        if (change.startsWith(QLatin1String("one listing"))) {
            // The longer text makes this piece grow, so the pieces behind it begin at other places
            // in the new file than in the old one.
            SetAttributeText(items[2000], "Venue", QStringLiteral("A hall of a much longer name"));
            changed = {items[2000]};
            if (change.endsWith(QLatin1String("twice")))
                changed.push_back(items[2000]);
        } else if (change == QLatin1String("two pieces")) {
            SetElementText(items[10].child("Notes"), QStringLiteral("n & <m>"));
            // items is const and remove_attribute is not a const member, so it is called on a copy
            // of the handle. The copy names the same node, so the document does change.
            pugi::xml_node(items[4000]).remove_attribute("Year");
            // Named against document order, so the caller of takeChanged need not sort its
            // changes.
            changed = {items[4000], items[10]};
        } else if (change == QLatin1String("last child removed")) {
            // This is the WebSource. Nothing is put into changed, so takeChanged has to notice by
            // itself that the end of the catalog is different.
            root.remove_child(root.last_child());
        } else if (change == QLatin1String("type appended")) {
            SetElementText(root.append_child("Type"), QStringLiteral("Radio"));
        } else if (change == QLatin1String("first child removed")) {
            root.remove_child(root.first_child());
        } else if (change == QLatin1String("not a child")) {
            SetAttributeText(items[5], "Venue", QStringLiteral("Club"));
            changed = {items[5], other.listings()[0]};
        } else if (change.startsWith(QLatin1String("two appended"))) {
            for (const char* id : {"9001", "9002"})
                SetAttributeText(root.append_child("Item"), "ID", QString::fromLatin1(id));
            if (change.endsWith(QLatin1String("changed"))) {
                SetAttributeText(items[100], "Venue", QStringLiteral("Club"));
                changed = {items[100]};
            }
        } else if (change == QLatin1String("one inserted, told appended")) {
            // The new child goes into the middle and the last child stays what it was, which does
            // not fit the one appended child that this row tells.
            SetAttributeText(root.insert_child_before("Item", items[100]), "ID",
                             QStringLiteral("9001"));
        }
        // asWritten ties the first snapshot to the file's modification time, so that time is read
        // after writeFile. The new snapshot relies on the file for the pieces it did not print, so
        // the file has to stay as it is until the next write.
        const std::optional<CatalogSnapshot> changedOnly = CatalogSnapshot::takeChanged(
            document.document(), first.asWritten(Modified(path)), changed, appended);
        QCOMPARE(changedOnly.has_value(), printed >= 0);
        const CatalogSnapshot second =
            changedOnly ? *changedOnly : CatalogSnapshot::take(document.document());
        if (changedOnly)
            QCOMPARE(second.printedPieces(), printed);
        QVERIFY(second.canCopyFrom(path));
        // The snapshot copies from the very file it replaces, so the old contents have to stay
        // readable until the new ones are complete.
        QVERIFY(second.writeFile(path));
        QCOMPARE(QFileInfo(path).size(), second.size());
        CatalogDocument read;
        QVERIFY(read.load(path));
        QCOMPARE(read.toBytes(), document.toBytes());

        // Taken again from that file, with the pieces' places moved by the change.
        SetAttributeText(items[3000], "Venue", QStringLiteral("Stadium"));
        // A second change is put on top of a snapshot that may itself be partly copied; a wrong
        // place kept for a piece would bring wrong bytes into the third file. value() throws when
        // no snapshot comes back, which fails the test.
        const CatalogSnapshot third =
            CatalogSnapshot::takeChanged(document.document(), second.asWritten(Modified(path)),
                                         {items[3000]})
                .value();
        QCOMPARE(third.printedPieces(), 1);
        QVERIFY(third.writeFile(path));
        QVERIFY(read.load(path));
        QCOMPARE(read.toBytes(), document.toBytes());

        // A file that another program wrote is no file to copy from.
        const CatalogSnapshot fourth =
            CatalogSnapshot::takeChanged(document.document(), third.asWritten(Modified(path)),
                                         {items[1]})
                .value();
        QVERIFY(fourth.canCopyFrom(path));
        // Stadium and Stadion both have seven letters, so the file keeps its size and the time has
        // to give the change away.
        Write(path, ReadFileBytes(path).replace("Stadium", "Stadion"));
        // A fixed time is set because the rewrite could fall within the same clock step as the
        // last write and leave the time as it was.
        SetModified(path, at_);
        QVERIFY(!fourth.canCopyFrom(path));
        QFile::remove(path);
        QVERIFY(!fourth.canCopyFrom(path));
        // A whole snapshot has printed everything itself, so even a missing file does not stand in
        // its way.
        QVERIFY(CatalogSnapshot::take(document.document()).canCopyFrom(path));
    }

    void aCancelledWriteLeavesTheOldFile() {
        CatalogDocument document;
        QVERIFY(document.loadBytes(Catalog(3)));
        QTemporaryDir folder;
        const QString path = Write(folder.filePath(QStringLiteral("r.xml")), "old");
        // The flag is up before the write begins, so the result does not depend on timing.
        const std::atomic<bool> cancel{true};
        QVERIFY(!CatalogSnapshot::take(document.document()).writeFile(path, &cancel));
        QCOMPARE(ReadFileBytes(path), QByteArray("old"));
    }

    void recoveryIsOffered_data() {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<bool>("olderThanCatalog");
        QTest::newRow("yes") << MsgAnswer::Yes << false;
        QTest::newRow("no") << MsgAnswer::No << false;
        QTest::newRow("older, yes") << MsgAnswer::Yes << true;
        QTest::newRow("older, no") << MsgAnswer::No << true;
    }
    void recoveryIsOffered() {
        QFETCH(MsgAnswer, answer);
        QFETCH(bool, olderThanCatalog);
        ProgramFolder program;
        QTemporaryDir catalogs;
        const QString catalog = Write(catalogs.filePath(QStringLiteral("Shows.xml")), Catalog(1));
        const BackupStore store(program.path());
        // The catalog holds one listing and the recovery file two, so the contents tell later
        // which file is which, wherever they were moved.
        const QString recovery = Write(RecoveryPath(store, catalog), Catalog(2));
        QCOMPARE(QFileInfo(recovery).dir().path(), store.folderFor(catalog));
        SetModified(recovery, at_);
        // One minute either side of 19:30:05. The older case gives the catalog 19:31:05, which the
        // question then names; the other gives 19:29:05, which it leaves out.
        const QDateTime catalogTime = olderThanCatalog ? at_.addSecs(60) : at_.addSecs(-60);
        SetModified(catalog, catalogTime);

        ScriptedQuestions dialogs;
        dialogs.answerMessage(answer);
        const QString chosen = OfferRecovery(store, catalog, dialogs);
        QCOMPARE(dialogs.failures(), QStringList());
        QCOMPARE(dialogs.asked().size(), 1);
        QString expected = QStringLiteral(
            "Tapeshelf was not closed properly. Recover the unsaved "
            "changes of Shows from 2026-12-18 19:30:05?");
        if (olderThanCatalog)
            expected += QStringLiteral(
                "\r\n\r\nThe catalog file was saved after these changes were made (at 2026-12-18 "
                "19:31:05), perhaps by another program. Recovering opens the changes in its place; "
                "the file stays as it is until you save.");
        QCOMPARE(dialogs.last().text, expected);
        QCOMPARE(dialogs.last().title, kProgramTitle);
        QCOMPARE(dialogs.last().buttons, MsgButtons::YesNo);
        QCOMPARE(dialogs.last().icon, MsgIcon::Question);
        // Neither answer touches the catalog file. Yes only returns the path of the recovery file,
        // to be opened in the catalog's place.
        QCOMPARE(ReadFileBytes(catalog), Catalog(1));

        if (answer == MsgAnswer::Yes) {
            QCOMPARE(chosen, recovery);
            QCOMPARE(ReadFileBytes(recovery), Catalog(2));
            return;
        }
        // No keeps the changes aside under a name of their own; the next open asks nothing.
        QVERIFY(chosen.isEmpty());
        QVERIFY(!QFileInfo::exists(recovery));
        const QString aside =
            store.folderFor(catalog) + QStringLiteral("/Shows recovery 2026-12-18 19.30.05.xml");
        QCOMPARE(ReadFileBytes(aside), Catalog(2));
        QVERIFY(OfferRecovery(store, catalog, dialogs).isEmpty());
        QCOMPARE(dialogs.asked().size(), 1);

        // A second declined file of the same time does not replace the first.
        Write(recovery, Catalog(3));
        SetModified(recovery, at_);
        dialogs.answerMessage(MsgAnswer::No);
        QVERIFY(OfferRecovery(store, catalog, dialogs).isEmpty());
        QCOMPARE(ReadFileBytes(aside), Catalog(2));
        QCOMPARE(ReadFileBytes(store.folderFor(catalog) +
                               QStringLiteral("/Shows recovery 2026-12-18 19.30.05 (2).xml")),
                 Catalog(3));
    }

    void nothingIsOfferedWithoutARecoveryFile() {
        ProgramFolder program;
        ScriptedQuestions dialogs;
        QVERIFY(OfferRecovery(BackupStore(program.path()),
                              program.file(QStringLiteral("Shows.xml")), dialogs)
                    .isEmpty());
        QCOMPARE(dialogs.asked().size(), 0);
    }

    void changesAreWrittenAfterTheDelayAndDiscarded() {
        // The delay is 20 ms, so the waits of 60 ms below last three delays, long enough for an
        // unwanted write to show itself.
        Watched w(5, 20);
        QVERIFY(w.loaded);
        RecoveryWriter& writer = w.writer;
        const QString& path = w.path;

        // Nothing is written while there are no changes.
        QTest::qWait(60);
        QVERIFY(!QFileInfo::exists(path));

        writer.changed();
        QVERIFY(writer.hasUnwrittenChanges());
        // The spy's wait counts only signals that arrive after it is called. The 5000 ms are a
        // limit, and it returns as soon as the signal comes.
        QVERIFY(w.written.wait(5000));
        QVERIFY(!writer.hasUnwrittenChanges());
        CatalogDocument read;
        QVERIFY(read.load(path));
        QCOMPARE(read.toBytes(), w.document.toBytes());

        // A later change is written in turn.
        SetAttributeText(w.document.listings()[0], "Venue", QStringLiteral("Later"));
        writer.changed();
        QVERIFY(w.written.wait(5000));
        QVERIFY(read.load(path));
        QCOMPARE(AttributeText(read.listings()[0], "Venue"), QStringLiteral("Later"));

        writer.discard();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!writer.hasUnwrittenChanges());
        QTest::qWait(60);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(w.dialogs.asked().size(), 0);
    }

    // The writer takes a listing's change from the file it wrote last; when that file was
    // changed by someone else since, it takes the whole document again without a word.
    void listingChangesAreWrittenFromTheLastFile() {
        Watched w(3000, 10);
        QVERIFY(w.loaded);
        RecoveryWriter& writer = w.writer;
        const QString& path = w.path;
        const auto writtenAsTheDocument = [&] {
            QVERIFY(w.written.wait(5000));
            CatalogDocument read;
            QVERIFY(read.load(path));
            QCOMPARE(read.toBytes(), w.document.toBytes());
        };
        writer.changed();
        writtenAsTheDocument();

        const pugi::xml_node item = w.document.listings()[1500];
        SetAttributeText(item, "Venue", QStringLiteral("Later"));
        writer.listingChanged(item);
        writtenAsTheDocument();

        // This file lacks the 3000 listings, so pieces copied from it could not give the document.
        // The comparison that follows shows that they were printed again.
        Write(path, "<Catalog/>");
        SetAttributeText(item, "Venue", QStringLiteral("Later still"));
        writer.listingChanged(item);
        writtenAsTheDocument();
        QVERIFY(!writer.hasUnwrittenChanges());
        QCOMPARE(w.dialogs.asked().size(), 0);
    }

    // A whole snapshot is taken in turns between the window's events: listings typed into
    // meanwhile are printed again at the end, and a listing removed meanwhile starts it anew.
    void aWholeSnapshotTakenInTurnsIsTheDocument() {
        Watched w(4321, 60000);  // five pieces, written when the test says
        QVERIFY(w.loaded);
        RecoveryWriter& writer = w.writer;
        writer.setTurnLength(std::chrono::milliseconds(0));  // a piece at a time
        const QVector<pugi::xml_node> items = w.document.listings();
        const auto type = [&](int listing, const char* venue) {
            SetAttributeText(items[listing], "Venue", QString::fromLatin1(venue));
            writer.listingChanged(items[listing]);
        };
        // The text in after names the step in a failure message, since the same checks serve four
        // steps.
        const auto fileIsTheDocument = [&](const char* after) {
            QVERIFY2(w.written.wait(5000), after);
            QVERIFY2(!writer.isTakingInTurns(), after);
            CatalogDocument read;
            QVERIFY2(read.load(w.path), after);
            QVERIFY2(read.toBytes() == w.document.toBytes(), after);
        };

        writer.changed();
        QVERIFY(writer.writeNow());
        QVERIFY(writer.isTakingInTurns());
        type(10, "Printed before");  // in the piece the first turn took
        // Lets the snapshot go on without waiting for its end, so that the next changes fall
        // between two turns.
        QCoreApplication::processEvents();
        QVERIFY(writer.isTakingInTurns());
        type(10, "Printed before, twice");
        type(4000, "Not printed yet");
        fileIsTheDocument("typed between turns");

        type(2000, "Taken from the file");  // the snapshot in turns noted the children
        // Only a listing has changed since the last write, so the snapshot is taken at once from
        // that file and needs no turns.
        QVERIFY(writer.writeNow());
        QVERIFY(!writer.isTakingInTurns());
        fileIsTheDocument("typed after");

        writer.changed();
        QVERIFY(writer.writeNow());
        QCoreApplication::processEvents();
        // items[500] must not be used from here on, as its node is gone; the steps below use
        // indices 20 and 30 only. The removal is reported with changed(), since listingChanged
        // speaks of one listing and not of the list.
        w.document.catalog().remove_child(items[500]);  // a piece taken already
        writer.changed();
        type(20, "After the removal");
        fileIsTheDocument("removed between turns");

        // Waiting for the write takes what is left of the snapshot at once.
        writer.changed();
        QVERIFY(writer.writeNow());
        type(30, "Before the wait");
        // The written signal still has to come after this returns: fileIsTheDocument waits for a
        // new one and would not count a signal sent earlier.
        writer.waitForWrite();
        QVERIFY(!writer.isTakingInTurns());
        fileIsTheDocument("waited for");
        QCOMPARE(w.dialogs.asked().size(), 0);
    }

    void aDiscardDuringAWriteLeavesNoFile() {
        // With 20000 listings the work is still under way when discard comes, and no events run
        // between writeNow and discard.
        Watched w(20000, RecoveryWriter::kDefaultDelayMs);
        QVERIFY(w.loaded);
        w.writer.changed();
        QVERIFY(w.writer.writeNow());
        w.writer.discard();
        // Runs the events that the dropped write may have left behind, so a late signal or file
        // would be noticed.
        QTest::qWait(50);
        QVERIFY(!QFileInfo::exists(w.path));
        QCOMPARE(w.written.count(), 0);
        QCOMPARE(w.dialogs.asked().size(), 0);
    }

    void aFailedWriteIsReportedOnce() {
        ProgramFolder program;
        // A plain file takes the name of a folder in the recovery path, so the folders cannot be
        // made and the writes fail.
        program.write(QStringLiteral("Backups"), "in the way");
        const QString path = program.file(QStringLiteral("Backups/Shows 1/Shows recovery.xml"));
        CatalogDocument document;
        QVERIFY(document.loadBytes(Catalog(2)));
        ScriptedQuestions dialogs;
        dialogs.answerMessage(MsgAnswer::OK);
        RecoveryWriter writer(dialogs);
        writer.setDelay(10);
        QSignalSpy failed(&writer, &RecoveryWriter::writeFailed);
        writer.watch(path, &document.document());
        writer.changed();
        QVERIFY(failed.wait(5000));
        // Retried after another delay, silently.
        QVERIFY(failed.wait(5000));
        QCOMPARE(dialogs.failures(), QStringList());
        QCOMPARE(dialogs.asked().size(), 1);
        QVERIFY(dialogs.last().text.startsWith(
            QStringLiteral("The unsaved changes could not be written to the recovery file ") +
            QDir::toNativeSeparators(path) + QLatin1Char(':')));
        QCOMPARE(dialogs.last().icon, MsgIcon::Exclamation);
        // After two failures the changes still count as unwritten, so a later try can write them.
        QVERIFY(writer.hasUnwrittenChanges());
    }
};

// QCoreApplication gives the event loop that the delays and spies need, without a window system.
// The moc output is included below because the Q_OBJECT class stands in this source file and not
// in a header.
QTEST_GUILESS_MAIN(RecoveryTest)
#include "test_recovery.moc"
