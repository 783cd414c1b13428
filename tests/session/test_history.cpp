/*
 * Pushes each kind of undo step on a CatalogHistory and checks the document after undo and redo,
 * along with the signals sent. The document and its history are made anew before every test, and
 * the history reaches the document through a callback. Some steps record a change already made in
 * the document, such as typing or an added listing, while others make the change when they are
 * pushed. Undo and redo send signals, but the pushes checked here do not, since whoever pushes
 * already knows of the change.
 */
#include <QSignalSpy>
#include <QTest>

#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogHistory.h"
#include "session/CatalogSteps.h"

// The catalog's history without a window: each kind of step undone and redone on a
// document, and what it tells the window.
class HistoryTest : public QObject {
    Q_OBJECT

    CatalogDocument document_;
    // Declared after the document, so it is destroyed first and its callback does not outlive what
    // it refers to.
    std::unique_ptr<CatalogHistory> history_;

    QStringList Ids() const {
        QStringList ids;
        for (const pugi::xml_node item : document_.listings())
            ids << AttributeText(item, "ID");
        return ids;
    }
    // Searches at each call, so a test need not hold on to a node that a step may take out of the
    // document.
    pugi::xml_node Item(const char* id) { return document_.findItem(QString::fromLatin1(id)); }
    void Type(const char* id, const char* field, const QString& text) {
        const pugi::xml_node item = Item(id);
        // The change is given only the new text, so it must be made while the item still has the
        // old one. If the attribute were set first, undo would have nothing to go back to.
        FieldChange change = FieldChange::attribute(item, field, text);
        SetAttributeText(item, field, text);
        // The document already holds the text when the step is pushed. The typing round is what
        // lets steps merge: endTyping separates what comes later from what came before.
        history_->push(new ListingFieldsStep(*history_, item, QStringLiteral("Venue change"),
                                             {change}, true, history_->typingRound()));
    }

  private slots:
    // QTest calls this before each test function, so IDs 1 to 3 and an empty stack are the start
    // of every test.
    void init() {
        QVERIFY(document_.loadBytes(
            "<Catalog><Item ID=\"1\" Venue=\"A\"><Notes>n</Notes></Item><Item ID=\"2\"/>"
            "<Item ID=\"3\" Venue=\"C\"/><Type>Radio</Type><Type>Board</Type></Catalog>"));
        history_ =
            std::make_unique<CatalogHistory>([this]() -> CatalogDocument& { return document_; });
    }

    void typingIsOneStepUntilItEnds() {
        QSignalSpy changed(history_.get(), &CatalogHistory::listingChanged);
        Type("2", "Venue", QStringLiteral("H"));
        Type("2", "Venue", QStringLiteral("Ha"));
        Type("2", "Venue", QStringLiteral("Hal"));
        QCOMPARE(history_->stack().count(), 1);
        QCOMPARE(history_->stack().undoText(), QStringLiteral("Venue change"));
        QCOMPARE(changed.count(), 0);  // the typing showed itself

        history_->endTyping();
        Type("2", "Venue", QStringLiteral("Hall"));
        QCOMPARE(history_->stack().count(), 2);

        // The stack now holds two steps, from no venue to "Hal" and from "Hal" to "Hall", so the
        // first undo ends at the text where the typing had paused.
        history_->stack().undo();
        QCOMPARE(AttributeText(Item("2"), "Venue"), QStringLiteral("Hal"));
        history_->stack().undo();
        // The attribute was not there before: it is not there again.
        QVERIFY(!Item("2").attribute("Venue"));
        // One signal for each undo, with the ID of the listing as its argument.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toString(), QStringLiteral("2"));
        history_->stack().redo();
        QCOMPARE(AttributeText(Item("2"), "Venue"), QStringLiteral("Hal"));

        // After an undo, typing does not merge into the step before the undone one.
        history_->stack().undo();
        // Pushing after an undo discards both undone steps, so this one is the first on the stack.
        // The next call changes another attribute and therefore becomes the second, without
        // endTyping.
        Type("2", "Venue", QStringLiteral("X"));
        Type("2", "Show", QStringLiteral("S"));
        QCOMPARE(history_->stack().count(), 2);

        // Typed and typed back: nothing to undo.
        history_->endTyping();
        Type("1", "Venue", QStringLiteral("AB"));
        // The two merge into a step from "A" to "A", which changes nothing and is dropped, so the
        // count stays at 2.
        Type("1", "Venue", QStringLiteral("A"));
        QCOMPARE(history_->stack().count(), 2);
    }

    void severalFieldsAndTextsGoBackTogether() {
        const pugi::xml_node item = Item("1");
        QVector<FieldChange> changes{
            FieldChange::attribute(item, "Format", QStringLiteral("FLAC")),
            FieldChange::attribute(item, "DateAdded", QStringLiteral("2010-06-15")),
            FieldChange::text(item, "Notes", QStringLiteral("new"))};
        // With false the push itself writes the three changes, unlike the typing steps, whose text
        // is already there.
        history_->push(new ListingFieldsStep(*history_, item, QStringLiteral("Format change"),
                                             changes, false));
        QCOMPARE(AttributeText(item, "Format"), QStringLiteral("FLAC"));
        QCOMPARE(ElementText(item.child("Notes")), QStringLiteral("new"));
        history_->stack().undo();
        QVERIFY(!item.attribute("Format"));
        QVERIFY(!item.attribute("DateAdded"));
        QCOMPARE(ElementText(item.child("Notes")), QStringLiteral("n"));
    }

