/*
 * Opens the real search dialog over a small owner window, works it with simulated keys and clicks,
 * and then looks at its boxes and at the record returned by LastSearchCriteria. That record is
 * shared state: the dialog fills its boxes from it on opening and writes it on OK, so init empties
 * it before a test or data row starts. A test that needs stored criteria must therefore set them
 * before it calls Open. Tests that check a second opening let the first dialog go out of scope
 * beforehand.
 */
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "search/SearchCriteria.h"
#include "search/frmSearch.h"

// The search dialog driven as the user meets it: keys, clicks and the stored criteria.
class SearchDialogTest : public QObject {
    Q_OBJECT

    ScriptedDialogs dialogs;
    // The owner must be declared before the two boxes. Members are destroyed in reverse order, so
    // the boxes leave their parent first; the other way round the owner would delete children that
    // are not on the heap.
    QWidget owner;
    QComboBox ownerType{&owner};
    QComboBox ownerFormat{&owner};

    // Gives back a dialog that is shown and, if the platform allows, active. The fixed day makes
    // the year list run from 2010 whenever the tests are run.
    std::unique_ptr<frmSearch> Open() {
        auto dialog = std::make_unique<frmSearch>(&owner, ownerType, ownerFormat,
                                                  QDate(2010, 6, 15), dialogs);
        dialog->show();
        // Focus and tab order depend on an active window. A failure here gives just a warning, so
        // look for it first when the focus tests fail.
        if (!QTest::qWaitForWindowActive(dialog.get()))
            qWarning("the search dialog did not become active");
        return dialog;
    }

    // Every field of the record, for comparing whole records.
    static QStringList Fields(const SearchCriteria& c) {
        // A field added to SearchCriteria must be added here too, or the comparisons of whole
        // records will not notice it.
        return {c.Type,
                QString::number(c.Year),
                QString::number(c.Month),
                QString::number(c.Day),
                c.Venue,
                c.Show,
                c.Length,
                c.Source,
                c.Grade,
                c.Format,
                c.Seeder,
                c.StoredIn,
                c.SetList,
                c.SetNotes,
                c.Comment,
                c.SearchType};
    }

    // The expected record after an empty search: default values plus the join, which is stored
    // even when nothing else is.
    static SearchCriteria Empty(const QString& searchType) {
        SearchCriteria c;
        c.SearchType = searchType;
        return c;
    }

    // The state of a dialog without criteria, used both after opening and after a reset. A failed
    // check leaves this helper but not its caller; the test is still marked as failed and runs on.
    static void VerifyEmpty(frmSearch& d) {
        for (QLineEdit* box : d.findChildren<QLineEdit*>()) {
            // findChildren also finds the line edits inside the editable combo boxes. Their parent
            // is the combo box, so they are skipped here, and the date boxes are checked by their
            // text below.
            if (box->parent() == &d)
                QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        }
        for (QComboBox* box : {d.cboYear, d.cboMonth, d.cboDay})
            QVERIFY2(box->currentText().isEmpty(), qPrintable(box->objectName()));
        // Entry 0 is the blank one in both lists, so the index and the text are checked together:
        // a box with no selection would also show no text, but its index would be -1.
        QCOMPARE(d.cboType->currentIndex(), 0);
        QCOMPARE(d.cboType->currentText(), QString());
        QCOMPARE(d.icbFormat->currentIndex(), 0);
        QCOMPARE(d.icbFormat->currentText(), QString());
        QVERIFY(d.optSearchType[0]->isChecked());
        QVERIFY(!d.optSearchType[1]->isChecked());
        QVERIFY(!d.cmdOK->isEnabled());
    }

  private slots:
    // The type list has no blank entry while the format list begins with one. This lets the
    // loading test tell whether the dialog adds a blank where it is missing. The pictures are
    // there to show that they do not come along with the formats.
    void initTestCase() {
        ownerType.addItems({"Album", "Concert", "Soundboard"});
        ownerFormat.addItem(QString(), QString());
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        ownerFormat.addItem(QIcon(picture), "FLAC", "FLAC");
        ownerFormat.addItem(QIcon(picture), "MP3", "MP3");
        owner.setWindowIcon(QIcon(picture));
    }
    // Qt Test calls this before each data row as well, so criteria stored by one row cannot reach
    // the next.
    void init() { LastSearchCriteria() = SearchCriteria(); }
    // Runs after a failed test too, so a problem recorded by the scripted dialogs is reported with
    // the test it belongs to.
    void cleanup() {
        QVERIFY2(dialogs.failures().isEmpty(), qPrintable(dialogs.failures().join('\n')));
    }

