/*
 * Drives real modal windows from within the test: WhenOpens queues a callback, the blocking call
 * that follows opens the window, and its event loop runs the callback, which inspects the window
 * and closes it. The answer then comes back from the blocking call and is compared. The catalog
 * picker and the about box are instead shown without blocking and get mouse and key events
 * directly. Addresses meant for the desktop are caught by a URL handler, so no outside program
 * starts.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "support/QtDialogs.h"
#include "support/QtShell.h"
#include "support/frmAbout.h"
#include "support/frmSelectCatalog.h"

namespace {

// Runs `drive` on the modal window of type Window once it is open.
template <typename Window>
void WhenOpens(std::function<void(Window&)> drive) {
    // Has to be called before the call that opens the window, since that call blocks. The zero
    // timer can't fire until an event loop runs, and the first one to run is the window's own. The
    // lambda copies drive because WhenOpens has returned by then; what drive itself captures by
    // reference must live until the window closes.
    QTimer::singleShot(0, [drive] {
        // The cast gives null both when no modal window is open and when the open one is of
        // another type.
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            QTest::qFail("the expected window did not open", __FILE__, __LINE__);
            return;
        }
        drive(*window);
    });
}

// Takes the addresses that the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
  public:
    UrlCatcher() {
        // Qt calls the handler by the slot's name, so open has to stay a slot that takes a QUrl. A
        // scheme that isn't in this list would go to the real desktop.
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Handlers hold for the whole process, so the same schemes are released here; otherwise later
    // calls would still be sent to this object.
    ~UrlCatcher() override {
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace

// The file dialogs of the real dialog service, the catalog picker and the about box.
class TestSmallDialogs : public QObject {
    Q_OBJECT
  private slots:
    // The input is a list of description and pattern pairs, all separated by bars. Qt wants one
    // text for each filter, with the patterns in parentheses and separated by spaces.
    void filtersInQtSyntax_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("two pairs") << "Text files (*.txt)|*.txt|All files (*.*)|*.*"
                                   << QStringList{"Text files (*.txt)", "All files (*.*)"};
        // Here the description doesn't show its patterns, so they are added to it: Qt reads the
        // patterns from the parentheses and would have none to filter by.
        QTest::newRow("patterns not shown")
            << "Web pages|*.htm;*.html" << QStringList{"Web pages (*.htm *.html)"};
        // A description that shows its patterns shows them once, in the dialog's own form.
        QTest::newRow("patterns shown with semicolons")
            << "HTML files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*"
            << QStringList{"HTML files (*.html *.htm)", "All files (*.*)"};
        // The bar at the end must not produce a second, empty filter.
        QTest::newRow("trailing bar")
            << "Catalogs (*.xml)|*.xml|" << QStringList{"Catalogs (*.xml)"};
    }
    void filtersInQtSyntax() {
        QFETCH(QString, filter);
        QFETCH(QStringList, filters);
        QStringList descriptions;
        // The same conversion gives two results: the single text joined by ;; and the list of its
        // parts, which keeps the order of the pairs.
        QCOMPARE(QtFilterFromPairs(filter, &descriptions), filters.join(";;"));
        QCOMPARE(descriptions, filters);
    }

    // The enums travel through the table as int and are cast back where they are used. Each row
    // gives what is asked for, what the Qt box must show for it, and which answer the click must
    // lead to.
    void messageBoxShowsWhatWasAskedAndAnswers_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("standardButtons");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<int>("click");  // 0: Escape
        QTest::addColumn<int>("answer");
        QTest::newRow("OK, no title")
            << int(MsgButtons::OK) << int(MsgIcon::None) << QString() << int(QMessageBox::Ok)
            << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << int(MsgAnswer::OK);
        QTest::newRow("Yes/No, Yes")
            << int(MsgButtons::YesNo) << int(MsgIcon::Question) << "Delete"
            << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Question)
            << int(QMessageBox::Yes) << int(MsgAnswer::Yes);
        // Without a Cancel button Escape counts as No, so closing the box never confirms the
        // deletion.
        QTest::newRow("Yes/No, Escape") << int(MsgButtons::YesNo) << int(MsgIcon::Critical)
                                        << "Delete" << int(QMessageBox::Yes | QMessageBox::No)
                                        << int(QMessageBox::Critical) << 0 << int(MsgAnswer::No);
        QTest::newRow("Yes/No/Cancel, No")
            << int(MsgButtons::YesNoCancel) << int(MsgIcon::Information) << "Save"
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            << int(QMessageBox::Information) << int(QMessageBox::No) << int(MsgAnswer::No);
        // With a Cancel button Escape means Cancel and not No: the two differ here, as No is an
        // answer to the question and Cancel is not.
        QTest::newRow("Yes/No/Cancel, Escape")
            << int(MsgButtons::YesNoCancel) << int(MsgIcon::Exclamation) << "Save"
            << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            << int(QMessageBox::Warning) << 0 << int(MsgAnswer::Cancel);
        QTest::newRow("OK/Cancel, Cancel")
            << int(MsgButtons::OKCancel) << int(MsgIcon::None) << "Go"
            << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::NoIcon)
            << int(QMessageBox::Cancel) << int(MsgAnswer::Cancel);
    }
    void messageBoxShowsWhatWasAskedAndAnswers() {
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(int, standardButtons);
        QFETCH(int, qtIcon);
        QFETCH(int, click);
        QFETCH(int, answer);
        QtDialogs dialogs(QDir::tempPath());
        bool checked = false;
        WhenOpens<QMessageBox>([&](QMessageBox& box) {
            // A box without a title of its own carries the program's name.
            QCOMPARE(box.windowTitle(), title.isEmpty() ? QStringLiteral("Tapeshelf") : title);
            QCOMPARE(box.text(), QStringLiteral("Save your changes?"));
            QCOMPARE(int(box.standardButtons()), standardButtons);
            QCOMPARE(int(box.icon()), qtIcon);
            // Set after the comparisons and before the box closes, so a true value means that the
            // lambda got through all of them.
            checked = true;
            // Zero is no button's value, which leaves it free to mean the Escape key.
            if (click)
                box.button(QMessageBox::StandardButton(click))->click();
            else
                QTest::keyClick(&box, Qt::Key_Escape);
        });
        // Blocks until the callback queued above has closed the box.
        const MsgAnswer got =
            dialogs.message("Save your changes?", title, MsgButtons(buttons), MsgIcon(icon));
        QVERIFY(checked);
        QCOMPARE(int(got), answer);
    }

    void promptGivesTheTextOrNothing() {
        QtDialogs dialogs(QDir::tempPath());
        WhenOpens<QInputDialog>([](QInputDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Shortcut Name"));
            QCOMPARE(d.labelText(), QStringLiteral("Please enter a name."));
            QCOMPARE(d.textValue(), QStringLiteral("Shows Tapeshelf"));
            d.setTextValue("My Shows");
            d.accept();
        });
        // An accepted prompt gives the edited text, not the default it started with.
        QCOMPARE(dialogs.prompt("Please enter a name.", "Shortcut Name", "Shows Tapeshelf"),
                 std::optional<QString>("My Shows"));
        // Cancel gives an optional without a value, even though the box held the default x. That
        // keeps it apart from a text that was accepted empty.
        WhenOpens<QInputDialog>([](QInputDialog& d) { d.reject(); });
        QCOMPARE(dialogs.prompt("Please enter a name.", "Shortcut Name", "x"),
                 std::optional<QString>());
    }

    void shellOpensFilesAddressesAndHelpWithTheDesktop() {
        // Must exist before the shell is used, as the shell's requests go to whichever handler is
        // set at that moment.
        UrlCatcher desktop;
        QtShell shell;
        shell.openFile(QString(), QString());  // nothing
        shell.openFile("/tmp/Catalog page.html", QString());
        shell.openAddress("https://example.org/a?b=1&c=2");
        shell.showHelp(QString(), 1000);  // no help file: nothing
        shell.showHelp("/opt/tapeshelf/tapeshelf.html", 1000);
        // Five calls give three addresses, in call order. Paths become file URLs, which takes care
        // of the space in the name, while the web address keeps its query; the help context 1000
        // leaves no trace in the URL.
        QCOMPARE(desktop.opened,
                 QList<QUrl>({QUrl::fromLocalFile("/tmp/Catalog page.html"),
                              QUrl("https://example.org/a?b=1&c=2"),
                              QUrl::fromLocalFile("/opt/tapeshelf/tapeshelf.html")}));
    }

    void saveDialogTakesTheRequestAndHandsBackTheChoice() {
        QTemporaryDir folder;
        QtDialogs dialogs(folder.path());
        FileDialogRequest request;
        request.filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*";
        request.title = "Export list";
        request.folder = folder.path();
        request.defaultExt = "txt";
        request.fileName = "Lossless";
        // Counted from 1, so 2 is the second pair, All files.
        request.filterIndex = 2;
        bool checked = false;
        WhenOpens<QFileDialog>([&](QFileDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Export list"));
            QCOMPARE(d.acceptMode(), QFileDialog::AcceptSave);
            // Canonical paths are compared because the temporary folder may be reached through a
            // symbolic link, which gives one folder two spellings.
            QCOMPARE(QDir(d.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
            QCOMPARE(d.nameFilters(), QStringList({"Text files (*.txt)", "All files (*.*)"}));
            QCOMPARE(d.selectedNameFilter(), QStringLiteral("All files (*.*)"));
            QCOMPARE(d.defaultSuffix(), QStringLiteral("txt"));
            // The dialog itself asks before replacing a file.
            QVERIFY(!d.testOption(QFileDialog::DontConfirmOverwrite));
            // The name field is found by the object name it has in Qt's own file dialog; a native
            // dialog of the platform has no such child widget.
            QCOMPARE(d.findChild<QLineEdit*>("fileNameEdit")->text(), QStringLiteral("Lossless"));
            d.selectNameFilter("Text files (*.txt)");
            checked = true;
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(&d, "accept");
        });
        const QString path = dialogs.saveFile(request);
        QVERIFY(checked);
        // The name was given without an extension, so the default suffix is added: Lossless
        // becomes Lossless.txt.
        QCOMPARE(path, QDir(folder.path()).filePath("Lossless.txt"));
        // The request is also an output: the index went in as 2 and comes back as 1, because the
        // callback picked the first filter.
        QCOMPARE(request.filterIndex, 1);
    }

    void openDialogWantsAnExistingFileAndCancelGivesNothing() {
        QTemporaryDir folder;
        ProgramFolder files;
        const QString shows = files.write("Shows.xml", "<Catalog/>");
        QtDialogs dialogs(folder.path());
        FileDialogRequest request;
        request.filter = "Catalogs (*.xml)|*.xml";
        // Not the folder that the dialog service was made with. Shows.xml lies only here, so the
        // choice succeeds only if the request's folder is followed.
        request.folder = files.path();
        request.filterIndex = 1;
        WhenOpens<QFileDialog>([&](QFileDialog& d) {
            QCOMPARE(d.acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(d.fileMode(), QFileDialog::ExistingFile);
            d.selectFile("Shows.xml");
            QMetaObject::invokeMethod(&d, "accept");
        });
        QCOMPARE(dialogs.openFile(request), shows);

        request.filterIndex = 1;
        WhenOpens<QFileDialog>([](QFileDialog& d) { d.reject(); });
        // Cancel gives an empty path and leaves the filter index of the request as it was.
        QCOMPARE(dialogs.openFile(request), QString());
        QCOMPARE(request.filterIndex, 1);
    }

    void pickerListsTheCatalogsOfTheProgramFolder() {
        ProgramFolder folder;
        folder.write("Shows.xml", "<Catalog/>");
        // The extension matches in either case, so this one belongs in the list. The backup, the
        // text file, the hidden file and the folder named like a catalog that follow do not.
        folder.write("Albums.XML", "<Catalog/>");
        folder.write("notes.txt", "x");
        folder.write("Shows.xml.bak", "x");
        folder.write(".hidden.xml", "x");
        QDir(folder.path()).mkdir("Folder.xml");
        frmSelectCatalog picker(folder.path());
        QCOMPARE(picker.windowTitle(), QStringLiteral("Select Catalog"));
        QStringList names;
        for (int i = 0; i < picker.lst->count(); ++i)
            names << picker.lst->item(i)->text();
        // Sorted here so that the comparison doesn't rest on the order in which the picker lists
        // the files.
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, QStringList({"Albums.XML", "Shows.xml"}));
        // The first entry is selected from the start, yet FileName stays empty: a selection
        // becomes a choice only when it is confirmed.
        QCOMPARE(picker.lst->currentRow(), 0);
        QCOMPARE(picker.FileName(), QString());
    }

    // Three ways to confirm the same entry; the test below treats any name other than ok and
    // double as the Enter key.
    void pickerReturnsThePathOfTheChosenCatalog_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("double click") << "double";
        QTest::newRow("Enter") << "enter";
    }
    void pickerReturnsThePathOfTheChosenCatalog() {
        QFETCH(QString, how);
        ProgramFolder folder;
        folder.write("A.xml", "<Catalog/>");
        const QString b = folder.write("B.xml", "<Catalog/>");
        frmSelectCatalog picker(folder.path());
        picker.show();
        // Mouse positions depend on the layout, so the window has to be on screen before any are
        // worked out.
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const QList<QListWidgetItem*> found = picker.lst->findItems("B.xml", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        picker.lst->setCurrentItem(found.first());
        if (how == "ok") {
            QTest::mouseClick(picker.cmdOK, Qt::LeftButton);
        } else if (how == "double") {
            // visualItemRect is in the coordinates of the viewport, which is why the mouse events
            // go to the viewport and not to the list itself.
            const QRect cell = picker.lst->visualItemRect(found.first());
            // An item view takes a double click only after the press that starts it.
            QTest::mousePress(picker.lst->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(picker.lst->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(picker.lst->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
            // Sent to the list, not to the button, so Enter has to work while the list has the
            // focus.
            QTest::keyClick(picker.lst, Qt::Key_Return);
        }
        QCOMPARE(picker.FileName(), b);
        QCOMPARE(QFileInfo(picker.FileName()).absolutePath(), QFileInfo(b).absolutePath());
        // Each way of confirming also closes the picker.
        QVERIFY(!picker.isVisible());
    }

    void pickerClosedOrEmptyMeansNoChoice() {
        ProgramFolder folder;
        folder.write("A.xml", "<Catalog/>");
        frmSelectCatalog closed(folder.path());
        closed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&closed));
        // An entry is selected by now, but closing with Escape must not hand it back.
        QTest::keyClick(&closed, Qt::Key_Escape);
        QVERIFY(!closed.isVisible());
        QCOMPARE(closed.FileName(), QString());

        ProgramFolder empty;
        frmSelectCatalog none(empty.path());
        none.show();
        // With no catalogs there is no current entry, and OK still has to close the picker.
        QTest::mouseClick(none.cmdOK, Qt::LeftButton);
        QCOMPARE(none.FileName(), QString());  // never the folder itself
        QVERIFY(!none.isVisible());
    }

    void aboutBoxNamesTheProgramAndItsVersion() {
        QWidget owner;
        // A plain red picture can be recognised again below by a single pixel, the one at 8, 8 in
        // the middle of the 16 by 16 icon.
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        owner.setWindowIcon(QIcon(picture));
        frmAbout about(&owner);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Tapeshelf"));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Tapeshelf"));
        // The expected text is built from the version macros, so a new version number needs no
        // change here.
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                               .arg(TAPESHELF_VERSION_MAJOR)
                                               .arg(TAPESHELF_VERSION_MINOR)
                                               .arg(TAPESHELF_VERSION_PATCH));
        QVERIFY(!about.lblDescription->text().isEmpty());
        QVERIFY(about.lblDisclaimer->text().contains(" by "));
        QCOMPARE(about.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QVERIFY(!about.imgIcon->pixmap().isNull());
    }

    void aboutBoxLaysOutBelowItsTexts_data() {
        QTest::addColumn<QString>("folderLine");
        QTest::newRow("without folder line") << QString();
        QTest::newRow("with folder line") << "Program folder: /home/me/.local/share/Tapeshelf";
    }
    void aboutBoxLaysOutBelowItsTexts() {
        QFETCH(QString, folderLine);
        frmAbout about;
        about.setFolderLine(folderLine);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // A child widget counts as visible only while its window is shown, so this check has to
        // come after show. An empty line hides the label and so leaves no gap.
        QCOMPARE(about.lblFolder->isVisible(), !folderLine.isEmpty());
        QCOMPARE(about.lblFolder->text(), folderLine);
        // The lowest text above the double line: the folder line if there is one, otherwise the
        // description.
        const QLabel* last = folderLine.isEmpty() ? about.lblDescription : about.lblFolder;
        const int margin = 8;  // 120 twips
        // QRect::bottom is the last row inside the label, hence the + 1. A label at y 10 with a
        // height of 20 has its bottom at 29, so the first free row is 30 and the line belongs at
        // 38.
        QCOMPARE(about.lin[0]->y(), last->geometry().bottom() + 1 + margin);
        // The two lines touch, one pixel row apart, and together make up a single rule.
        QCOMPARE(about.lin[1]->y(), about.lin[0]->y() + 1);
        QCOMPARE(about.lin[0]->x(), margin);
        QCOMPARE(about.lin[0]->geometry().right() + 1, about.width() - margin);
        QCOMPARE(about.lblDisclaimer->y(), about.lin[0]->y() + margin);
        QCOMPARE(about.cmdOK->y(), about.lblDisclaimer->y());
        QCOMPARE(about.cmdOK->geometry().right() + 1, about.width() - margin);
        // The disclaimer and the button start at the same height, so the text has to end to the
        // left of the button.
        QVERIFY(about.lblDisclaimer->geometry().right() < about.cmdOK->x());
        // The window ends one margin below the lower of the two, since a long disclaimer can reach
        // further down than the button.
        QCOMPARE(about.height(), std::max(about.cmdOK->geometry().bottom(),
                                          about.lblDisclaimer->geometry().bottom()) +
                                     1 + margin);
    }

    void aboutBoxClosesOnEnterAndEscape_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void aboutBoxClosesOnEnterAndEscape() {
        QFETCH(int, key);
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // The key goes to the window itself, not to the button, so the box has to react to it as a
        // whole.
        QTest::keyClick(&about, Qt::Key(key));
        QVERIFY(!about.isVisible());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestSmallDialogs)
#include "test_smallDialogs.moc"
