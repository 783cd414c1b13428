/*
 * Checks which web source texts may be opened, first against IsOpenableWebAddress alone and then
 * through the menu built from a catalog's WebSource elements. A chosen entry ends either as an
 * address recorded by the fixture's shell or as a message in its scripted dialogs, and the tests
 * look at both places so that a refused text cannot slip through unnoticed. The Help entries are
 * checked the same way, through what the shell recorded and through the About dialog while it is
 * open. Replies to dialogs have to be scripted before the action that raises them.
 */
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "MainWindowFixture.h"
#include "support/WebAddress.h"

// The "Web sources" menu, the rule for what it opens, and the Help menu.
class WebTest : public QObject {
    Q_OBJECT

    static QByteArray Catalog(const QByteArray& body) {
        // The body is inserted as it is, so callers have to write it as valid XML: an ampersand in
        // an address must be given as &amp;.
        return "<?xml version=\"1.0\"?>\n<Catalog>" + body + "</Catalog>\n";
    }

    // Hidden entries are skipped and a separator becomes "-". Texts are returned with their menu
    // markers, so "&Setup" has its shortcut mark and a literal ampersand shows up as "&&".
    static QStringList VisibleEntries(const frmMain& w) {
        QStringList shown;
        for (QAction* entry : Find<QMenu>(w, "mnuWebSources")->actions())
            if (entry->isVisible())
                shown << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        return shown;
    }