    void aDeletedListingComesBackInItsPlace() {
        QSignalSpy added(history_.get(), &CatalogHistory::listingAdded);
        QSignalSpy removed(history_.get(), &CatalogHistory::listingRemoved);
        history_->push(
            new ListingPresenceStep(*history_, Item("2"), QStringLiteral("Delete Listing"), false));
        QCOMPARE(Ids(), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
        // Its neighbour goes too; both come back in order.
        history_->push(
            new ListingPresenceStep(*history_, Item("3"), QStringLiteral("Delete Listing"), false));
        // Undo runs backwards: listing 3 returns while 2 is still gone, then 2 has to find its
        // place between 1 and 3 although its neighbour was taken out and put back in the meantime.
        history_->stack().undo();
        history_->stack().undo();
        QCOMPARE(Ids(),
                 QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(AttributeText(Item("3"), "Venue"), QStringLiteral("C"));
        QCOMPARE(added.count(), 2);
        history_->stack().redo();
        QCOMPARE(Ids(), QStringList({QStringLiteral("1"), QStringLiteral("3")}));
        // Three removals have taken place, but only the redo sent the signal; the two pushes did
        // not.
        QCOMPARE(removed.count(), 1);

        // A listing added at the end goes and comes back there.
        history_->stack().undo();
        // The new listing is in the document before the step is pushed, which is what the last
        // argument, true, tells the step. It follows the Type elements, so its place is not
        // directly behind listing 3.
        pugi::xml_node fresh = document_.catalog().append_child("Item");
        SetAttributeText(fresh, "ID", QStringLiteral("4"));
        history_->push(
            new ListingPresenceStep(*history_, fresh, QStringLiteral("New Source"), true));
        history_->stack().undo();
        QCOMPARE(Ids().size(), 3);
        history_->stack().redo();
        QCOMPARE(Ids().last(), QStringLiteral("4"));
        QVERIFY(Item("4"));
    }

    void bulkAdditionsGoAndComeBack() {
        QVector<pugi::xml_node> items;
        for (const char* id : {"7", "8"}) {
            pugi::xml_node item = document_.catalog().append_child("Item");
            SetAttributeText(item, "ID", QString::fromLatin1(id));
            items << item;
        }
        QSignalSpy replaced(history_.get(), &CatalogHistory::catalogReplaced);
        history_->push(new ListingsAddedStep(*history_, items, QStringLiteral("Import")));
        history_->stack().undo();
        QCOMPARE(Ids().size(), 3);
        history_->stack().redo();
        QCOMPARE(Ids().mid(3), QStringList({QStringLiteral("7"), QStringLiteral("8")}));
        // One signal for the undo and one for the redo, however many listings the step holds, and
        // none for the push.
        QCOMPARE(replaced.count(), 2);
    }

    void listEntriesAndWholeCatalogs() {
        const QStringList before{QStringLiteral("Radio"), QStringLiteral("Board")};
        const QStringList after{QStringLiteral("Radio"), QStringLiteral("Soundboard"),
                                QStringLiteral("Matrix")};
        auto entries = [&] {
            QStringList texts;
            for (pugi::xml_node type : document_.catalog().children("Type"))
                texts << ElementText(type);
            return texts;
        };
        history_->push(new ListEntriesStep(*history_, QStringLiteral("Type"), before, after,
                                           QStringLiteral("Types change")));
        history_->stack().undo();  // the step was done before it was pushed
        QCOMPARE(entries(), before);
        history_->stack().redo();
        QCOMPARE(entries(), after);

        // Taken before the push, so it includes the changed Type entries. The undo must give back
        // the same bytes, not just the same listings.
        const QByteArray was = document_.toBytes();
        history_->push(new CatalogReplacedStep(*history_, was,
                                               "<Catalog><Item ID=\"9\"/></Catalog>",
                                               QStringLiteral("Restore Backup")));
        QCOMPARE(Ids(), QStringList({QStringLiteral("9")}));
        history_->stack().undo();
        QCOMPARE(document_.toBytes(), was);
    }

    void theCleanStateIsTheSavedOne() {
        QVERIFY(history_->stack().isClean());
        Type("1", "Venue", QStringLiteral("B"));
        QVERIFY(!history_->stack().isClean());
        history_->stack().setClean();
        // The saved state is a position on the stack: undoing leaves it and redoing returns to it,
        // so going back also counts as a change.
        history_->stack().undo();
        QVERIFY(!history_->stack().isClean());
        history_->stack().redo();
        QVERIFY(history_->stack().isClean());
        // Typing on after a save is a step of its own.
        Type("1", "Venue", QStringLiteral("BC"));
        // No endTyping was called, yet the steps stay apart. Merging would turn the saved step
        // from "B" into "BC", and undo could no longer reach the state that was saved.
        QCOMPARE(history_->stack().count(), 2);
        // Drops the steps without undoing them, and the empty stack counts as clean.
        history_->clear();
        QVERIFY(history_->stack().isClean());
        QCOMPARE(history_->stack().count(), 0);
    }
};

QTEST_GUILESS_MAIN(HistoryTest)
#include "test_history.moc"
