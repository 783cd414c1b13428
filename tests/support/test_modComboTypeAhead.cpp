/*
 * Sends key presses to combo boxes and checks the text, the selection, the current entry and the
 * signals that result. The first group uses editable year, month and day boxes, where typed digits
 * are completed from the list and the completed rest is left selected. The last two tests cover a
 * second routine, which jumps between entries by first letter and can also be called directly.
 * Events are delivered synchronously, so each result can be checked right after its key.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "support/modComboTypeAhead.h"
#include "support/modGlobalUi.h"

namespace {

// Three boxes filled for 15 June 2010, with nothing selected at the start. The year list runs from
// 2010 downwards, so a prefix finds the latest matching year first.
struct DateBoxes {
    DateBoxes() {
        for (QComboBox* box : {&year, &month, &day}) {
            // A combo box has a line edit only once it is editable, so this comes before the
            // type-ahead is installed and before Selected() is used.
            box->setEditable(true);
            InstallComboTypeAhead(box);
        }
        FillDateBoxes(&year, &month, &day, QDate(2010, 6, 15));
        for (QComboBox* box : {&year, &month, &day}) {
            // Clears whatever entry filling the boxes may have chosen, so that each test starts
            // typing into an empty box.
            box->setCurrentIndex(-1);
            box->show();
        }
    }
    QComboBox year, month, day;
};

// The selected part is the completion; what stands before it is what the user's keys have matched
// so far. The box must be editable, as the line edit is used unchecked.
QString Selected(QComboBox& box) {
    return box.lineEdit()->selectedText();
}

}  // namespace

class TestComboTypeAhead : public QObject {
    Q_OBJECT
  private slots:
    void typingCompletesFromTheList_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        // Going down from 2010, the first year that starts with "1" is 1999. The typed 1 stays
        // unselected and "999" is selected, so the next key carries on from there.
        QTest::newRow("1") << "year"
                           << "1"
                           << "1999"
                           << "999";
        QTest::newRow("19") << "year"
                            << "19"
                            << "1999"
                            << "99";
        QTest::newRow("1995") << "year"
                              << "1995"
                              << "1995"
                              << "";
        // No year starts with "19953", so the 3 is refused and the text stays at the last match.
        QTest::newRow("no year 19953") << "year"
                                       << "19953"
                                       << "1995"
                                       << "";
        QTest::newRow("no year 3") << "year"
                                   << "3"
                                   << ""
                                   << "";
        QTest::newRow("this year") << "year"
                                   << "20"
                                   << "2010"
                                   << "10";
        // Searching downwards, "194" meets 1949 before it gets to 1940.
        QTest::newRow("year 1940") << "year"
                                   << "194"
                                   << "1949"
                                   << "9";
        // An exact 1 wins although 10, 11 and 12 start with the same digit.
        QTest::newRow("month 1") << "month"
                                 << "1"
                                 << "1"
                                 << "";
        QTest::newRow("month 12") << "month"
                                  << "12"
                                  << "12"
                                  << "";
        // The 1 is accepted and the 3 is refused, which leaves month 1 and not an invalid 13.
        QTest::newRow("no month 13") << "month"
                                     << "13"
                                     << "1"
                                     << "";
        QTest::newRow("day 31") << "day"
                                << "31"
                                << "31"
                                << "";
        QTest::newRow("no day 32") << "day"
                                   << "32"
                                   << "3"
                                   << "";
        QTest::newRow("letters refused") << "day"
                                         << "x"
                                         << ""
                                         << "";
    }
    void typingCompletesFromTheList() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        DateBoxes boxes;
        QComboBox& cbo = box == "year" ? boxes.year : box == "month" ? boxes.month : boxes.day;
        QTest::keyClicks(&cbo, typed);
        QCOMPARE(cbo.currentText(), text);
        QCOMPARE(Selected(cbo), selected);
        // Typing must not add entries: 2010 down to 1940 makes 71 years.
        QCOMPARE(cbo.count(), box == "year" ? 71 : box == "month" ? 12 : 31);
    }

    // The search text shrinks by one character per key, "19" to "1" to nothing, while the
    // completion grows to match. Once it is empty the box has no current entry.
    void backspaceShortensTheSearch() {
        DateBoxes boxes;
        QTest::keyClicks(&boxes.year, "19");
        QCOMPARE(Selected(boxes.year), QStringLiteral("99"));
        QTest::keyClick(&boxes.year, Qt::Key_Backspace);
        QCOMPARE(boxes.year.currentText(), QStringLiteral("1999"));
        QCOMPARE(Selected(boxes.year), QStringLiteral("999"));
        QTest::keyClick(&boxes.year, Qt::Key_Backspace);
        QCOMPARE(boxes.year.currentText(), QString());
        QCOMPARE(boxes.year.currentIndex(), -1);

        // Without a selection the last character goes.
        QTest::keyClicks(&boxes.year, "1995");
        // All four digits were typed, so no completed part is left to select.
        QCOMPARE(Selected(boxes.year), QString());
        // The search falls back to "199", which finds 1999 again, so the text changes although
        // just one character was taken away.
        QTest::keyClick(&boxes.year, Qt::Key_Backspace);
        QCOMPARE(boxes.year.currentText(), QStringLiteral("1999"));
        QCOMPARE(Selected(boxes.year), QStringLiteral("9"));
    }

    void enterEscapeAndAccentsDoNothingInTheBox() {
        DateBoxes boxes;
        QTest::keyClicks(&boxes.year, "1995");
        // Set up after the typing, so that it counts signals from the keys below alone.
        QSignalSpy edited(boxes.year.lineEdit(), &QLineEdit::textEdited);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(&boxes.year, key);
        // Built by hand so that the event carries the accented letter as its text.
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                           QStringLiteral("\u00e9"));
        QApplication::sendEvent(&boxes.year, &accented);
        QCOMPARE(boxes.year.currentText(), QStringLiteral("1995"));
        QCOMPARE(boxes.year.count(), 71);  // nothing was added to the list
        QCOMPARE(edited.count(), 0);
    }

    // QLineEdit does not emit textEdited when a program sets its text, so the completion has to
    // announce the change itself for listeners to see it.
    void typedCompletionIsAnnouncedAsTheUsersEdit() {
        DateBoxes boxes;
        QSignalSpy edited(boxes.year.lineEdit(), &QLineEdit::textEdited);
        QTest::keyClicks(&boxes.year, "1995");
        QCOMPARE(edited.count(), 2);  // 1999, then 1995; "9" and "9" changed nothing
        QCOMPARE(edited.last().first().toString(), QStringLiteral("1995"));
        QTest::keyClick(&boxes.year, Qt::Key_3);  // refused
        QCOMPARE(edited.count(), 2);
    }

    // A key delivered straight to the inner line edit does not pass through the box first, yet it
    // must be completed in the same way.
    void keysSentToTheLineEditAreCompletedToo() {
        DateBoxes boxes;
        QTest::keyClicks(boxes.year.lineEdit(), "1995");
        QCOMPARE(boxes.year.currentText(), QStringLiteral("1995"));
    }

    void formatBoxJumpsByFirstLetter() {
        QComboBox icb;
        // The empty entry takes position 0, so FLAC is 1, MP3 is 2, MPEG is 3 and Quicktime is 4.
        icb.addItem(QString(), QString());
        for (const char* name : {"FLAC", "MP3", "MPEG", "Quicktime"})
            icb.addItem(name, QString::fromLatin1(name));
        InstallImageComboKeyDown(&icb);
        icb.show();
        icb.setCurrentIndex(1);
        // Setting the index from code does not emit activated, so the count below shows that each
        // jump is reported like a choice by the user.
        QSignalSpy activated(&icb, &QComboBox::activated);

        // The search starts behind the current entry and wraps around: M leads from FLAC to MP3,
        // then to MPEG, then back to MP3.
        QTest::keyClick(&icb, Qt::Key_M);
        QCOMPARE(icb.currentText(), QStringLiteral("MP3"));
        QTest::keyClick(&icb, Qt::Key_M);
        QCOMPARE(icb.currentText(), QStringLiteral("MPEG"));
        QTest::keyClick(&icb, Qt::Key_M);
        QCOMPARE(icb.currentText(), QStringLiteral("MP3"));
        QCOMPARE(activated.count(), 3);

        QTest::keyClick(&icb, Qt::Key_Z);  // no match: nothing changes
        QCOMPARE(icb.currentText(), QStringLiteral("MP3"));
        // With a modifier the routine leaves the key to the box's own handling.
        QVERIFY(!ImageComboKeyDown(&icb, Qt::Key_F, Qt::ShiftModifier));
        QCOMPARE(icb.currentText(), QStringLiteral("MP3"));
        QTest::keyClick(&icb, Qt::Key_Q);
        QCOMPARE(icb.currentText(), QStringLiteral("Quicktime"));
        QTest::keyClick(&icb, Qt::Key_F);  // wraps to the start
        QCOMPARE(icb.currentText(), QStringLiteral("FLAC"));

        // Delete and Backspace both go to the empty entry at 0. The M in between moves away from
        // it, so that Backspace has something to change.
        QTest::keyClick(&icb, Qt::Key_Delete);
        QCOMPARE(icb.currentIndex(), 0);
        QTest::keyClick(&icb, Qt::Key_M);
        QTest::keyClick(&icb, Qt::Key_Backspace);
        QCOMPARE(icb.currentIndex(), 0);
    }

    // With no current entry, the routine looks up the text in the box: "MP3" selects position 2,
    // and an empty text matches the empty entry at 0.
    void formatBoxWithoutSelectionStartsAtItsText() {
        QComboBox icb;
        icb.setEditable(true);
        icb.addItem(QString(), QString());
        for (const char* name : {"FLAC", "MP3", "MPEG"})
            icb.addItem(name, QString::fromLatin1(name));
        InstallImageComboKeyDown(&icb);
        icb.setCurrentIndex(-1);
        icb.setEditText("MP3");
        // A return value of true means the routine has dealt with the key, in contrast to the key
        // with a modifier in the test above.
        QVERIFY(ImageComboKeyDown(&icb, Qt::Key_Return, Qt::NoModifier));
        QCOMPARE(icb.currentIndex(), 2);

        icb.setCurrentIndex(-1);
        icb.setEditText(QString());
        ImageComboKeyDown(&icb, Qt::Key_Right, Qt::NoModifier);
        QCOMPARE(icb.currentIndex(), 0);
    }
};

// Combo boxes are widgets and need a full QApplication, which this macro creates.
QTEST_MAIN(TestComboTypeAhead)
#include "test_modComboTypeAhead.moc"
