#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "session/CatalogSession.h"
#include "session/CatalogSteps.h"
#include "session/RecoveryFile.h"
#include "support/clsINI.h"

// What keeps the user's work safe in the session: the backups Save keeps, the recovery
// file of unsaved changes, and the modified state that follows the history.
class SessionSafetyTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const QByteArray& venue) {
        return "<?xml version=\"1.0\"?>\n<Catalog><Item ID=\"1\" Venue=\"" + venue +
               "\"/><Item ID=\"2\"/></Catalog>\n";
    }

    struct Fixture {
        ProgramFolder folder;
        ScriptedQuestions dialogs;
        clsINI settings{dialogs};
        CatalogSession session{dialogs, folder.path()};
        QString path;
        Fixture() {
            settings.LoadINI(folder.file(QStringLiteral("tapeshelf.ini")));
            session.setSettings(&settings);
            path = folder.write(QStringLiteral("Shows.xml"), Catalog("Hall"));
        }
        // The venue of listing 1 typed, as the panel records it.
        void setVenue(const QString& venue) {
            const pugi::xml_node item = session.document().findItem(QStringLiteral("1"));
            const FieldChange change = FieldChange::attribute(item, "Venue", venue);
            session.pushUndoStep(new ListingFieldsStep(
                session.history(), item, QStringLiteral("Venue change"), {change}, false));
        }
        QString venue() {
            return AttributeText(session.document().findItem(QStringLiteral("1")), "Venue");
        }
        QString recoveryFile() const { return RecoveryPath(session.backups(), path); }
        // Opens a catalog that a snapshot holds in five pieces, with `afterListing500` after
        // that listing; its recovery file is written when the test says, a whole snapshot
        // taken a piece at a time.
        bool openFivePieces(const QByteArray& afterListing500 = {}) {
            QByteArray bytes = "<?xml version=\"1.0\"?>\n<Catalog>";
            for (int i = 1; i <= 4321; ++i)
                bytes += "<Item ID=\"" + QByteArray::number(i) + "\" Venue=\"Hall\"/>" +
                         (i == 500 ? afterListing500 : QByteArray());
            path = folder.write(QStringLiteral("Big.xml"), bytes + "</Catalog>\n");
            session.recovery().setDelay(60000);
            session.recovery().setTurnLength(std::chrono::milliseconds(0));
            return session.open(path) == CatalogSession::OpenResult::Opened;
        }
    };

  private slots:
    void theModifiedStateFollowsTheHistory() {
        Fixture f;
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        QSignalSpy modified(&f.session, &CatalogSession::modifiedChanged);
        f.setVenue(QStringLiteral("Arena"));
        QVERIFY(f.session.isModified());
        f.session.history().stack().undo();
        QVERIFY(!f.session.isModified());
        f.session.history().stack().redo();
        QVERIFY(f.session.save());
        QVERIFY(!f.session.isModified());
        // Undone after the save: the file differs again.
        f.session.history().stack().undo();
        QVERIFY(f.session.isModified());
        QCOMPARE(f.venue(), QStringLiteral("Hall"));
        QCOMPARE(modified.count(), 5);
        // Opening starts a new history.
        f.dialogs.answerMessage(MsgAnswer::No);
        QVERIFY(f.session.mayLeaveCatalog());
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        QCOMPARE(f.session.history().stack().count(), 0);
        QVERIFY(!f.session.isModified());
    }

    void eachSaveKeepsTheFileItReplaces() {
        Fixture f;
        f.settings.WriteValue(QStringLiteral("Settings"), QStringLiteral("BackupsKept"),
                              QStringLiteral("2"));
        QCOMPARE(f.session.backupsKept(), 2);
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        for (const char* venue : {"One", "Two", "Three"}) {
            f.setVenue(QString::fromLatin1(venue));
            QVERIFY(f.session.save());
        }
        const QVector<BackupStore::Backup> backups = f.session.backups().list(f.path);
        QCOMPARE(backups.size(), 2);
        // The newest backup holds what the last save replaced.
        CatalogDocument newest;
        QVERIFY(newest.load(backups[0].path));
        QCOMPARE(AttributeText(newest.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Two"));
        QVERIFY(f.dialogs.asked().isEmpty());
    }

    void noSaveWithoutABackupUnlessTheUserAgrees() {
        Fixture f;
        f.folder.write(QStringLiteral("Backups"), "in the way");
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        f.setVenue(QStringLiteral("Arena"));
        f.dialogs.answerMessage(MsgAnswer::No);
        QVERIFY(!f.session.save());
        QVERIFY(f.session.isModified());
        QCOMPARE(ReadFileBytes(f.path), Catalog("Hall"));
        // The save question's Yes that cannot save answers Cancel: nothing is lost.
        f.dialogs.answerMessage(MsgAnswer::Yes).answerMessage(MsgAnswer::No);
        QCOMPARE(f.session.askToSave(), CatalogSession::SaveAnswer::Cancel);
        f.dialogs.answerMessage(MsgAnswer::Yes);
        QVERIFY(f.session.save());
        QVERIFY(!f.session.isModified());
        CatalogDocument saved;
        QVERIFY(saved.load(f.path));
        QCOMPARE(AttributeText(saved.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Arena"));
        QCOMPARE(f.dialogs.failures(), QStringList());
    }

    void aBackupIsRestoredAsUnsavedChanges() {
        Fixture f;
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        f.setVenue(QStringLiteral("Arena"));
        QVERIFY(f.session.save());
        const QString backup = f.session.backups().list(f.path).first().path;
        QSignalSpy replaced(&f.session, &CatalogSession::documentReplaced);
        QVERIFY(f.session.restoreBackup(backup));
        QCOMPARE(replaced.count(), 1);
        QCOMPARE(f.venue(), QStringLiteral("Hall"));
        QVERIFY(f.session.isModified());
        QCOMPARE(f.session.history().stack().count(), 0);
        // The catalog file is untouched until Save, which keeps it as a backup in turn.
        CatalogDocument file;
        QVERIFY(file.load(f.path));
        QCOMPARE(AttributeText(file.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Arena"));
        QVERIFY(f.session.save());
        QCOMPARE(f.session.backups().list(f.path).size(), 2);

        // A file that is no catalog changes nothing.
        const QString broken = f.folder.write(QStringLiteral("broken.xml"), "<Catalog>");
        f.dialogs.answerMessage(MsgAnswer::OK);
        QVERIFY(!f.session.restoreBackup(broken));
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Restore Backup"));
        QVERIFY(!f.session.isModified());
        QCOMPARE(f.venue(), QStringLiteral("Hall"));
    }

    void unsavedChangesAreKeptUntilSavedOrDeclined_data() {
        QTest::addColumn<int>("end");  // 0 save, 1 No to the save question, 2 undone
        QTest::newRow("saved") << 0;
        QTest::newRow("declined") << 1;
        QTest::newRow("undone") << 2;
    }
    void unsavedChangesAreKeptUntilSavedOrDeclined() {
        QFETCH(int, end);
        Fixture f;
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        f.session.recovery().setDelay(10);
        QSignalSpy written(&f.session.recovery(), &RecoveryWriter::written);
        f.setVenue(QStringLiteral("Arena"));
        QVERIFY(written.wait(5000));
        CatalogDocument recovered;
        QVERIFY(recovered.load(f.recoveryFile()));
        QCOMPARE(AttributeText(recovered.findItem(QStringLiteral("1")), "Venue"),
                 QStringLiteral("Arena"));
        if (end == 0) {
            QVERIFY(f.session.save());
        } else if (end == 1) {
            f.dialogs.answerMessage(MsgAnswer::No);
            QVERIFY(f.session.mayLeaveCatalog());
        } else {
            f.session.history().stack().undo();
        }
        QVERIFY(!QFileInfo::exists(f.recoveryFile()));
        QTest::qWait(50);
        QVERIFY(!QFileInfo::exists(f.recoveryFile()));
    }

    // The recovery file copies from its last version what the steps since did not touch:
    // whatever the step, undone or redone, it holds the catalog as it is.
    void theRecoveryFileFollowsEveryKindOfStep() {
        Fixture f;
        QByteArray bytes = "<?xml version=\"1.0\"?>\n<Catalog>";
        for (int i = 1; i <= 3000; ++i)
            bytes += "<Item ID=\"" + QByteArray::number(i) + "\" Venue=\"" +
                     (i == 2500 ? "" : "Hall") + "\"/>";
        f.path = f.folder.write(QStringLiteral("Big.xml"), bytes + "</Catalog>\n");
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        RecoveryWriter& writer = f.session.recovery();
        writer.setDelay(60000);  // written when the test says
        QSignalSpy written(&writer, &RecoveryWriter::written);
        CatalogHistory& history = f.session.history();
        CatalogDocument& document = f.session.document();
        const auto recoveryIsTheCatalog = [&](const char* after) {
            QVERIFY2(writer.writeNow(), after);
            QVERIFY2(written.wait(5000), after);
            CatalogDocument recovered;
            QVERIFY2(recovered.load(f.recoveryFile()), after);
            QVERIFY2(recovered.toBytes() == document.toBytes(), after);
        };
        const auto type = [&](const char* id, const QString& venue) {
            const pugi::xml_node item = document.findItem(QString::fromLatin1(id));
            const FieldChange change = FieldChange::attribute(item, "Venue", venue);
            SetAttributeText(item, "Venue", venue);
            history.push(new ListingFieldsStep(history, item, QStringLiteral("Venue change"),
                                               {change}, true, history.typingRound()));
        };
        const auto remove = [&](const char* id) {
            history.push(new ListingPresenceStep(history,
                                                 document.findItem(QString::fromLatin1(id)),
                                                 QStringLiteral("Delete"), false));
        };

        type("1500", QStringLiteral("A"));
        recoveryIsTheCatalog("typed");
        type("1500", QStringLiteral("Ar"));  // merged into the step before
        type("1500", QStringLiteral("Arena"));
        recoveryIsTheCatalog("typed on");
        history.endTyping();
        type("2999", QStringLiteral("Club"));
        recoveryIsTheCatalog("another listing");
        history.stack().undo();
        recoveryIsTheCatalog("undone");
        remove("1200");
        recoveryIsTheCatalog("removed");
        type("10", QStringLiteral("Bar"));
        recoveryIsTheCatalog("typed after the removal");
        history.stack().undo();
        history.stack().undo();
        recoveryIsTheCatalog("removal undone");
        history.stack().redo();
        recoveryIsTheCatalog("removed again");
        history.stack().setIndex(1);
        recoveryIsTheCatalog("back to the first step");

        // New Source: a listing added at the end, typed into, taken back and added again.
        history.push(new ListingPresenceStep(
            history, AppendNewListing(document, 9001, QStringLiteral("Concert")),
            QStringLiteral("New Source"), true));
        recoveryIsTheCatalog("added");
        type("9001", QStringLiteral("Arena"));
        recoveryIsTheCatalog("typed into the new listing");
        history.stack().undo();
        history.stack().undo();
        recoveryIsTheCatalog("addition undone");
        history.stack().redo();
        recoveryIsTheCatalog("added again");

        // A save that failed cleaned the catalog first (the empty venue is gone).
        QVERIFY(QFile::remove(f.path));
        QVERIFY(QDir().mkdir(f.path));
        f.dialogs.answerMessage(MsgAnswer::OK);
        QVERIFY(!f.session.save());
        QVERIFY(!document.findItem(QStringLiteral("2500")).attribute("Venue"));
        type("20", QStringLiteral("Pub"));
        recoveryIsTheCatalog("typed after a failed save");
    }

    // A whole snapshot is taken in turns between the window's events; a step whose signals
    // run the event loop (a question while the tree is built again) must not let a turn
    // see the catalog before the writer is told what the step changed.
    void noSnapshotIsTakenWhileAStepRuns() {
        Fixture f;
        QVERIFY(f.openFivePieces());
        RecoveryWriter& writer = f.session.recovery();
        QSignalSpy written(&writer, &RecoveryWriter::written);
        CatalogHistory& history = f.session.history();
        CatalogDocument& document = f.session.document();
        f.setVenue(QStringLiteral("Arena"));  // the undo below leaves changes to recover
        history.push(new ListingPresenceStep(history, document.findItem(QStringLiteral("500")),
                                             QStringLiteral("Delete"), false));
        QVERIFY(writer.writeNow());
        QVERIFY(writer.isTakingInTurns());

        bool takingDuringTheStep = false;
        connect(&history, &CatalogHistory::listingAdded, this, [&] {
            for (int turn = 0; turn < 50; ++turn)
                QCoreApplication::processEvents();
            takingDuringTheStep = writer.isTakingInTurns();
        });
        history.stack().undo();  // the listing back among those the first turn took
        QVERIFY(takingDuringTheStep);
        QVERIFY(written.wait(5000));
        CatalogDocument recovered;
        QVERIFY(recovered.load(f.recoveryFile()));
        QCOMPARE(recovered.toBytes(), document.toBytes());
        QVERIFY(recovered.findItem(QStringLiteral("500")));
    }

    // The save cleans the catalog before it writes; a snapshot being taken in turns must not
    // go on with what the cleaning took out, even when the panel's fill after the save runs
    // the event loop (as a question would).
    void aSaveHoldsTheSnapshotWhileItCleans() {
        Fixture f;
        QVERIFY(f.openFivePieces("<Extra/>"));
        RecoveryWriter& writer = f.session.recovery();
        QSignalSpy written(&writer, &RecoveryWriter::written);
        f.setVenue(QStringLiteral("Arena"));
        QVERIFY(writer.writeNow());  // the first turn takes the piece with the empty element
        QVERIFY(writer.isTakingInTurns());

        QVERIFY(QFile::remove(f.path));  // the save fails after the cleaning
        QVERIFY(QDir().mkdir(f.path));
        f.dialogs.answerMessage(MsgAnswer::OK);
        bool takingAfterTheSave = false;
        connect(&f.session, &CatalogSession::saveFinished, this, [&] {
            for (int turn = 0; turn < 50; ++turn)
                QCoreApplication::processEvents();
            takingAfterTheSave = writer.isTakingInTurns();
        });
        QVERIFY(!f.session.save());
        QVERIFY(takingAfterTheSave);
        QVERIFY(written.wait(5000));
        CatalogDocument recovered;
        QVERIFY(recovered.load(f.recoveryFile()));
        QCOMPARE(recovered.toBytes(), f.session.document().toBytes());
        QVERIFY(!recovered.catalog().child("Extra"));
    }

    void recoveredChangesOpenAsUnsaved_data() {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::newRow("yes") << MsgAnswer::Yes;
        QTest::newRow("no") << MsgAnswer::No;
    }
    void recoveredChangesOpenAsUnsaved() {
        QFETCH(MsgAnswer, answer);
        Fixture f;
        QDir().mkpath(QFileInfo(f.recoveryFile()).absolutePath());
        QFile::copy(f.folder.write(QStringLiteral("r.xml"), Catalog("Recovered")),
                    f.recoveryFile());
        QFile recovery(f.recoveryFile());
        QVERIFY(recovery.open(QIODevice::ReadWrite));
        QVERIFY(recovery.setFileTime(QFileInfo(f.path).lastModified().addSecs(30),
                                     QFileDevice::FileModificationTime));
        recovery.close();
        f.dialogs.answerMessage(answer);
        QCOMPARE(f.session.open(f.path), CatalogSession::OpenResult::Opened);
        QCOMPARE(f.dialogs.asked().size(), 1);
        QVERIFY(f.dialogs.last().text.startsWith(
            QStringLiteral("Tapeshelf was not closed properly. Recover the unsaved changes of "
                           "Shows from ")));
        QCOMPARE(f.session.path(), f.path);
        QCOMPARE(ReadFileBytes(f.path), Catalog("Hall"));
        if (answer == MsgAnswer::Yes) {
            QCOMPARE(f.venue(), QStringLiteral("Recovered"));
            QVERIFY(f.session.isModified());
            QVERIFY(QFileInfo::exists(f.recoveryFile()));
        } else {
            QCOMPARE(f.venue(), QStringLiteral("Hall"));
            QVERIFY(!f.session.isModified());
            QVERIFY(!QFileInfo::exists(f.recoveryFile()));
            QCOMPARE(QDir(QFileInfo(f.recoveryFile()).absolutePath())
                         .entryList({QStringLiteral("Shows recovery *.xml")})
                         .size(),
                     1);
        }
    }
};

QTEST_GUILESS_MAIN(SessionSafetyTest)
#include "test_session_safety.moc"
