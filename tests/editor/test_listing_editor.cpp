/*
 * Tests the editor panel without a main window by showing listings, working its controls and
 * comparing the catalog's XML and the panel's signals. Panel builds what the editor needs in a
 * fixed order: format file, registry, the entries of the boxes, the document, and then the visible
 * widget. A test shows a listing by ID, types or clicks in controls found by name, and reads the
 * attribute or element back from the same document. Four signal spies tell whether a change was
 * reported as an edit, a new name, a new image or a chosen format. They go on counting until
 * clearSpies() is called.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "editor/ListingEditor.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "support/AppError.h"

// The editor panel on its own: a catalog in memory, the registry of a temporary program
// folder, no main window.
class ListingEditorTest : public QObject {
    Q_OBJECT

    // Controls moved, resized, shown or hidden.
    struct MoveCount : QObject {
        int count = 0;
        // Returning false passes the event on, so the watched controls behave as they would
        // without the filter. The test on the type adds at most 1 per event.
        bool eventFilter(QObject*, QEvent* event) override {
            const QEvent::Type type = event->type();
            count += type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
                     type == QEvent::Hide;
            return false;
        }
    };

    // Members are built in the order of declaration and destroyed in reverse. The dialogs and the
    // clock therefore come before the editor that is given them, and the spies come after the
    // editor whose signals they watch.
    struct Panel {
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        FixedClock clock;
        CatalogDocument document;
        FormatRegistry formats{dialogs};
        ImageList images;
        ListingEditor editor{dialogs, clock};
        QSignalSpy edited{&editor, &ListingEditor::edited};
        QSignalSpy renamed{&editor, &ListingEditor::nameChanged};
        QSignalSpy imaged{&editor, &ListingEditor::imageChanged};
        QSignalSpy formatted{&editor, &ListingEditor::formatChosen};

        // Takes the Item elements as XML text and puts the Catalog root around them.
        explicit Panel(const QByteArray& items) {
            // The file has to exist before LoadFormats() reads the folder.
            folder.write(QStringLiteral("formats.ini"),
                         "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\n");
            formats.LoadFormats(folder.path());
            editor.setFormats(&formats);
            editor.clearFormats();
            // The box gets the formats known at this moment. One that the registry learns later is
            // not offered, which failedFillAndLettingGo() makes use of.
            for (int k = 0; k < formats.Count(); ++k)
                editor.addFormat(formats.Entry(k), images);
            for (const char* type : {"Album", "Concert", "Interview"})
                editor.addType(QString::fromLatin1(type));
            QVERIFY(document.loadBytes("<Catalog>" + items + "</Catalog>"));
            // isVisible() is false for any control of a hidden window, so the visibility checks
            // need the panel shown.
            editor.show();
        }
        // Runs at the end of each test that has a Panel, so an unexpected dialog fails it without
        // a check of its own.
        ~Panel() { QCOMPARE(dialogs.failures(), QStringList()); }
        template <typename T>
        T* control(const char* name) const {
            // A wrong name or type ends the whole run with the name printed, so callers can use
            // the result without a null check.
            T* found = editor.findChild<T*>(QString::fromLatin1(name));
            if (!found)
                qFatal("the panel has no %s", name);
            return found;
        }
        pugi::xml_node item(const char* id) const { return document.findItem(id); }
        void show(const char* id) { editor.showListing(item(id)); }
        // Sets the counts back to zero, so that the next step is counted by itself.
        void clearSpies() {
            for (QSignalSpy* spy : {&edited, &renamed, &imaged, &formatted})
                spy->clear();
        }
    };

  private slots:
    void fillShowsTheListingAndWritesNothingOfTheUsers() {
        // Type and Day are left out, the month has a leading zero, and the set list holds a
        // backslash and an n, the stored form of a line break.
        Panel p(
            "<Item ID='7' Year='1994' Month='02' Venue='Hall' Stored='Box 3' Grade='a'"
            " Format='FLAC' DateAdded='2001-02-03'><SetList>One\\nTwo</SetList></Item>");
        p.show("7");
        QVERIFY(p.editor.isEnabled());
        QCOMPARE(p.editor.objectName(), QStringLiteral("fra"));
        QCOMPARE(p.editor.title(), QStringLiteral("Recording Information for ID 7"));
        QCOMPARE(p.editor.listing(), p.item("7"));
        QCOMPARE(p.control<QComboBox>("cboType")->currentText(), QStringLiteral("Concert"));
        QCOMPARE(p.control<QComboBox>("cboYear")->currentText(), QStringLiteral("1994"));
        // The leading zero goes: "02" is shown as "2". The missing day is shown as "0".
        QCOMPARE(p.control<QComboBox>("cboMonth")->currentText(), QStringLiteral("2"));
        QCOMPARE(p.control<QComboBox>("cboDay")->currentText(), QStringLiteral("0"));
        QCOMPARE(p.control<QLineEdit>("txtVenue")->text(), QStringLiteral("Hall"));
        QCOMPARE(p.control<QLineEdit>("txtStoredIn")->text(), QStringLiteral("Box 3"));
        // The format is compared through the entry's data, which holds the name as the catalog has
        // it.
        QCOMPARE(p.control<QComboBox>("icbFormat")->currentData().toString(),
                 QStringLiteral("FLAC"));
        QCOMPARE(p.control<QLabel>("lblDateAdded")->text(), QStringLiteral("2001-02-03"));
        QVERIFY(p.control<QToolButton>("cmdClearDate")->isEnabled());
        QVERIFY(!p.control<QCheckBox>("chkWrongDate")->isChecked());
        QCOMPARE(p.control<QPlainTextEdit>("txtSetList")->toPlainText(),
                 QStringLiteral("One\nTwo"));
        QCOMPARE(p.editor.imageKey(), QStringLiteral("FormatFLAC"));
        // What a shown listing needs: its default type and its three text elements.
        QCOMPARE(AttributeText(p.item("7"), "Type"), QStringLiteral("Concert"));
        for (const char* text : {"SetList", "Notes", "Comment"})
            QVERIFY2(p.item("7").child(text), text);
        // The grade box shows what the catalog holds; only typing makes capitals.
        QCOMPARE(p.control<QLineEdit>("txtGrade")->text(), QStringLiteral("a"));
        // Filling the controls changes their values just as typing does, yet none of it may be
        // reported as a change by the user. The default type and the text elements added above are
        // not reported either.
        for (QSignalSpy* spy : {&p.edited, &p.renamed, &p.imaged, &p.formatted})
            QCOMPARE(spy->count(), 0);
    }

    void labelsFollowTheType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("venueLabel");
        QTest::addColumn<bool>("withShow");
        QTest::newRow("concert") << "Concert"
                                 << "Ven&ue" << true;
        // This type is not among the three the panel was given, and it is laid out like a concert.
        QTest::newRow("catalog type") << "Radio Show"
                                      << "Ven&ue" << true;
        QTest::newRow("album") << "Album"
                               << "T&itle" << false;
        // Not among the given types either, but laid out like an album.
        QTest::newRow("video") << "Video"
                               << "T&itle" << false;
        // Shows that the two columns are independent: the venue keeps its label while the show box
        // goes.
        QTest::newRow("interview") << "Interview"
                                   << "Ven&ue" << false;
    }
    void labelsFollowTheType() {
        QFETCH(QString, type);
        QFETCH(QString, venueLabel);
        QFETCH(bool, withShow);
        Panel p("<Item ID='1' Type='" + type.toUtf8() + "'/>");
        p.show("1");
        QCOMPARE(p.control<QLabel>("lblVenue")->text(), venueLabel);
        QCOMPARE(p.control<QLineEdit>("txtShow")->isVisible(), withShow);
        QCOMPARE(p.control<QLabel>("lblShow")->isVisible(), withShow);

        // Shown again (an undo, a click on it): nothing in the panel moves, so nothing but
        // the changed values is drawn again.
        QCoreApplication::sendPostedEvents();  // the first showing laid out
        MoveCount moves;
        // An event filter sees just the object it is installed on, so the panel and each control
        // below it need their own. The counter is destroyed before the panel, and Qt drops a
        // destroyed filter by itself.
        p.editor.installEventFilter(&moves);
        for (QWidget* control : p.editor.findChildren<QWidget*>())
            control->installEventFilter(&moves);
        p.show("1");
        // Qt puts layout work off as posted events. Without delivering them, a control about to
        // move would not be counted yet.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(moves.count, 0);
        QCOMPARE(p.control<QLineEdit>("txtShow")->isVisible(), withShow);
    }

    // Values the listing's tree entry is made of report a new name; the others an edit.
    void editsWriteBackAndSayWhatChanged() {
        Panel p("<Item ID='1' Year='1994' Venue='Hall'/>");
        p.show("1");
        QLineEdit* venue = p.control<QLineEdit>("txtVenue");
        // With the old text selected, the first key replaces it, so "Hall" becomes "A" in one
        // change.
        venue->selectAll();
        QTest::keyClicks(venue, QStringLiteral("Arena"));
        QCOMPARE(AttributeText(p.item("1"), "Venue"), QStringLiteral("Arena"));
        // One signal per key: the five letters of "Arena" make five.
        QCOMPARE(p.renamed.count(), 5);
        QCOMPARE(p.edited.count(), 0);

        p.clearSpies();
        // Sets the whole text at once, so there is one signal and not four.
        p.control<QComboBox>("cboYear")->setEditText(QStringLiteral("1995"));
        QCOMPARE(AttributeText(p.item("1"), "Year"), QStringLiteral("1995"));
        QCOMPARE(p.renamed.count(), 1);

        p.clearSpies();
        QTest::keyClicks(p.control<QLineEdit>("txtStoredIn"), QStringLiteral("B"));
        QCOMPARE(AttributeText(p.item("1"), "Stored"), QStringLiteral("B"));
        QCOMPARE(p.edited.count(), 1);
        QCOMPARE(p.renamed.count(), 0);

        // Texts are kept escaped, their line breaks as CR LF.
        p.clearSpies();
        QPlainTextEdit* comment = p.control<QPlainTextEdit>("txtComment");
        comment->setFocus();
        QTest::keyClicks(comment, QStringLiteral("a"));
        QTest::keyClick(comment, Qt::Key_Return);
        QTest::keyClicks(comment, QStringLiteral("b\\"));
        // Typed were a, Return, b and a backslash. They read back as six characters: a, backslash,
        // n, b and two backslashes. Doubling the typed backslash keeps it apart from the one that
        // marks a line break.
        QCOMPARE(ElementText(p.item("1").child("Comment")), QStringLiteral("a\\nb\\\\"));
        // Four keys, four edits; Return counts like a letter.
        QCOMPARE(p.edited.count(), 4);

        // The grade is typed in capitals; the length takes digits and one full stop.
        QTest::keyClicks(p.control<QLineEdit>("txtGrade"), QStringLiteral("a+"));
        QCOMPARE(AttributeText(p.item("1"), "Grade"), QStringLiteral("A+"));
        // The x and the second full stop are refused key by key while the rest goes on: 9, then
        // the stop, then 5 and 1 give 9.51.
        QTest::keyClicks(p.control<QLineEdit>("txtLength"), QStringLiteral("9x.5.1"));
        QCOMPARE(AttributeText(p.item("1"), "Length"), QStringLiteral("9.51"));
    }

    void formatAndWrongDate() {
        Panel p("<Item ID='1' Year='1994'/>");
        p.show("1");
        QComboBox* format = p.control<QComboBox>("icbFormat");
        format->setCurrentIndex(format->findData(QStringLiteral("MP3")));
        QCOMPARE(AttributeText(p.item("1"), "Format"), QStringLiteral("MP3"));
        // The first format a listing gets dates it.
        QCOMPARE(AttributeText(p.item("1"), "DateAdded"), QStringLiteral("2010-06-15"));
        QCOMPARE(p.control<QLabel>("lblDateAdded")->text(), QStringLiteral("2010-06-15"));
        QCOMPARE(p.imaged.count(), 1);
        // The first argument of the first signal is the key of the new image.
        QCOMPARE(p.imaged[0][0].toString(), QStringLiteral("FormatMP3"));
        QCOMPARE(p.formatted.count(), 1);
        // No exact number is asked for, as the choice changes both the format and the date added.
        QVERIFY(p.edited.count() >= 1);

        p.clearSpies();
        QTest::mouseClick(p.control<QCheckBox>("chkWrongDate"), Qt::LeftButton);
        QCOMPARE(AttributeText(p.item("1"), "WrongDate"), QStringLiteral("1"));
        // The wrong date mark takes precedence over the format's image, although the format is
        // still MP3.
        QCOMPARE(p.imaged[0][0].toString(), QStringLiteral("WrongDate"));
        QCOMPARE(p.renamed.count(), 1);
        QVERIFY(p.editor.wrongDate());
        p.editor.clearWrongDate();
        QCOMPARE(AttributeText(p.item("1"), "WrongDate"), QString());

        // No format clears the date added.
        p.editor.chooseFormat(0);
        QCOMPARE(AttributeText(p.item("1"), "Format"), QString());
        QCOMPARE(AttributeText(p.item("1"), "DateAdded"), QString());
        QVERIFY(!p.control<QToolButton>("cmdClearDate")->isEnabled());
        QCOMPARE(p.editor.imageKey(), QStringLiteral("Unchecked"));
    }

    // A listing the panel cannot show whole fails the fill; once let go of, nothing is written.
    void failedFillAndLettingGo() {
        Panel p("<Item ID='1' Venue='Hall'/><Item ID='2'/>");
        bool failed = false;
        try {
            p.editor.showListing(pugi::xml_node());
        } catch (const AppError& error) {
            // Set only for the expected number, so a different AppError fails the check below just
            // as no error does.
            failed = error.number() == ErrorNumber::ObjectRequired;
        }
        QVERIFY(failed);
        // A format the registry knows but the box does not offer.
        p.dialogs.answerMessage(MsgAnswer::Yes);  // "Is this a lossless format?"
        // Called for its side effect: asking for the image of an unknown format makes the registry
        // take it up after the question answered above. The box was filled earlier and does not
        // get the entry.
        p.formats.GetListingImageKey(QStringLiteral("SHN"), false);
        // Written straight into the document, as the box has no entry to choose.
        SetAttributeText(p.item("2"), "Format", QStringLiteral("SHN"));
        failed = false;
        try {
            p.show("2");
        } catch (const AppError& error) {
            failed = error.number() == ErrorNumber::ElementNotFound;
        }
        QVERIFY(failed);
        // Lets go of the listing after the failed fill: the node is dropped, and the panel is
        // disabled and its controls hidden.
        p.editor.clearListing();
        QVERIFY(!p.editor.listing());
        QVERIFY(!p.editor.isEnabled());
        QVERIFY(!p.control<QLineEdit>("txtVenue")->isVisible());
        QVERIFY(!p.editor.takesEdits());

        p.show("1");
        QVERIFY(p.editor.takesEdits());
        // Differs from clearListing(): the listing is kept, but typing no longer reaches it.
        p.editor.showNothing();
        QVERIFY(!p.editor.takesEdits());
        QCOMPARE(p.editor.listing(), p.item("1"));
        QTest::keyClicks(p.control<QLineEdit>("txtVenue"), QStringLiteral("x"));
        QCOMPARE(AttributeText(p.item("1"), "Venue"), QStringLiteral("Hall"));

        // Texts let go of before a save are not written until the listing is shown again.
        p.show("1");
        // The keys typed below still go to the box, but the Notes element has to stay empty.
        p.editor.releaseTexts();
        QPlainTextEdit* notes = p.control<QPlainTextEdit>("txtSetNotes");
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("n"));
        QCOMPARE(ElementText(p.item("1").child("Notes")), QString());
        // The spies were not cleared in this test, so this covers the steps above as well: none of
        // them may have reported an edit.
        QCOMPARE(p.edited.count(), 0);
    }
};

QTEST_MAIN(ListingEditorTest)
#include "test_listing_editor.moc"