  private slots:
    // Each row gives a text as it could stand in a catalog and whether it may be opened. The
    // refused rows try the same local targets in several spellings, because a rule that looks only
    // for a lower-case "file:" at the start would let some of them pass.
    void addressRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://www.etree.org/" << true;
        QTest::newRow("https, upper case") << "HTTPS://Example.com/a?b=1&c=2" << true;
        QTest::newRow("ftp") << "ftp://ftp.example.org/pub" << true;
        QTest::newRow("no scheme") << "www.example.com/shows" << true;
        // The part before the colon could be read as a scheme. It has to be taken as a host with a
        // port, while "javascript:" further down is still refused as a scheme.
        QTest::newRow("host and port") << "localhost:8080/list" << true;
        QTest::newRow("blanks around") << "  http://example.com  " << true;
        QTest::newRow("file URL") << "file:///home/me/run.sh" << false;
        QTest::newRow("file URL, upper case") << "FILE:/etc/passwd" << false;
        // Blanks in front must not hide the scheme, although blanks around a good address are
        // accepted.
        QTest::newRow("file URL after blanks") << "   file:///bin/sh" << false;
        QTest::newRow("absolute path") << "/usr/share/applications/evil.desktop" << false;
        QTest::newRow("home path") << "~/bin/tool" << false;
        QTest::newRow("relative path") << "./install.sh" << false;
        QTest::newRow("parent path") << "../x.desktop" << false;
        QTest::newRow("resource path") << ":/images/x" << false;
        QTest::newRow("Windows drive") << "C:\\Program Files\\tool.exe" << false;
        QTest::newRow("Windows share") << "\\\\server\\share\\setup.exe" << false;
        QTest::newRow("other scheme") << "javascript:alert(1)" << false;
        QTest::newRow("smb") << "smb://server/share" << false;
        // The literal is in two pieces because a hex escape takes in as many hex digits as follow.
        // Written in one piece, the "f" of "file" would become part of the escape and the text
        // would be a different one.
        QTest::newRow("control character") << "\x01"
                                              "file:///bin/sh"
                                           << false;
        // Having no scheme is fine for a host name, but a text with nothing in it is not an
        // address.
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
    }
    void addressRule() {
        QFETCH(QString, text);
        QFETCH(bool, opened);
        QCOMPARE(IsOpenableWebAddress(text), opened);
    }

    // Opens catalogs with none, three, one and again no sources in the same window. Going down
    // from three to one and then to none shows that entries of the previous catalog do not stay
    // behind, which separate windows could not show.
    void menuMirrorsTheCatalogsWebSources() {
        MainWindowFixture f;
        const QString none = f.folder.write(QStringLiteral("None.xml"), Catalog(""));
        const QString three = f.folder.write(
            QStringLiteral("Three.xml"),
            Catalog("<WebSource>http://a.example/</WebSource><WebSource>b.example</WebSource>"
                    "<WebSource>http://c.example/?x=1&amp;y=2</WebSource>"));
        const QString one = f.folder.write(QStringLiteral("One.xml"),
                                           Catalog("<WebSource>http://d.example/</WebSource>"));
        frmMain& w = f.start(none);
        // Without sources the separator is gone too, so the menu does not begin with a line.
        QCOMPARE(VisibleEntries(w), QStringList{"&Setup"});
        w.OpenCatalog(three);
        // The catalog's &amp; is a single ampersand once parsed, and the menu doubles it. Left
        // single, the menu would take it as a shortcut mark and not display it.
        QCOMPARE(VisibleEntries(w), (QStringList{"http://a.example/", "b.example",
                                                 "http://c.example/?x=1&&y=2", "-", "&Setup"}));
        w.OpenCatalog(one);
        QCOMPARE(VisibleEntries(w), (QStringList{"http://d.example/", "-", "&Setup"}));
        // The source entries themselves are down to one, counted without the separator and Setup.
        QCOMPARE(Entries(w, "mnuWebSourcesOpen").size(), 1);
        w.OpenCatalog(none);
        QCOMPARE(VisibleEntries(w), QStringList{"&Setup"});
    }

    // Triggers the entries in the order 1, 2, 0, so a handler that used the wrong index or always
    // the first address would give a different list.
    void choosingAnEntryHandsItsTextToTheShell() {
        MainWindowFixture f;
        const QString path =
            f.folder.write(QStringLiteral("Shows.xml"),
                           Catalog("<WebSource>http://a.example/</WebSource>"
                                   "<WebSource>http://c.example/?x=1&amp;y=2</WebSource>"
                                   "<WebSource>www.example.com/shows</WebSource>"));
        frmMain& w = f.start(path);
        Entry(w, "mnuWebSourcesOpen", 1)->trigger();
        Entry(w, "mnuWebSourcesOpen", 2)->trigger();
        Entry(w, "mnuWebSourcesOpen", 0)->trigger();
        // The ampersand is single again: the shell gets the address and not the menu's text. The
        // address without a scheme is passed on as written, with nothing put in front.
        QCOMPARE(f.shell.openedAddresses,
                 (QStringList{"http://c.example/?x=1&y=2", "www.example.com/shows",
                              "http://a.example/"}));
        QVERIFY(f.shell.openedFiles.isEmpty());
        QCOMPARE(f.dialogs.asked().size(), 0);
    }

    // One source has a scheme and one is a bare path, so both ways of naming a local file reach
    // the menu handler and not just the rule.
    void localFilesAndProgramsAreRefused_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("file URL") << "file:///usr/share/applications/x.desktop";
        QTest::newRow("plain path") << "/home/me/bin/run.sh";
    }
    void localFilesAndProgramsAreRefused() {
        QFETCH(QString, source);
        MainWindowFixture f;
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"), Catalog("<WebSource>" + source.toUtf8() + "</WebSource>"));
        frmMain& w = f.start(path);
        // Scripted before the trigger because the message is answered while the handler is still
        // running.
        f.dialogs.answerMessage(MsgAnswer::OK);
        Entry(w, "mnuWebSourcesOpen", 0)->trigger();
        // Both lists are checked, so the refused text is neither opened as an address nor passed
        // on as a file.
        QVERIFY(f.shell.openedAddresses.isEmpty());
        QVERIFY(f.shell.openedFiles.isEmpty());
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Message), 1);
        // The message quotes the source in full, so the expected text is put together from the
        // current row.
        QCOMPARE(f.dialogs.last().text,
                 "\"" + source +
                     "\" is not a web address, so it was not opened.\r\n\r\n"
                     "Only addresses beginning with http://, https:// or ftp:// (or with no "
                     "scheme at all) are opened.");
        QCOMPARE(f.dialogs.last().title, QStringLiteral("Web sources"));
        QCOMPARE(f.dialogs.last().buttons, MsgButtons::OK);
        QCOMPARE(f.dialogs.last().icon, MsgIcon::Exclamation);
    }

    // The shell must receive the help file in the program folder together with its topic number,
    // once each.
    void helpContentsOpensTopic1000() {
        MainWindowFixture f;
        frmMain& w = f.start();
        Find<QAction>(w, "mnuHelpContents")->trigger();
        QCOMPARE(f.shell.helpShown, QStringList{f.folder.file(QStringLiteral("tapeshelf.html"))});
        QCOMPARE(f.shell.helpContexts, QList<int>{1000});
    }

    void aboutShowsTheAboutBoxOverTheWindow() {
        MainWindowFixture f;
        frmMain& w = f.start();
        QString title, folderLine;
        QWidget* owner = nullptr;
        // The function runs while the dialog is open, inside the trigger below. Title, owner and
        // label text are copied out there because the dialog need not exist any more when the
        // comparisons run.
        f.dialogs.driveModal(QStringLiteral("frmAbout"), [&](QDialog& about) {
            title = about.windowTitle();
            owner = about.parentWidget();
            // A label that is missing or hidden leaves the text empty, so the comparison at the
            // end fails in both cases and not only when the wording is wrong.
            if (auto* line = about.findChild<QLabel*>(QStringLiteral("lblFolder")))
                folderLine = line->isVisible() ? line->text() : QString();
            return int(QDialog::Accepted);
        });
        Find<QAction>(w, "mnuHelpAbout")->trigger();
        QCOMPARE(f.dialogs.count(ScriptedDialogs::Kind::Modal), 1);
        QCOMPARE(title, QStringLiteral("About Tapeshelf"));
        QCOMPARE(owner, &w);
        // The box names the folder the program keeps its files in.
        QCOMPARE(folderLine,
                 QStringLiteral("Program folder: ") + QDir::toNativeSeparators(f.folder.path()));
    }

    // Calls the handler directly after checking that the entry is disabled, since a disabled
    // action ignores trigger() and would prove nothing about the handler. The handler must keep
    // from showing help by itself.
    void noHelpFileDisablesContents() {
        MainWindowFixture f(false, false);
        f.dialogs.answerMessage(MsgAnswer::OK);
        frmMain& w = f.start();
        QVERIFY(!Find<QAction>(w, "mnuHelpContents")->isEnabled());
        RunHandler(w, "mnuHelpContents_Click");
        QVERIFY(f.shell.helpShown.isEmpty());
    }
};

// Supplies main() with the application object that the window needs.
QTEST_MAIN(WebTest)
#include "test_web.moc"