    void loadFillsTheBoxesFromTheOwner() {
        auto d = Open();
        QCOMPARE(d->windowTitle(), QStringLiteral("Search"));
        QVERIFY(!d->windowIcon().isNull());
        // From 2010 down to 1940 with both ends counted makes 71 entries.
        QCOMPARE(d->cboYear->count(), 71);
        QCOMPARE(d->cboYear->itemText(0), QStringLiteral("2010"));
        QCOMPARE(d->cboYear->itemText(70), QStringLiteral("1940"));
        QCOMPARE(d->cboMonth->itemText(11), QStringLiteral("12"));
        QCOMPARE(d->cboDay->count(), 31);
        // The owner's three types plus the blank entry in front give 4; the owner's three formats
        // already include a blank one and stay 3.
        QCOMPARE(d->cboType->count(), 4);
        QCOMPARE(d->cboType->itemText(0), QString());
        QCOMPARE(d->cboType->itemText(3), QStringLiteral("Soundboard"));
        QCOMPARE(d->icbFormat->count(), 3);
        QCOMPARE(d->icbFormat->itemText(2), QStringLiteral("MP3"));
        QCOMPARE(d->icbFormat->itemData(2).toString(), QStringLiteral("MP3"));
        QVERIFY(d->icbFormat->itemIcon(2).isNull());
    }

    void firstOpeningIsEmptyWithOKDisabled() {
        auto d = Open();
        VerifyEmpty(*d);
        // Cancelled is true from the start, so a dialog that goes away without OK counts as
        // cancelled.
        QVERIFY(d->Cancelled());
    }

    // OK is missing from the order because it is disabled while the boxes are empty, and Tab skips
    // disabled widgets. The second option is missing because Tab enters a group of radio buttons
    // at the checked one.
    void controlsFollowTheirTabOrder() {
        auto d = Open();
        const QList<QWidget*> order = {
            d->cboType,          d->cboYear,     d->cboMonth,   d->cboDay,      d->txtVenue,
            d->txtShow,          d->txtLength,   d->txtSource,  d->txtGrade,    d->icbFormat,
            d->txtSeeder,        d->txtStoredIn, d->txtSetList, d->txtSetNotes, d->txtComment,
            d->optSearchType[0], d->cmdReset,    d->cmdCancel};
        d->cboType->setFocus();
        for (int i = 1; i < order.size(); ++i) {
            // The key goes to whatever has the focus now, not to the expected widget, so one wrong
            // stop shows up at that step.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), order[i]);
        }
    }

    // The key is the letter pressed together with Alt. The box is found by its object name, which
    // therefore has to match the names used here.
    void accessKeysSelectTheFollowingBox_data() {
        QTest::addColumn<char>("key");
        QTest::addColumn<QString>("box");
        QTest::newRow("Type") << 'T' << "cboType";
        QTest::newRow("Year") << 'Y' << "cboYear";
        QTest::newRow("Venue") << 'U' << "txtVenue";
        QTest::newRow("Length") << 'L' << "txtLength";
        QTest::newRow("Source") << 'R' << "txtSource";
        QTest::newRow("Grade") << 'G' << "txtGrade";
        QTest::newRow("Format") << 'M' << "icbFormat";
        QTest::newRow("Seeder") << 'S' << "txtSeeder";
        QTest::newRow("Stored in") << 'I' << "txtStoredIn";
        QTest::newRow("Track list") << 'T' << "txtSetList";  // second of the two T keys
        QTest::newRow("Notes") << 'N' << "txtSetNotes";
    }
    void accessKeysSelectTheFollowingBox() {
        QFETCH(char, key);
        QFETCH(QString, box);
        auto d = Open();
        QWidget* target = d->findChild<QWidget*>(box);
        QVERIFY(target);
        // The access keys shared by two labels move between them.
        const bool second = box == QLatin1String("txtSetList");
        // With T shared by two labels, the first press reaches the type box and the second moves
        // on to the track list.
        for (int press = 0; press < (second ? 2 : 1); ++press)
            QTest::keyClick(d.get(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), target);
    }

