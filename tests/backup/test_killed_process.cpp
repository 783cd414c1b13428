/*
 * One executable plays both parts, and main() picks the part from the arguments. The helper shares
 * only the folder and the catalog path with the test, and the single line it prints tells the test
 * when it may be killed. After that the test compares the catalog's bytes before and after the
 * recovery, so the new venue can have come only from the recovery file.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "MainWindowFixture.h"
#include "session/RecoveryFile.h"

// Unsaved changes outlive a process that is killed: a second process (this test program,
// started with "--edit-and-wait") opens the catalog in the main window, types a new venue,
// waits until the recovery file has it and is then killed. Opening the catalog again offers
// the changes.

namespace {

// main() expects this switch together with a folder and a catalog path, in that order.
const char kHelperSwitch[] = "--edit-and-wait";
// Kept as one constant because the file is later compared with it byte for byte.
const QByteArray kCatalog =
    "<?xml version=\"1.0\"?>\n<Catalog><Item ID=\"1\" Type=\"Concert\" Year=\"1977\" "
    "Venue=\"Hall\"/><Item ID=\"2\" Type=\"Concert\" Year=\"1978\" Venue=\"Club\"/></Catalog>\n";

// The helper: edits through the window in `folder`, reports "written" and waits to be killed.
int EditAndWait(const QString& folder, const QString& catalog) {
    ScriptedDialogs dialogs;
    RecordingShell shell;
    FixedClock clock;
    frmMain window(MainServices{dialogs, shell, clock, folder, QStringLiteral("tapeshelf"),
                                QStringLiteral("/usr/bin/tapeshelf")});
    window.Form_Load(catalog);
    window.show();
    SelectNode(window, QStringLiteral("s1"));
    auto* venue = Find<QLineEdit>(window, QStringLiteral("txtVenue"));
    venue->setFocus();
    QTest::keyClicks(venue, QStringLiteral(" and Arena"));
    const QString recovery = window.session().recovery().path();
    QElapsedTimer waited;
    waited.start();
    // qWait keeps the event loop running between the checks, where a plain sleep would stall the
    // window. The limit of 30 seconds is below the 40 the test waits, so "not written" still
    // arrives in time.
    while (!QFileInfo::exists(recovery) && waited.elapsed() < 30000)
        QTest::qWait(50);
    std::printf(QFileInfo::exists(recovery) ? "written\n" : "not written\n");
    // Output to a pipe is buffered, and a killed process never flushes it. Without this line the
    // test would wait in vain.
    std::fflush(stdout);
    // Must not return, since that would close the window in the normal way.
    for (;;)
        QTest::qWait(1000);
}

}  // namespace

class KilledProcessTest : public QObject {
    Q_OBJECT

  private slots:
    void changesOfAKilledProcessAreOffered() {
        MainWindowFixture f;
        f.folder.write(QStringLiteral("formats.ini"), "[Formats]\r\n");
        const QString catalog = f.folder.write(QStringLiteral("Shows.xml"), kCatalog);

        QProcess helper;
        // The helper's errors go to the test's own error output, which leaves standard output for
        // the one line the test reads.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(kHelperSwitch), f.folder.path(), catalog});
        QVERIFY(helper.waitForStarted());
        QByteArray said;
        // The line may arrive in pieces, so reading goes on until the line break. A timeout or an
        // early end of the helper also stops the loop.
        while (!said.contains('\n') && helper.waitForReadyRead(40000))
            said += helper.readAllStandardOutput();
        // Comes before the checks: a failing check leaves the function, and the helper would still
        // be running.
        helper.kill();
        QVERIFY(helper.waitForFinished());
        QCOMPARE(said, QByteArray("written\n"));
        // Confirms that the helper was killed and did not end by itself.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(ReadFileBytes(catalog), kCatalog);

        // Scripted first because the question comes up while the catalog is being opened.
        f.dialogs.answerMessage(MsgAnswer::Yes);
        frmMain& w = f.start(catalog);
        w.show();
        QCOMPARE(f.dialogs.failures(), QStringList());
        QCOMPARE(f.dialogs.asked().size(), 1);
        QVERIFY(f.dialogs.last().text.startsWith(
            QStringLiteral("Tapeshelf was not closed properly. Recover the unsaved changes of "
                           "Shows from ")));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::YesNo);
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Question);
        // The changes are back, not yet saved.
        QVERIFY(Find<QAction>(w, QStringLiteral("mnuFileSave"))->isEnabled());
        QVERIFY(
            FindNode(w, QStringLiteral("s1"))->text().contains(QStringLiteral("Hall and Arena")));
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(Find<QLineEdit>(w, QStringLiteral("txtVenue"))->text(),
                 QStringLiteral("Hall and Arena"));
        // Recovering changes the open catalog only, and the file waits for a Save.
        QCOMPARE(ReadFileBytes(catalog), kCatalog);
    }
};

// Replaces QTEST_MAIN because the switch has to be handled before QTest reads the arguments.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kHelperSwitch) == 0)
        return EditAndWait(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    KilledProcessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_killed_process.moc"
