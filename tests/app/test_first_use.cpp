#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "MainWindowFixture.h"
#include "editor/ListingEditor.h"
#include "support/ProgramIcon.h"
#include "tree/CatalogTree.h"

// The main window as a newcomer meets it: its icon, the editor frame's caption, the keys a
// desktop program answers.
class FirstUseTest : public QObject {
    Q_OBJECT

    static QImage Picture(const QIcon& icon) { return icon.pixmap(32, 32).toImage(); }

    static frmMain& OpenShows(MainWindowFixture& f) {
        frmMain& w = f.openCatalog(
            "<Item ID='1' Year='1994' Venue='Hall' Format='FLAC'/>"
            "<Item ID='2' Year='1995' Venue='Club'/>");
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("the main window did not become active");
        Tree(w)->expandAll();
        return w;
    }

  private slots:
    // The main window, and through it every window it owns, shows the program's icon; the
    // About box shows it beside its texts.
    void everyWindowShowsTheProgramIcon() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        const QImage program = Picture(ProgramIcon());
        QVERIFY(!program.isNull());
        QCOMPARE(Picture(w.windowIcon()), program);
        QCOMPARE(Picture(QApplication::windowIcon()), program);
        bool shown = false;
        f.dialogs.driveModal(QStringLiteral("frmAbout"), [&](QDialog& about) {
            shown = true;
            [&] {
                QCOMPARE(Picture(about.windowIcon()), program);
                QVERIFY(!about.findChild<QLabel*>(QStringLiteral("imgIcon"))->pixmap().isNull());
            }();
            return int(QDialog::Accepted);
        });
        Find<QAction>(w, "mnuHelpAbout")->trigger();
        QVERIFY(shown);
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // The frame names the listing it shows, and no listing once it shows none: a group
    // selected, another catalog opened.
    void frameCaptionNamesOnlyTheListingShown() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 2"));
        Tree(w)->setCurrentNode(FindNode(w, QStringLiteral("y1995")));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information"));
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information for ID 1"));
        w.OpenCatalog(f.folder.write(QStringLiteral("Empty.xml"), "<Catalog/>"));
        QCOMPARE(Editor(w)->title(), QStringLiteral("Recording Information"));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // Ctrl+Q quits as Exit does, through the save question.
    void ctrlQQuitsThroughTheSaveQuestion() {
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(Find<QWidget>(w, "txtVenue"), QStringLiteral(" East"));
        f.dialogs.answerMessage(MsgAnswer::Cancel);
        QTest::keyClick(Find<QWidget>(w, "txtVenue"), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs.last().text, QStringLiteral("Save your changes?"));
        QVERIFY(w.isVisible());
        f.dialogs.answerMessage(MsgAnswer::No);
        QTest::keyClick(Tree(w), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 2);
        QVERIFY(!w.isVisible());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    // The Menu key and Shift+F10 open the listing's popup below its node; on a group, none.
    void menuKeysOpenThePopupAtTheSelectedListing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeysOpenThePopupAtTheSelectedListing() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        MainWindowFixture f;
        frmMain& w = OpenShows(f);
        CatalogTree* tree = Tree(w);
        SelectNode(w, QStringLiteral("s1"));
        tree->setFocus();
        auto* popup = Find<QMenu>(w, "mnuPopup");
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(popup->isVisible());
        const QRect node = tree->visualNodeRect(FindNode(w, QStringLiteral("s1")));
        const QPoint at = tree->viewport()->mapFromGlobal(popup->pos());
        QVERIFY2(at.y() >= node.top() && at.y() <= node.bottom() + 1 && at.x() >= node.left() &&
                     at.x() <= node.right(),
                 qPrintable(QStringLiteral("popup at %1,%2").arg(at.x()).arg(at.y())));
        QVERIFY(Entry(w, "mnuPopupFormat", 1)->isChecked());  // FLAC
        popup->close();

        tree->setCurrentNode(FindNode(w, QStringLiteral("y1995")));
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(!popup->isVisible());
        QVERIFY(f.dialogs.failures().isEmpty());
    }
};

QTEST_MAIN(FirstUseTest)
#include "test_first_use.moc"