    void singleBlankEnablesOKAndStoresEmpty_data() {
        QTest::addColumn<QString>("box");
        for (const char* name : {"txtVenue", "txtShow", "txtSource", "txtGrade", "txtSeeder",
                                 "txtStoredIn", "txtSetList", "txtSetNotes", "txtComment"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    // OK looks at the text as typed, while storing trims it. A lone blank therefore enables the
    // button and still leaves a record without criteria.
    void singleBlankEnablesOKAndStoresEmpty() {
        QFETCH(QString, box);
        auto d = Open();
        QLineEdit* edit = d->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        QTest::keyClick(edit, Qt::Key_Space);
        QCOMPARE(edit->text(), QStringLiteral(" "));
        QVERIFY(d->cmdOK->isEnabled());
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QVERIFY(!d->Cancelled());
        QCOMPARE(Fields(LastSearchCriteria()), Fields(Empty("and")));
    }

    // The inner block ends the first dialog before the next one opens, so the values seen
    // afterwards can only have come through the stored record.
    void nextOpeningShowsTrimmedValuesAndAND() {
        {
            auto d = Open();
            QTest::keyClicks(d->txtVenue, QStringLiteral("  Fillmore West  "));
            QTest::keyClicks(d->txtGrade, QStringLiteral(" a "));
            // Entry 3 is the last of the owner's types, since the blank entry takes place 0.
            d->cboType->setCurrentIndex(3);
            d->icbFormat->setCurrentIndex(1);
            d->cboYear->setEditText(QStringLiteral("1977"));
            QTest::mouseClick(d->optSearchType[1], Qt::LeftButton);
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
            QVERIFY(!d->Cancelled());
        }
        // This is a reference to the shared record, not a copy.
        const SearchCriteria& c = LastSearchCriteria();
        QCOMPARE(c.Venue, QStringLiteral("Fillmore West"));
        QCOMPARE(c.Grade, QStringLiteral("A"));
        QCOMPARE(c.Type, QStringLiteral("Soundboard"));
        QCOMPARE(c.Format, QStringLiteral("FLAC"));
        QCOMPARE(c.Year, 1977);
        QCOMPARE(c.SearchType, QStringLiteral("or"));

        auto d = Open();
        QVERIFY(d->Cancelled());
        QCOMPARE(d->txtVenue->text(), QStringLiteral("Fillmore West"));
        QCOMPARE(d->cboType->currentText(), QStringLiteral("Soundboard"));
        QCOMPARE(d->icbFormat->currentText(), QStringLiteral("FLAC"));
        QCOMPARE(d->cboYear->currentText(), QStringLiteral("1977"));
        // The join is stored as or, yet the next opening starts with the first option, which
        // stands for and. The join is the one value here that is not shown again.
        QVERIFY(d->optSearchType[0]->isChecked());
        QVERIFY(d->cmdOK->isEnabled());
    }

    // A stored value that cannot be shown must not leave a trace: VerifyEmpty also demands that OK
    // is disabled, so such a value may not count as a criterion. Types are compared with regard to
    // letter case.
    void storedCriteriaThatNoBoxCanShowOpenEmpty_data() {
        QTest::addColumn<SearchCriteria>("stored");
        SearchCriteria c;
        c.Type = QStringLiteral("Bootleg");
        QTest::newRow("type no longer listed") << c;
        c = SearchCriteria();
        c.Type = QStringLiteral("concert");
        QTest::newRow("type in other letter case") << c;
        c = SearchCriteria();
        c.Format = QStringLiteral("DVD");
        QTest::newRow("format no longer listed") << c;
        c = SearchCriteria();
        c.Year = 0;
        c.Month = -2;
        c.Length = QStringLiteral("0");
        QTest::newRow("numbers not above 0") << c;
    }
    void storedCriteriaThatNoBoxCanShowOpenEmpty() {
        QFETCH(SearchCriteria, stored);
        LastSearchCriteria() = stored;
        auto d = Open();
        VerifyEmpty(*d);
    }

    // The counterpart to the stored length of 0. Cut to a whole number, 0.5 would also be 0 and
    // would be dropped, so the fraction has to count when it is compared with 0.
    void storedLengthWithFractionIsShown() {
        LastSearchCriteria().Length = QStringLiteral("0.5");
        auto d = Open();
        QCOMPARE(d->txtLength->text(), QStringLiteral("0.5"));
        QVERIFY(d->cmdOK->isEnabled());
    }

    // The number is read from the start of the text, so x5 gives 0 and not 5.
    void dateBoxWithoutNumberStoresZero_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << "0";
        QTest::newRow("no digit first") << "x5";
    }
    // OK is enabled because the box has text, but the year stored is 0. On the next opening 0 is
    // not shown, so the box is blank and OK is disabled again.
    void dateBoxWithoutNumberStoresZero() {
        QFETCH(QString, text);
        {
            auto d = Open();
            d->cboYear->setEditText(text);
            QVERIFY(d->cmdOK->isEnabled());
            QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        }
        QCOMPARE(LastSearchCriteria().Year, 0);
        auto d = Open();
        QCOMPARE(d->cboYear->currentText(), QString());
        QVERIFY(!d->cmdOK->isEnabled());
    }

    // Escape would normally reject a dialog. Here it clears the boxes, puts the join back to and,
    // and leaves the window open; nothing that was typed reaches the record.
    void escapeResetsAndKeepsTheDialogOpen() {
        auto d = Open();
        QTest::keyClicks(d->txtVenue, QStringLiteral("Winterland"));
        QTest::keyClicks(d->txtComment, QStringLiteral("hiss"));
        d->cboType->setCurrentIndex(2);
        d->icbFormat->setCurrentIndex(2);
        d->cboMonth->setEditText(QStringLiteral("5"));
        d->optSearchType[1]->setChecked(true);
        QTest::keyClick(d->txtVenue, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        VerifyEmpty(*d);
        QCOMPARE(Fields(LastSearchCriteria()), Fields(Empty("and")));
        QVERIFY(d->Cancelled());
    }

    // The first Enter must do nothing at all, neither close the dialog nor accept it. The same key
    // in the same box accepts once there is a criterion.
    void enterPressesOKOnlyWhenEnabled() {
        auto d = Open();
        QTest::keyClick(d->txtVenue, Qt::Key_Return);
        QVERIFY(d->isVisible());
        QVERIFY(d->Cancelled());
        QTest::keyClicks(d->txtVenue, QStringLiteral("Winterland"));
        QTest::keyClick(d->txtVenue, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(!d->Cancelled());
        QCOMPARE(LastSearchCriteria().Venue, QStringLiteral("Winterland"));
    }

    void cancelAndCloseButtonLeaveTheCriteria_data() {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close button") << true;
    }
    // The record is given a venue first, so the test can tell a record left alone from one that
    // was emptied or overwritten with what was typed.
    void cancelAndCloseButtonLeaveTheCriteria() {
        QFETCH(bool, closeButton);
        LastSearchCriteria().Venue = QStringLiteral("Winterland");
        auto d = Open();
        QTest::keyClicks(d->txtShow, QStringLiteral("Europe"));
        if (closeButton)
            d->close();
        else
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(d->Cancelled());
        QCOMPARE(LastSearchCriteria().Venue, QStringLiteral("Winterland"));
        QCOMPARE(LastSearchCriteria().Show, QString());
    }

    // The blank after the plus sign stays because it ends up inside the text; trimming on OK takes
    // blanks from the ends only.
    void gradeIsTypedInCapitals() {
        auto d = Open();
        QTest::keyClicks(d->txtGrade, QStringLiteral("a-b+ "));
        // keyClick takes a key or a plain character, so the accented letter is sent as the text of
        // an unknown key.
        QTest::sendKeyEvent(QTest::Click, d->txtGrade, Qt::Key_unknown, QStringLiteral("é"),
                            Qt::NoModifier);
        QCOMPARE(d->txtGrade->text(), QStringLiteral("A-B+ É"));
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        QCOMPARE(LastSearchCriteria().Grade, QStringLiteral("A-B+ É"));
    }

    // The list runs downwards from 2010, so the first entry starting with 1 is 1999. The added 999
    // is selected, and the next digit replaces it: 19 and 199 complete to 1999 again, then 5 gives
    // 1995. As no entry starts with 19953, the last 3 is refused.
    void dateBoxCompletesFromItsListAndEnterPressesOK() {
        auto d = Open();
        d->cboYear->setFocus();
        QTest::keyClick(d->cboYear, '1');
        QCOMPARE(d->cboYear->currentText(), QStringLiteral("1999"));
        QCOMPARE(d->cboYear->lineEdit()->selectedText(), QStringLiteral("999"));
        QVERIFY(d->cmdOK->isEnabled());
        QTest::keyClicks(d->cboYear, QStringLiteral("9953"));  // the 3 leads out of the list
        QCOMPARE(d->cboYear->currentText(), QStringLiteral("1995"));
        QTest::keyClick(d->cboYear, Qt::Key_Return);
        QVERIFY(!d->isVisible());
        QVERIFY(!d->Cancelled());
        QCOMPARE(LastSearchCriteria().Year, 1995);
    }

    void enteringABoxSelectsItsText() {
        LastSearchCriteria().Show = QStringLiteral("Europe");
        LastSearchCriteria().Month = 5;
        auto d = Open();
        // A line edit selects its text by itself when it is entered with Tab, but not with the
        // mouse. The mouse reason makes sure that the selection comes from the dialog.
        d->txtShow->setFocus(Qt::MouseFocusReason);
        QCOMPARE(d->txtShow->selectedText(), QStringLiteral("Europe"));
        d->cboMonth->setFocus(Qt::MouseFocusReason);
        QCOMPARE(d->cboMonth->lineEdit()->selectedText(), QStringLiteral("5"));
    }

    // An editable combo box has an inner line edit that gets the key first, so Escape is tried
    // here apart from the plain text boxes.
    void escapeInADateBoxResets() {
        auto d = Open();
        QTest::keyClicks(d->txtVenue, QStringLiteral("Winterland"));
        d->cboDay->setFocus();
        QTest::keyClicks(d->cboDay, QStringLiteral("2"));
        QCOMPARE(d->cboDay->currentText(), QStringLiteral("2"));
        QTest::keyClick(d->cboDay, Qt::Key_Escape);
        QVERIFY(d->isVisible());
        VerifyEmpty(*d);
    }

    // This box is a list without free text: a letter jumps to the entry starting with it, and
    // Delete goes back to the blank one. With nothing else filled in, that disables OK again.
    void formatBoxGoesByFirstLetter() {
        auto d = Open();
        d->icbFormat->setFocus();
        QTest::keyClick(d->icbFormat, Qt::Key_M);
        QCOMPARE(d->icbFormat->currentText(), QStringLiteral("MP3"));
        QVERIFY(d->cmdOK->isEnabled());
        QTest::keyClick(d->icbFormat, Qt::Key_F);
        QCOMPARE(d->icbFormat->currentText(), QStringLiteral("FLAC"));
        QTest::keyClick(d->icbFormat, Qt::Key_Delete);
        QCOMPARE(d->icbFormat->currentIndex(), 0);
        QVERIFY(!d->cmdOK->isEnabled());
    }

    // A refused character is dropped and typing goes on, so 1.2.3 loses its second point and ends
    // as 1.23. In the last row 12 becomes 1 with the backspace and then 13.
    void lengthBoxTakesANumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits and one point") << "12.5"
                                              << "12.5";
        QTest::newRow("second point refused") << "1.2.3"
                                              << "1.23";
        QTest::newRow("letters refused") << "9a0b"
                                         << "90";
        QTest::newRow("six characters at most") << "1234567"
                                                << "123456";
        QTest::newRow("backspace passes") << "12\b3"
                                          << "13";
    }
    void lengthBoxTakesANumber() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto d = Open();
        // Typing key by key matters, as setting the whole text at once would not pass through the
        // filtering of keys.
        for (const QChar c : typed) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(d->txtLength, Qt::Key_Backspace);
            else
                QTest::keyClick(d->txtLength, c.toLatin1());
        }
        QCOMPARE(d->txtLength->text(), shown);
    }
};

// The test object has widgets as members, so a full QApplication must exist before it is
// constructed; this macro sees to that.
QTEST_MAIN(SearchDialogTest)
#include "test_frmSearch.moc"
