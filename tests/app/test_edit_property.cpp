/*
 * Runs random steps against the main window while a model of the expected listings,
 * `Run::listings`, is kept beside it. Most steps act on the listing the panel shows and record in
 * the model what they typed or chose. A save then checks the file twice: against the window's
 * document, which covers everything, and against the model, which would also notice a value the
 * window itself had lost. One seeded generator makes all the choices, so a failing seed and step
 * can be played again.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include "tree/CatalogTree.h"

#include "MainWindowFixture.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/modXMLSubs.h"
#include "session/CatalogSession.h"

// The whole edit path as a property: a random but seeded run of edits through the main
// window (new listings, copies, deletions, typing into the panel's boxes, types and
// formats chosen, wrong dates marked, saves between), then Save and reopen. The file holds
// exactly the document the window had, cleaned, and every text typed is in it.
class EditPropertyTest : public QObject {
    Q_OBJECT

    // What the user typed into a listing, box by box: attribute values and the unescaped
    // texts of its SetList, Notes and Comment.
    struct Typed {
        // Keyed by the XML attribute's name. An empty value is an expectation too (the box was
        // cleared), while an attribute without an entry is not checked against the model.
        QMap<QString, QString> attributes;
        // Keyed by element name, with the lines joined by CR LF as UnescapeText gives them back.
        QMap<QString, QString> texts;
    };

    // Types a text key by key; characters beyond ASCII arrive as keys of unknown code that
    // carry their text, as from a keyboard layout that has them.
    static void TypeText(QWidget* box, const QString& text) {
        // Goes by UTF-16 unit, which is enough here because the alphabets used hold no surrogate
        // pairs.
        for (const QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(box, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    // The state of one run and its possible steps. QVERIFY and QCOMPARE in these methods leave
    // only the method they stand in, so the caller has to ask whether the test has failed. The run
    // is made by aggregate initialization, which depends on the order of the fields.
    struct Run {
        MainWindowFixture& f;
        frmMain& w;
        QRandomGenerator random;
        QMap<QString, Typed> listings;  // by ID
        QString path;

        // Gives 0 to count - 1. Each draw moves the shared generator on, so adding, dropping or
        // reordering a draw changes everything that follows for a given seed.
        int pick(int count) { return int(random.bounded(count)); }

        // A text of 1 to `longest` characters, never empty; callers that want an empty text decide
        // that themselves.
        QString text(const QString& alphabet, int longest) {
            QString result;
            const int length = 1 + pick(longest);
            for (int i = 0; i < length; ++i)
                result += alphabet[pick(alphabet.size())];
            // Blanks at the ends of the multi-line texts are trimmed by design: none here.
            if (result.startsWith(QLatin1Char(' ')))
                result[0] = QLatin1Char('x');
            // Checked after the first character, so a lone blank has already become "x" and stays
            // that way; "ab " becomes "abx".
            if (result.endsWith(QLatin1Char(' ')))
                result[result.size() - 1] = QLatin1Char('x');
            return result;
        }

        QString currentId() const {
            return Editor(w)->listing() ? AttributeText(Editor(w)->listing(), "ID") : QString();
        }
        // Steps that edit the current listing do nothing unless this holds, for example after a
        // deletion that leaves no listing in the panel. Such a step still counts toward the run's
        // length.
        bool panelShowsListing() const {
            return Editor(w)->listing() && Editor(w)->isVisible() && Editor(w)->isEnabled();
        }

        // The QMap gives its IDs in sorted order, so the same draw picks the same listing in every
        // run of a seed; a hash would not promise that.
        void select() {
            const QStringList ids = listings.keys();
            if (ids.isEmpty())
                return;
            TreeNode* node = FindNode(w, QStringLiteral("s") + ids[pick(ids.size())]);
            QVERIFY(node);
            Tree(w)->setCurrentNode(node);
            QVERIFY(panelShowsListing());
        }

        // The new listing must become the current one, under an ID not in use. Its type is
        // expected to be the first entry of the type box, even if no later step touches it.
        void newListing() {
            Find<QAction>(w, "mnuFileNewSource")->trigger();
            const QString id = currentId();
            QVERIFY(!listings.contains(id));
            Typed typed;
            typed.attributes[QStringLiteral("Type")] = Find<QComboBox>(w, "cboType")->itemText(0);
            listings.insert(id, typed);
        }

        void copy() {
            if (!panelShowsListing())
                return;
            const QString from = currentId();
            // Copying a listing marked with a wrong date asks for confirmation first. The answer
            // is queued only in that case, because an unused one would still be pending when the
            // test ends.
            const bool wrongDate = Find<QCheckBox>(w, "chkWrongDate")->isChecked();
            if (wrongDate)
                f.dialogs.answerMessage(MsgAnswer::Yes);
            Find<QAction>(w, "mnuEditCopyListing")->trigger();
            if (wrongDate)
                QCOMPARE(f.dialogs.last().title, QStringLiteral("Verification"));
            // The copy becomes the current listing and takes over all that is expected of its
            // source, apart from the Seeder.
            const QString id = currentId();
            QVERIFY(id != from && !listings.contains(id));
            Typed typed = listings.value(from);
            typed.attributes[QStringLiteral("Seeder")] = QString();  // not carried over
            listings.insert(id, typed);
        }

        void remove() {
            if (!panelShowsListing())
                return;
            const QString id = currentId();
            // Three deletions in four are confirmed; the refused ones must leave the listing in
            // the document and in the model.
            const bool yes = pick(4) != 0;
            f.dialogs.answerMessage(yes ? MsgAnswer::Yes : MsgAnswer::No);
            Find<QAction>(w, "mnuEditDeleteListing")->trigger();
            QCOMPARE(f.dialogs.last().text,
                     QStringLiteral("Are you sure you want to delete this listing?"));
            QCOMPARE(f.dialogs.last().title, QStringLiteral("Delete Confirmation"));
            QCOMPARE(f.dialogs.last().buttons, MsgButtons::YesNo);
            QCOMPARE(f.dialogs.last().icon, MsgIcon::None);
            if (yes)
                listings.remove(id);
            QCOMPARE(bool(w.session().document().findItem(id)), !yes);
        }

        // Replaces a one-line box's text by typing; the box shows what reaches the listing
        // (the Grade box writes capitals, the Length box takes digits and a full stop).
        void typeLine() {
            if (!panelShowsListing())
                return;
            const std::pair<QLineEdit*, const char*> boxes[] = {
                {Find<QLineEdit>(w, "txtVenue"), "Venue"},
                {Find<QLineEdit>(w, "txtShow"), "Show"},
                {Find<QLineEdit>(w, "txtLength"), "Length"},
                {Find<QLineEdit>(w, "txtSource"), "Source"},
                {Find<QLineEdit>(w, "txtGrade"), "Grade"},
                {Find<QLineEdit>(w, "txtSeeder"), "Seeder"},
                {Find<QLineEdit>(w, "txtStoredIn"), "Stored"},
                {Find<QComboBox>(w, "cboYear")->lineEdit(), "Year"},
                {Find<QComboBox>(w, "cboMonth")->lineEdit(), "Month"},
                {Find<QComboBox>(w, "cboDay")->lineEdit(), "Day"},
            };
            const auto& [box, attribute] = boxes[pick(int(std::size(boxes)))];
            // A hidden box cannot be typed into, so the step ends with nothing recorded.
            if (!box->isVisible())
                return;
            const bool date = std::strcmp(attribute, "Year") == 0 ||
                              std::strcmp(attribute, "Month") == 0 ||
                              std::strcmp(attribute, "Day") == 0;
            // One time in eight the box is only emptied. Date boxes get up to 4 digits, which need
            // not form a real date; the others get up to 14 characters, among them quotes, angle
            // brackets and ampersands that XML has to escape, and two letters beyond ASCII.
            const QString typed =
                pick(8) == 0 ? QString()
                             : text(date ? QStringLiteral("0123456789")
                                         : QStringLiteral("abcdXYZ 0129.,'\"<>&%\xe9\xfc-()/"),
                                    date ? 4 : 14);
            // Select all and Backspace clear the box by keyboard, so that even an empty text
            // reaches the listing the way a user's edit does.
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            TypeText(box, typed);
            listings[currentId()].attributes[QString::fromLatin1(attribute)] = box->text();
        }

        void typeLines() {
            if (!panelShowsListing())
                return;
            const std::pair<QPlainTextEdit*, const char*> boxes[] = {
                {Find<QPlainTextEdit>(w, "txtSetList"), "SetList"},
                {Find<QPlainTextEdit>(w, "txtSetNotes"), "Notes"},
                {Find<QPlainTextEdit>(w, "txtComment"), "Comment"}};
            const auto& [box, element] = boxes[pick(3)];
            QStringList lines;
            // No lines one time in six, otherwise 1 to 4.
            const int count = pick(6) == 0 ? 0 : 1 + pick(4);
            // The doubled backslashes put a plain backslash, "t" and "n" into the alphabet. A
            // typed backslash followed by "n" looks like the mark the file uses for a line break,
            // and it must still come back as the two characters typed.
            for (int i = 0; i < count; ++i)
                lines << text(QStringLiteral("abcXYZ 019,()\\t\\n'\"<&>%\xe9"), 20);
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            // Return is pressed between lines only: three lines take two Returns, and a single
            // line takes none.
            for (int i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(box, Qt::Key_Return);
                TypeText(box, lines[i]);
            }
            listings[currentId()].texts[QString::fromLatin1(element)] =
                lines.join(QStringLiteral("\r\n"));
        }

        // Moves one entry up or down and records what the box then shows, since a key at the end
        // of the list need not change it. Values typed earlier stay in the model, so a change of
        // type must not lose them.
        void chooseType() {
            if (!panelShowsListing())
                return;
            Find<QComboBox>(w, "cboType")->setFocus();
            QTest::keyClick(Find<QComboBox>(w, "cboType"), pick(2) ? Qt::Key_Down : Qt::Key_Up);
            listings[currentId()].attributes[QStringLiteral("Type")] =
                Find<QComboBox>(w, "cboType")->currentText();
        }

        // F, M and S are the first letters of the three formats in formats.ini. The result is not
        // put in the model; it is checked only by comparing the saved file with the window's
        // document.
        void chooseFormat() {
            if (!panelShowsListing())
                return;
            Find<QComboBox>(w, "icbFormat")->setFocus();
            const Qt::Key keys[] = {Qt::Key_F, Qt::Key_M, Qt::Key_S, Qt::Key_Delete};
            QTest::keyClick(Find<QComboBox>(w, "icbFormat"), keys[pick(4)]);
        }

        // Not recorded in the model either, but copy() reads the box to know whether a question
        // will come.
        void markWrongDate() {
            if (panelShowsListing())
                QTest::mouseClick(Find<QCheckBox>(w, "chkWrongDate"), Qt::LeftButton);
        }

        // Save, and the file holds the window's document, cleaned, with all that was typed.
        void saveAndCompare() {
            QVERIFY(w.session().save());
            QVERIFY(!w.session().isModified());
            // Cleaning is done on a copy made through the document's bytes, so the check does not
            // alter the document the window goes on editing.
            CatalogDocument inMemory;
            QVERIFY(inMemory.loadBytes(w.session().document().toBytes()));
            CleanXML(inMemory);
            CatalogDocument saved;
            QVERIFY(saved.load(path));
            QCOMPARE(QString::fromUtf8(saved.toBytes()), QString::fromUtf8(inMemory.toBytes()));

            // The count catches what the loop below cannot: a deleted listing still in the file,
            // or one the model does not know.
            QCOMPARE(saved.selectNodes(QStringLiteral("/Catalog/Item")).size(),
                     size_t(listings.size()));
            for (auto it = listings.cbegin(); it != listings.cend(); ++it) {
                const pugi::xml_node item = saved.findItem(it.key());
                QVERIFY2(item, qPrintable(it.key()));
                for (auto a = it->attributes.cbegin(); a != it->attributes.cend(); ++a)
                    QCOMPARE(AttributeText(item, a.key().toLatin1().constData()), a.value());
                // The file holds these texts escaped, so they are unescaped before they are
                // compared with what was typed.
                for (auto t = it->texts.cbegin(); t != it->texts.cend(); ++t)
                    QCOMPARE(UnescapeText(ElementText(item.child(t.key().toLatin1().constData()))),
                             t.value());
            }
        }
    };

  private slots:
    void editsSurviveSaveAndReopen_data() {
        QTest::addColumn<quint32>("seed");
        // Each seed is a row of its own, so one can be run alone by its name, such as "seed 3".
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 20100615u})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void editsSurviveSaveAndReopen() {
        QFETCH(quint32, seed);
        MainWindowFixture f;
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nMP3=Lossy\r\nSHN=Lossless\r\n");
        // Starts with three different types, one of them defined by the catalog itself, a set list
        // with an escaped line break, a wrong date and a gap in the IDs. Its only format, FLAC, is
        // in the formats.ini above.
        const QString path = f.folder.write(
            QStringLiteral("Shows.xml"),
            "<?xml version=\"1.0\"?>\r\n<Catalog><Type>Radio</Type>"
            "<Item ID=\"1\" Type=\"Concert\" Year=\"1977\" Month=\"5\" Day=\"8\" "
            "Venue=\"Barton Hall\" Format=\"FLAC\" DateAdded=\"2001-02-03\">"
            "<SetList>Minglewood\\nLoser</SetList></Item>"
            "<Item ID=\"2\" Type=\"Album\" Year=\"1970\" Venue=\"Workingman's Dead\"/>"
            "<Item ID=\"5\" Type=\"Radio\" Venue=\"Studio\" WrongDate=\"1\">"
            "<Comment>aired twice</Comment></Item></Catalog>\r\n");
        frmMain& w = f.start(path);
        // Needed for the steps to work: a widget counts as visible only when its window is shown,
        // and panelShowsListing() asks for that.
        w.show();

        Run run{f, w, QRandomGenerator(seed), {}, path};
        for (const pugi::xpath_node& found :
             w.session().document().selectNodes(QStringLiteral("//Item"))) {
            // Only the Venue is expected from the start; the other values of the first three
            // listings are covered by the comparison of whole documents.
            Typed typed;
            typed.attributes[QStringLiteral("Venue")] = AttributeText(found.node(), "Venue");
            run.listings.insert(AttributeText(found.node(), "ID"), typed);
        }

        for (int step = 0; step < 150; ++step) {
            // Selecting a listing and typing into a one-line box each take two of the twelve
            // numbers, the other steps one each. Saves fall between edits, so later steps also
            // work on a document that has just been saved.
            switch (run.pick(12)) {
                case 0:
                    run.newListing();
                    break;
                case 1:
                    run.copy();
                    break;
                case 2:
                    run.remove();
                    break;
                case 3:
                case 4:
                    run.select();
                    break;
                case 5:
                    run.chooseType();
                    break;
                case 6:
                    run.chooseFormat();
                    break;
                case 7:
                    run.markWrongDate();
                    break;
                case 8:
                    run.typeLines();
                    break;
                case 9:
                    run.saveAndCompare();
                    break;
                default:
                    run.typeLine();
                    break;
            }
            // Stops at the first failed step and names it; without this the loop would go on from
            // a state that is already wrong.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("at step %1").arg(step)));
        }
        // Puts the edits made since the last save into the file before it is opened again.
        run.saveAndCompare();

        // Reopened, the window shows every listing again.
        w.OpenCatalog(path);
        QCOMPARE(w.session().path(), path);
        // Listings of every type must be counted, those of the catalog's own type included.
        QCOMPARE(w.shownCount(), run.listings.size());
        QCOMPARE(f.dialogs.failures(), QStringList());
        // Every queued answer was used, so each question a step expected did come.
        QCOMPARE(f.dialogs.pending(), 0);
    }
};

QTEST_MAIN(EditPropertyTest)
#include "test_edit_property.moc"
