/*
 * Opens the setup dialog from the main window's menus, for recording types and for web sources,
 * and checks what it leaves in the catalog, the history and the menus. Each test starts the window
 * on the same small catalog and queues a callback with driveModal before it triggers the menu
 * action, because trigger() does not return until the dialog has closed. The callback works the
 * dialog and ends with Escape. The checks after trigger() then read what the callback collected
 * and what the session now holds.
 */
#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "lists/frmSetup.h"
#include "session/CatalogSession.h"

// The list setup dialog as the main window opens it from its menus.
class ListsSetupTest : public QObject {
    Q_OBJECT

    static constexpr const char* kCatalog =
        "<?xml version=\"1.0\"?>\n<Catalog><Item ID='1' Type='Soundboard' Venue='Hall'/>"
        "<Type>Soundboard</Type><Type>Demo</Type>"
        "<WebSource>http://a.example/</WebSource></Catalog>\n";

    static frmMain& Start(MainWindowFixture& f) {
        const QString path = f.folder.write(QStringLiteral("Shows.xml"), kCatalog);
        frmMain& w = f.start(path);
        // This warns instead of failing, because QVERIFY returns without a value and so cannot
        // stand in a function that returns a reference.
        if (w.session().isModified())
            qWarning("a freshly opened catalog already has unsaved changes");
        return w;
    }

    // QDialog by default answers Escape with reject(), so the result handed back to driveModal is
    // normally Rejected.
    static int PressEscape(QDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    }

  private slots:
    void closingWithoutChangesChangesNothing_data() {
        QTest::addColumn<bool>("types");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("types") << true << "Setup recording types"
                               << QStringList{"Soundboard", "Demo"};
        QTest::newRow("web sources")
            << false << "Setup web sources" << QStringList{"http://a.example/"};
    }
    void closingWithoutChangesChangesNothing() {
        QFETCH(bool, types);
        QFETCH(QString, caption);
        QFETCH(QStringList, entries);
        MainWindowFixture f;
        frmMain& w = Start(f);
        QVERIFY(!w.session().isModified());
        QStringList shown;
        // The name passed here is all that backs the unchecked cast to frmSetup inside the
        // callback.
        f.dialogs.driveModal(QStringLiteral("frmSetup"), [&](QDialog& dialog) {
            auto& setup = static_cast<frmSetup&>(dialog);
            for (int row = 0; row < setup.lst->count(); ++row)
                shown << setup.lst->item(row)->text();
            return PressEscape(dialog);
        });
        (types ? Find<QAction>(w, "mnuOptionsSetupTypes") : Find<QAction>(w, "mnuWebSourcesSetup"))
            ->trigger();
        // Nothing pending means the callback was used up, so the dialog did open and the list was
        // read from it.
        QCOMPARE(f.dialogs.pending(), 0);
        QCOMPARE(f.dialogs.asked().first().title, caption);
        QCOMPARE(shown, entries);
        // Save follows the history, and a setup that changed nothing is no step of it.
        QVERIFY(!w.session().isModified());
        QVERIFY(!Find<QAction>(w, "mnuEditUndo")->isEnabled());
    }

    void reservedWordsAreTheBuiltInTypes() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        f.dialogs.driveModal(QStringLiteral("frmSetup"), [&](QDialog& dialog) {
            auto& setup = static_cast<frmSetup&>(dialog);
            f.dialogs.answerPrompt(QStringLiteral("outtakes")).answerMessage(MsgAnswer::OK);
            QTest::mouseClick(setup.cmdAdd, Qt::LeftButton);
            f.dialogs.answerPrompt(QStringLiteral("Live"));
            QTest::mouseClick(setup.cmdAdd, Qt::LeftButton);
            return PressEscape(dialog);
        });
        Find<QAction>(w, "mnuWebSourcesSetup")->trigger();
        // asked() keeps the order of opening: 0 is the setup dialog, 1 the first prompt, 2 the
        // message that refused its answer. The word is refused although it is in lower case, is no
        // Type of this catalog and was entered as a web source.
        QCOMPARE(f.dialogs.asked().at(2).text,
                 QStringLiteral("\"outtakes\" matches a reserved word and is not allowed."));
        // New entries go behind the WebSource the catalog came with, so the last child is the one
        // just added.
        QCOMPARE(ElementText(w.session().document().catalog().last_child()),
                 QStringLiteral("Live"));
        QCOMPARE(NodeName(w.session().document().catalog().last_child()),
                 QStringLiteral("WebSource"));
        // The web sources menu was rebuilt when the dialog closed.
        QCOMPARE(Entries(w, "mnuWebSourcesOpen").size(), 2);
        QCOMPARE(Entry(w, "mnuWebSourcesOpen", 1)->data().toString(), QStringLiteral("Live"));
    }

    void newTypeHasItsEntryInTypesToShowAfterClosing() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        f.dialogs.driveModal(QStringLiteral("frmSetup"), [&](QDialog& dialog) {
            f.dialogs.answerPrompt(QStringLiteral("Live"));
            QTest::mouseClick(static_cast<frmSetup&>(dialog).cmdAdd, Qt::LeftButton);
            return PressEscape(dialog);
        });
        // Checked before the dialog opens, so the entry found afterwards can only come from the
        // type added in it.
        QVERIFY(!TypeEntry(w, QStringLiteral("Live")));
        Find<QAction>(w, "mnuOptionsSetupTypes")->trigger();
        QCOMPARE(f.dialogs.pending(), 0);
        QVERIFY(TypeEntry(w, QStringLiteral("Live")));
        QVERIFY(TypeEntry(w, QStringLiteral("Demo")));
    }
};

QTEST_MAIN(ListsSetupTest)
#include "test_lists_setup.moc"
