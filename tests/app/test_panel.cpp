#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogSession.h"

// The editor panel: what a fill shows and leaves alone, and how every box writes back.
class PanelTest : public QObject {
    Q_OBJECT

    // A catalog in the program folder, opened at start-up; FLAC is lossless, MP3 lossy.
    static frmMain& Open(MainWindowFixture& f, const QByteArray& items) {
        return f.openCatalog(items, "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
    }

    static pugi::xml_node Item(frmMain& w, const char* id) {
        return w.Document().findItem(QString::fromLatin1(id));
    }

    static QString Attr(frmMain& w, const char* id, const char* name) {
        return AttributeText(Item(w, id), name);
    }

    // Replaces a one-line box's text by typing, as the user does.
    static void Retype(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, text);
    }

  private slots:
    void fillWritesOnlyTheDefaultTypeAndEmptyTexts() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Month='03' Venue='Hall'/><Item ID='2'/>");
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(w.fra->isEnabled());
        QCOMPARE(w.fra->title(), QStringLiteral("Recording Information for ID 1"));
        QCOMPARE(Attr(w, "1", "Type"), QStringLiteral("Concert"));
        QCOMPARE(w.cboType->currentText(), QStringLiteral("Concert"));
        QCOMPARE(w.cboYear->currentText(), QStringLiteral("1994"));
        QCOMPARE(w.cboMonth->currentText(), QStringLiteral("3"));
        QCOMPARE(w.cboDay->currentText(), QStringLiteral("0"));
        QCOMPARE(w.txtVenue->text(), QStringLiteral("Hall"));
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("03"));
        for (const char* child : {"SetList", "Notes", "Comment"})
            QVERIFY2(Item(w, "1").child(child), child);
        QVERIFY(!w.mnuFileSave->isEnabled());

        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(w.cboYear->currentText(), QStringLiteral("0"));
        QVERIFY(!Item(w, "2").attribute("Year"));
        QVERIFY(!w.mnuFileSave->isEnabled());

        SelectNode(w, QStringLiteral("s1"));
        Retype(w.cboMonth->lineEdit(), QStringLiteral("4"));
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("4"));
        QVERIFY(w.mnuFileSave->isEnabled());
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void editingTheVenueRewritesTheNodeText() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Type='Concert' Year='1994' Month='5' Day='17' "
                          "Venue='Hall' Seeder='Joe'/>");
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(w.txtVenue, QStringLiteral(" Two"));
        QCOMPARE(Attr(w, "1", "Venue"), QStringLiteral("Hall Two"));
        QCOMPARE(w.FindNode(QStringLiteral("s1"))->text(),
                 QStringLiteral("1994-05-17 - Hall Two (Joe)"));
        QVERIFY(w.mnuFileSave->isEnabled());

        // Grade turns to capitals on its way into the catalog too.
        QTest::keyClicks(w.txtGrade, QStringLiteral("a+"));
        QCOMPARE(Attr(w, "1", "Grade"), QStringLiteral("A+"));
        QCOMPARE(w.FindNode(QStringLiteral("s1"))->text(),
                 QStringLiteral("1994-05-17 - Hall Two (A+) (Joe)"));
    }

    void changingTheYearMovesTheNodeToItsGroup() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994' Venue='A'/><Item ID='2' Year='1996' "
                          "Venue='B'/>");
        SelectNode(w, QStringLiteral("s1"));
        Retype(w.cboYear->lineEdit(), QStringLiteral("1995"));
        QCOMPARE(Attr(w, "1", "Year"), QStringLiteral("1995"));
        TreeNode* node = w.FindNode(QStringLiteral("s1"));
        QVERIFY(node->parent());
        QCOMPARE(frmMain::NodeKey(node->parent()), QStringLiteral("y1995"));
        QVERIFY(!w.FindNode(QStringLiteral("y1994")));
        QVERIFY(w.FindNode(QStringLiteral("y1996")));
        QCOMPARE(w.trv->currentNode(), node);
    }

    void dateBoxesCompleteFromTheirLists() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Month='5'/>");
        SelectNode(w, QStringLiteral("s1"));
        QLineEdit* year = w.cboYear->lineEdit();
        w.cboYear->setFocus();
        year->selectAll();
        QTest::keyClick(w.cboYear, Qt::Key_Backspace);  // selection from the start: empties it
        QCOMPARE(year->text(), QString());
        QTest::keyClick(w.cboYear, Qt::Key_1);
        QCOMPARE(year->text(), QStringLiteral("1999"));
        QCOMPARE(year->selectedText(), QStringLiteral("999"));
        QTest::keyClick(w.cboYear, Qt::Key_9);
        QTest::keyClick(w.cboYear, Qt::Key_Backspace);
        QCOMPARE(year->text(), QStringLiteral("1999"));
        QCOMPARE(year->selectedText(), QStringLiteral("999"));
        QTest::keyClicks(w.cboYear, QStringLiteral("995"));
        QCOMPARE(year->text(), QStringLiteral("1995"));
        QVERIFY(!year->hasSelectedText());
        QTest::keyClick(w.cboYear, Qt::Key_3);  // no year begins with 19953
        QCOMPARE(year->text(), QStringLiteral("1995"));
        QCOMPARE(Attr(w, "1", "Year"), QStringLiteral("1995"));
        QCOMPARE(frmMain::NodeKey(w.FindNode(QStringLiteral("s1"))->parent()),
                 QStringLiteral("y1995"));

        w.cboMonth->setFocus();
        w.cboMonth->lineEdit()->selectAll();
        QTest::keyClick(w.cboMonth, Qt::Key_1);
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("1"));
        QTest::keyClick(w.cboMonth, Qt::Key_2);
        QCOMPARE(Attr(w, "1", "Month"), QStringLiteral("12"));
    }

    void firstLettersPickAFormatAndWriteIt() {
        MainWindowFixture f;
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\nMPEG=Lossy\r\n"
                       "Quicktime=Lossy\r\n");
        const QString path =
            f.folder.write(QStringLiteral("Shows.xml"),
                           "<Catalog><Item ID='1' Year='1994' Format='FLAC'/></Catalog>");
        frmMain& w = f.start(path);
        w.show();
        SelectNode(w, QStringLiteral("s1"));
        w.icbFormat->setFocus();
        QTest::keyClick(w.icbFormat, Qt::Key_M);
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MP3"));
        QTest::keyClick(w.icbFormat, Qt::Key_M);
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MPEG"));
        QTest::keyClick(w.icbFormat, Qt::Key_M);
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MP3"));
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))), QStringLiteral("FormatMP3"));
        QTest::keyClick(w.icbFormat, Qt::Key_Delete);
        QCOMPARE(Attr(w, "1", "Format"), QString());
        QCOMPARE(Attr(w, "1", "DateAdded"), QString());
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))), QStringLiteral("Unchecked"));
    }

    void storedInMarksTheCatalogWithoutTouchingTheNode() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        SelectNode(w, QStringLiteral("s1"));
        const QString before = w.FindNode(QStringLiteral("s1"))->text();
        QTest::keyClicks(w.txtStoredIn, QStringLiteral("Box 3"));
        QCOMPARE(Attr(w, "1", "Stored"), QStringLiteral("Box 3"));
        QVERIFY(w.mnuFileSave->isEnabled());
        QCOMPARE(w.FindNode(QStringLiteral("s1"))->text(), before);
    }

    void choosingAFormatSetsTheDateAddedAndTheIcon() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994' Venue='Hall'/>"
                          "<Item ID='2' Year='1994' Venue='Club' Format='MP3' "
                          "DateAdded='2001-02-03'/>");
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(w.icbFormat->currentIndex(), 0);
        QVERIFY(w.lblDateAdded->text().isEmpty());
        QVERIFY(!w.cmdClearDate->isEnabled());

        w.icbFormat->setCurrentIndex(w.icbFormat->findData(QStringLiteral("FLAC")));
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("FLAC"));
        QCOMPARE(Attr(w, "1", "DateAdded"), QStringLiteral("2010-06-15"));
        QCOMPARE(w.lblDateAdded->text(), QStringLiteral("2010-06-15"));
        QVERIFY(w.cmdClearDate->isEnabled());
        QVERIFY(w.mnuFileSave->isEnabled());
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))),
                 QStringLiteral("FormatFLAC"));

        // Another format keeps the date on which the listing first got one.
        f.clock.set(QDate(2011, 1, 1));
        w.icbFormat->setCurrentIndex(w.icbFormat->findData(QStringLiteral("MP3")));
        QCOMPARE(Attr(w, "1", "DateAdded"), QStringLiteral("2010-06-15"));

        w.icbFormat->setCurrentIndex(0);
        QCOMPARE(Attr(w, "1", "Format"), QString());
        QVERIFY(Item(w, "1").attribute("DateAdded"));
        QCOMPARE(Attr(w, "1", "DateAdded"), QString());
        QVERIFY(w.lblDateAdded->text().isEmpty());
        QVERIFY(!w.cmdClearDate->isEnabled());
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))), QStringLiteral("Unchecked"));

        // Showing a listing that has a format writes nothing; the first change after it does.
        w.session().setModified(false);
        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(w.icbFormat->currentData().toString(), QStringLiteral("MP3"));
        QCOMPARE(w.lblDateAdded->text(), QStringLiteral("2001-02-03"));
        QVERIFY(!w.mnuFileSave->isEnabled());
        QCOMPARE(Attr(w, "2", "Format"), QStringLiteral("MP3"));
        QTest::mouseClick(w.cmdClearDate, Qt::LeftButton);
        QCOMPARE(Attr(w, "2", "DateAdded"), QString());
        QVERIFY(!w.cmdClearDate->isEnabled());
        QVERIFY(w.mnuFileSave->isEnabled());
        QCOMPARE(Attr(w, "2", "Format"), QStringLiteral("MP3"));
    }

    void wrongDateSwitchesTheIcon() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall' Format='FLAC'/>");
        SelectNode(w, QStringLiteral("s1"));
        TreeNode* node = w.FindNode(QStringLiteral("s1"));
        QTest::mouseClick(w.chkWrongDate, Qt::LeftButton);
        QCOMPARE(Attr(w, "1", "WrongDate"), QStringLiteral("1"));
        QCOMPARE(frmMain::NodeImage(node), QStringLiteral("WrongDate"));
        QCOMPARE(node->text(), QStringLiteral("1994-?\?-?\? - Hall (wrong date)"));
        QVERIFY(w.mnuFileSave->isEnabled());

        QTest::mouseClick(w.chkWrongDate, Qt::LeftButton);
        QVERIFY(Item(w, "1").attribute("WrongDate"));
        QCOMPARE(Attr(w, "1", "WrongDate"), QString());
        QCOMPARE(frmMain::NodeImage(node), QStringLiteral("FormatFLAC"));
        QCOMPARE(node->text(), QStringLiteral("1994-?\?-?\? - Hall"));
    }

    void theTreesIconClickAndPopupWriteThroughThePanel() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' WrongDate='1' Format='MP3'/>");
        w.mnuEditShowWrongDate->setChecked(true);
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(!w.mnuFileSave->isEnabled());
        const QPoint icon = w.SelectedListingIconRect().center();
        w.trv_MouseUp(Qt::LeftButton, icon);  // clears the mark only
        QCOMPARE(Attr(w, "1", "WrongDate"), QString());
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("MP3"));
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))), QStringLiteral("FormatMP3"));
        QVERIFY(w.mnuFileSave->isEnabled());

        w.trv_MouseUp(Qt::LeftButton, icon);  // MP3 is the last format: back to none
        QCOMPARE(Attr(w, "1", "Format"), QString());
        QCOMPARE(Attr(w, "1", "DateAdded"), QString());
        w.mnuPopupFormat_Click(1);  // FLAC
        QCOMPARE(Attr(w, "1", "Format"), QStringLiteral("FLAC"));
        QCOMPARE(Attr(w, "1", "DateAdded"), QStringLiteral("2010-06-15"));
        QCOMPARE(frmMain::NodeImage(w.FindNode(QStringLiteral("s1"))),
                 QStringLiteral("FormatFLAC"));
    }

    void theTypeDecidesTheLabels_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("venueCaption");
        QTest::addColumn<bool>("showVisible");
        QTest::addColumn<QString>("group");
        QTest::newRow("Interview") << "Interview"
                                   << "Ven&ue" << false << "Interviews";
        QTest::newRow("Video") << "Video"
                               << "T&itle" << false << "Videos";
        QTest::newRow("Album") << "Album"
                               << "T&itle" << false << "Albums";
        QTest::newRow("Concert") << "Concert"
                                 << "Ven&ue" << true << "y1994";
    }
    void theTypeDecidesTheLabels() {
        QFETCH(QString, type);
        QFETCH(QString, venueCaption);
        QFETCH(bool, showVisible);
        QFETCH(QString, group);
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Type='Outtakes' Year='1994' Venue='Hall'/>");
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(w.lblVenue->text(), QStringLiteral("T&itle"));
        QVERIFY(!w.txtShow->isVisible());
        const int index = w.cboType->findText(type);
        QVERIFY(index >= 0);
        w.cboType->setCurrentIndex(index);
        emit w.cboType->activated(index);
        QCOMPARE(Attr(w, "1", "Type"), type);
        QCOMPARE(w.lblVenue->text(), venueCaption);
        QCOMPARE(w.txtShow->isVisible(), showVisible);
        QCOMPARE(w.lblShow->isVisible(), showVisible);
        QCOMPARE(frmMain::NodeKey(w.FindNode(QStringLiteral("s1"))->parent()), group);
        QVERIFY(w.mnuFileSave->isEnabled());
    }

    void lengthTakesDigitsAndOneFullStop_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("second full stop dropped") << "12.5.1"
                                                  << "12.51";
        QTest::newRow("letters and blanks dropped") << "9a0 m-"
                                                    << "90";
        QTest::newRow("six characters at most") << "12345678"
                                                << "123456";
    }
    void lengthTakesDigitsAndOneFullStop() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        SelectNode(w, QStringLiteral("s1"));
        QTest::keyClicks(w.txtLength, typed);
        QCOMPARE(w.txtLength->text(), expected);
        QCOMPARE(Attr(w, "1", "Length"), expected);
        QTest::keyClick(w.txtLength, Qt::Key_Backspace);
        QCOMPARE(Attr(w, "1", "Length"), expected.chopped(1));
    }

    void aListingMissingFromTheCatalogIsReportedAndNothingIsWritten() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/><Item ID='2' Year='1994'/>");
        SelectNode(w, QStringLiteral("s1"));
        w.Document().catalog().remove_child(Item(w, "2"));
        w.Document().itemsRemoved();
        f.dialogs.expectErrorReport();
        SelectNode(w, QStringLiteral("s2"));
        QCOMPARE(f.dialogs.last().kind, ScriptedDialogs::Kind::ErrorReport);
        QVERIFY(!w.fra->isEnabled());
        QVERIFY(!w.CurrentItem);
        QVERIFY(!w.PanelFilling);
        QVERIFY(!w.mnuEditCopyListing->isEnabled());
        QVERIFY(!w.mnuEditDeleteListing->isEnabled());
        QTest::keyClicks(w.txtVenue, QStringLiteral("x"));
        QCOMPARE(Attr(w, "1", "Venue"), QString());
        QVERIFY(!w.mnuFileSave->isEnabled());
    }

    void aGroupNodeHidesTheFields() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='Hall'/>");
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(w.txtVenue->isVisible());
        for (QAction* entry : {w.mnuEditSelectAll, w.mnuEditCopyListing, w.mnuEditDeleteListing})
            QVERIFY(entry->isEnabled());

        SelectNode(w, QStringLiteral("y1994"));
        QVERIFY(!w.fra->isEnabled());
        for (QWidget* control : w.PanelControls())
            QVERIFY2(!control->isVisible(), qPrintable(control->objectName()));
        for (QAction* entry : {w.mnuEditSelectAll, w.mnuEditCopyListing, w.mnuEditDeleteListing})
            QVERIFY(!entry->isEnabled());

        // Copy and delete are offered only while every listing is shown.
        w.mnuViewFilter[0]->setChecked(false);
        w.mnuViewFilter[3]->setChecked(true);
        SelectNode(w, QStringLiteral("s1"));
        QVERIFY(w.mnuEditSelectAll->isEnabled());
        QVERIFY(!w.mnuEditCopyListing->isEnabled());
        QVERIFY(!w.mnuEditDeleteListing->isEnabled());
    }

    void aTrackListOnOneLineShowsOneTrackPerLine() {
        MainWindowFixture f;
        frmMain& w = Open(f,
                          "<Item ID='1' Year='1994'><SetList>Intro, Song A (live, acoustic), "
                          "Song B</SetList><Notes>Line one\\nLine two\\\\n</Notes></Item>");
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(w.txtSetList->toPlainText(),
                 QStringLiteral("Intro\nSong A (live, acoustic)\nSong B"));
        QCOMPARE(w.txtSetNotes->toPlainText(), QStringLiteral("Line one\nLine two\\n"));
        QCOMPARE(ElementText(Item(w, "1").child("SetList")),
                 QStringLiteral("Intro, Song A (live, acoustic), Song B"));
        QVERIFY(!w.mnuFileSave->isEnabled());

        // A change writes the box as shown, CR LF escaped.
        QTextCursor end = w.txtSetList->textCursor();
        end.movePosition(QTextCursor::End);
        w.txtSetList->setTextCursor(end);
        w.txtSetList->setFocus();
        QTest::keyClick(w.txtSetList, Qt::Key_Return);
        QTest::keyClicks(w.txtSetList, QStringLiteral("Encore"));
        w.txtSetList->insertPlainText(QStringLiteral("\tlong"));
        QCOMPARE(ElementText(Item(w, "1").child("SetList")),
                 QStringLiteral("Intro\\nSong A (live, acoustic)\\nSong B\\nEncore\\tlong"));
        QVERIFY(w.mnuFileSave->isEnabled());
    }

    void multiLineTextsSurviveASaveAndAReopen() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/>");
        SelectNode(w, QStringLiteral("s1"));
        const QString notes = QStringLiteral("First line\n\tindented \\ back\n\nafter a blank");
        const QString comment = QStringLiteral("One, two, three");
        w.txtSetNotes->setFocus();
        QTest::keyClicks(w.txtSetNotes, QStringLiteral("x"));
        w.txtSetNotes->selectAll();
        w.txtSetNotes->insertPlainText(notes);
        w.txtComment->setFocus();
        w.txtComment->insertPlainText(comment);
        QCOMPARE(ElementText(Item(w, "1").child("Notes")),
                 QStringLiteral("First line\\n\\tindented \\\\ back\\n\\nafter a blank"));
        QVERIFY(w.mnuFileSave_Click());

        const QString path = w.session().path();
        w.OpenCatalog(path);
        SelectNode(w, QStringLiteral("s1"));
        QCOMPARE(w.txtSetNotes->toPlainText(), notes);
        QCOMPARE(w.txtComment->toPlainText(), comment);
    }

    void arrivingInABoxSelectsItsText() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994' Venue='The Hall' Seeder='Joe'/>");
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        SelectNode(w, QStringLiteral("s1"));
        for (QLineEdit* box : {w.txtVenue, w.txtSeeder, w.cboYear->lineEdit()}) {
            box->deselect();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            QTRY_COMPARE(box->selectedText(), box->text());
        }
        // The track list keeps the cursor where the click put it.
        QTest::mouseClick(w.txtSetList->viewport(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!w.txtSetList->textCursor().hasSelection());
    }

    void groupPicturesFollowExpandAndCollapse() {
        MainWindowFixture f;
        frmMain& w = Open(f, "<Item ID='1' Year='1994'/><Item ID='2' Type='Album'/>");
        TreeNode* year = w.FindNode(QStringLiteral("y1994"));
        TreeNode* albums = w.FindNode(QStringLiteral("Albums"));
        w.trv->setNodeExpanded(year, false);
        QCOMPARE(frmMain::NodeImage(year), QStringLiteral("Closed"));
        w.trv->setNodeExpanded(year, true);
        QCOMPARE(frmMain::NodeImage(year), QStringLiteral("Open"));
        w.trv->setNodeExpanded(year, false);
        QCOMPARE(frmMain::NodeImage(year), QStringLiteral("Closed"));
        w.trv->setNodeExpanded(albums, true);
        QCOMPARE(frmMain::NodeImage(albums), QStringLiteral("CD"));
    }
};

QTEST_MAIN(PanelTest)
#include "test_panel.moc"
