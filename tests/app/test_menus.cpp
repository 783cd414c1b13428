/*
 * Turns menus into lists of text lines and compares them with the expected layout, first without a
 * catalog and then with one open. Describe makes the line for one entry, and Entries and Bar
 * gather these lines for a menu and for the menu bar, so a single comparison covers order,
 * caption, key and state. The second test opens a catalog, checks which commands come on, then
 * closes the session and makes a load fail to see them go off again. The close has to come before
 * the failed load, as otherwise there would be a catalog to fall back on.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "session/CatalogSession.h"

// The menu bar as the window is built: every entry in its place with its caption, its key,
// its state; and what opening a catalog switches on.
class MenusTest : public QObject {
    Q_OBJECT

    // One line per entry: "-" for a separator, else the caption, then the key when there is
    // one, then the marks d (disabled), h (hidden), c (checkable), > (submenu).
    static QString Describe(QAction* entry) {
        // A separator is reduced to its dash and its visibility; the other marks are not looked at
        // for it.
        if (entry->isSeparator())
            return entry->isVisible() ? QStringLiteral("-") : QStringLiteral("- h");
        QString line = entry->text();
        // Only a shortcut set on the action itself goes into brackets. A key written into the
        // caption behind a tab stays part of the text, so Contents reads "&Contents\tF1 [F1]"
        // while Delete Current Listing, which names its key in the caption alone, has no brackets.
        // toString() gives the portable form, so the expected lines do not change with the
        // platform.
        if (!entry->shortcut().isEmpty())
            line += QStringLiteral(" [") + entry->shortcut().toString() + QLatin1Char(']');
        // The marks are added in the fixed order d, h, c, >, and the expected strings rely on it:
        // a disabled submenu ends in "d>", as in "&Export As... d>". The blank goes in front of
        // the marks even when the caption is empty, which is why a hidden entry without a caption
        // reads " h".
        QString marks;
        if (!entry->isEnabled() && entry->isVisible())  // Qt disables what it hides
            marks += QLatin1Char('d');
        if (!entry->isVisible())
            marks += QLatin1Char('h');
        if (entry->isCheckable())
            marks += QLatin1Char('c');
        if (entry->menu())
            marks += QLatin1Char('>');
        if (!marks.isEmpty())
            line += QLatin1Char(' ') + marks;
        return line;
    }

    // Actions are taken in menu order, so a moved entry fails the comparison just as a renamed one
    // does. Submenus are marked but not entered; each needs a call of its own.
    static QStringList Entries(QMenu* menu) {
        QStringList lines;
        for (QAction* entry : menu->actions())
            lines << Describe(entry);
        return lines;
    }

    static QStringList Bar(frmMain& w) {
        QStringList lines;
        for (QAction* entry : w.menuBar()->actions())
            lines << Describe(entry);
        return lines;
    }

  private slots:
    void menuBarAsDesignedWithoutACatalog() {
        MainWindowFixture f;
        frmMain& w = f.start();
        // Disabling a menu on the bar leaves the entries inside it as they are, so the lists below
        // show each entry's own state: Edit is marked d here, while Refresh within it carries no
        // mark.
        QCOMPARE(Bar(w), (QStringList{"&File >", "&Edit d>", "&Options d>", "&View d>",
                                      "&Web sources d>", "&Help >"}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuFile")),
                 (QStringList{"&New Source [Ctrl+N] d", "-", "New Catalog",
                              "&Open Catalog [Ctrl+O]", "&Make Catalog Shortcut d",
                              "&Export As... d>", "&Import d>", "Add Shows From &Folder... d",
                              "&Compare... d", "-", "Restore &Backup... d", "&Save [Ctrl+S] d", "-",
                              " h", "- h", "E&xit [Ctrl+Q]"}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuFileExport")),
                 (QStringList{"CSV", "CSV (Shown Listings)...", "Trade List..."}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuFileImport")), QStringList{"CSV..."});
        QCOMPARE(
            Entries(Find<QMenu>(w, "mnuEdit")),
            (QStringList{"&Undo [Ctrl+Z] d", "Re&do [Ctrl+Shift+Z] d", "-", "&Refresh [F5]", "-",
                         "Search [Ctrl+F]", "-", "Select &All [Ctrl+A]", "-",
                         "&Copy Current Listing to New\tShift+Ctrl+Ins d",
                         "&Delete Current Listing\tShift+Ctrl+Del d", "-", "&Verify Checksums"}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuOptions")),
                 (QStringList{"&Filter >", "&Types to Show >", "-", "&Setup Types", "-",
                              "Show \"&Wrong Date\" Items c", "Show &Year Totals c", "-",
                              "Open most recent catalog at startup c", "&Backups Kept..."}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuFilter")),
                 (QStringList{"&All c", "&Lossless Only c", "L&ossy Only c", "&Need Lossless c",
                              "&Do Not Have c"}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuEditGroups")),
                 (QStringList{"&Album c", "&Concert c", "&Bootleg c", "&Interview c", "&Outtakes c",
                              "&Video c"}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuView")),
                 (QStringList{"&Lossless", "L&ossy", "&Need Lossless", "&Do Not Have", "-",
                              "As &Webpage", "&Statistics...", "-", "Verify &All Checksums..."}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuWebSources")), (QStringList{" h", "- h", "&Setup"}));
        QCOMPARE(Entries(Find<QMenu>(w, "mnuHelp")), (QStringList{"&Contents\tF1 [F1]", "&About"}));
        QVERIFY(!Tree(w)->isEnabled());
        // The popup belongs to the tree, never to the bar.
        QVERIFY(!w.menuBar()->actions().contains(Find<QMenu>(w, "mnuPopup")->menuAction()));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void openingACatalogEnablesItsCommands() {
        MainWindowFixture f;
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            "<?xml version=\"1.0\"?>\n<Catalog><Item ID=\"1\" Year=\"1994\"/></Catalog>\n");
        frmMain& w = f.start(path);
        QCOMPARE(Bar(w), (QStringList{"&File >", "&Edit >", "&Options >", "&View >",
                                      "&Web sources >", "&Help >"}));
        QVERIFY(Tree(w)->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileNewSource")->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileMakeCatalogShortcut")->isEnabled());
        // Exports and the comparison need a catalog; Save, Copy and Delete keep their states.
        QVERIFY(!Find<QAction>(w, "mnuFileSave")->isEnabled());
        // The state of a submenu is read from its menuAction(), the entry that stands for it in
        // the parent menu.
        QVERIFY(Find<QMenu>(w, "mnuFileExport")->menuAction()->isEnabled());
        QVERIFY(Find<QMenu>(w, "mnuFileImport")->menuAction()->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileCompare")->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileAddShowsFromFolder")->isEnabled());
        QVERIFY(Find<QAction>(w, "mnuFileRestoreBackup")->isEnabled());
        // Counted from 0, 13 and 14 are the two places that read " h" and "- h" while no catalog
        // was open. Opening Shows.xml makes both visible and gives the first its caption, a number
        // and the file name without its extension.
        QCOMPARE(Entries(Find<QMenu>(w, "mnuFile")).mid(13, 2), (QStringList{"&1 Shows", "-"}));

        // A catalog that cannot be opened, with nothing to fall back on, switches them off.
        w.session().close();
        // The answer must be queued before OpenCatalog, because the message comes up inside that
        // call. Missing.xml is never written to the folder, so the load has to fail.
        f.dialogs.answerMessage(MsgAnswer::OK);
        w.OpenCatalog(f.folder.file(QStringLiteral("Missing.xml")));
        // section() cuts the message at its first CR LF, so only the opening line is compared and
        // the details after it are free to differ.
        QCOMPARE(f.dialogs.last().text.section(QStringLiteral("\r\n"), 0, 0),
                 QStringLiteral("Error loading concert data!"));
        QVERIFY(!Tree(w)->isEnabled());
        QVERIFY(!Find<QAction>(w, "mnuFileNewSource")->isEnabled());
        QVERIFY(!Find<QAction>(w, "mnuFileMakeCatalogShortcut")->isEnabled());
        QVERIFY(!Find<QMenu>(w, "mnuFileExport")->menuAction()->isEnabled());
        QVERIFY(!Find<QMenu>(w, "mnuFileImport")->menuAction()->isEnabled());
        QVERIFY(!Find<QAction>(w, "mnuFileCompare")->isEnabled());
        // The title is printed with a failure, since the line number alone would not tell which
        // menu of the loop it was.
        for (QMenu* menu : {Find<QMenu>(w, "mnuEdit"), Find<QMenu>(w, "mnuOptions"),
                            Find<QMenu>(w, "mnuView"), Find<QMenu>(w, "mnuWebSources")})
            QVERIFY2(!menu->menuAction()->isEnabled(), qPrintable(menu->title()));
        // File and Help must stay usable without a catalog, as File is where another one is
        // opened.
        QVERIFY(Find<QMenu>(w, "mnuFile")->menuAction()->isEnabled());
        QVERIFY(Find<QMenu>(w, "mnuHelp")->menuAction()->isEnabled());
    }
};

QTEST_MAIN(MenusTest)
#include "test_menus.moc"
