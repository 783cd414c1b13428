/*
 * Drives the setup dialog with real mouse and key events against a small catalog parsed from a
 * string. Each test opens its own Setup, queues the answers to the questions it expects, and only
 * then clicks, because the prompts are answered while the click is being handled. Afterwards it
 * compares three views of the result: the rows in the list, the children of the catalog's root,
 * and the questions recorded by the scripted dialogs. Screen 0 edits the WebSource elements and
 * screen 1 the Type elements.
 */
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "catalog/CatalogDocument.h"
#include "lists/frmSetup.h"

// The list setup dialog on a catalog in memory: every change goes straight into the document.
class FrmSetupTest : public QObject {
    Q_OBJECT

    const QStringList reserved{"Album", "Concert", "Bootleg", "Interview", "Outtakes", "Video"};

    // The order of the members matters: the dialog is built on the two above it, and members are
    // destroyed in reverse, so it goes before the document it writes to. Holding the whole behind
    // a pointer keeps their addresses fixed when Open returns.
    struct Setup {
        ScriptedDialogs dialogs;
        CatalogDocument document;
        std::unique_ptr<frmSetup> dialog;
    };

    // The screen is loaded before the dialog is shown, so a test finds the list filled and laid
    // out, which DoubleClick needs to locate a row.
    std::unique_ptr<Setup> Open(const char* catalog, int screen) {
        auto s = std::make_unique<Setup>();
        // A bad fixture ends the whole run, since QVERIFY leaves with a bare return and cannot be
        // used in a function that returns a value.
        if (!s->document.loadBytes(QByteArray(catalog)))
            qFatal("fixture is not well-formed");
        s->dialog = std::make_unique<frmSetup>(s->dialogs, s->document, reserved);
        s->dialog->LoadScreen(screen);
        s->dialog->show();
        return s;
    }

    static QStringList Entries(const QListWidget* lst) {
        QStringList texts;
        for (int row = 0; row < lst->count(); ++row)
            texts << lst->item(row)->text();
        return texts;
    }

    // The names of the root's children with their texts, in document order.
    static QStringList RootChildren(const CatalogDocument& document) {
        // An element without text still counts. kTypes gives "Item=", "Type=Soundboard", the web
        // source and "Type=Demo", so comparing two such lists reveals an added, lost, renamed or
        // moved element.
        QStringList children;
        for (pugi::xml_node child : document.catalog().children())
            children << NodeName(child) + QLatin1Char('=') + ElementText(child);
        return children;
    }

    // The item's rectangle is in the coordinates of the viewport, so the events go there and not
    // to the list widget. The plain click comes first, as from a real mouse, and makes the row
    // current before the double click acts on it. The row must exist, as item() gives null outside
    // the list.
    static void DoubleClick(QListWidget* lst, int row) {
        const QRect rect = lst->visualItemRect(lst->item(row));
        QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(lst->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // The web source stands between the two types, so a list must pick its elements by name and
    // not by position. The listing names Soundboard in an attribute, which lets tests see that
    // editing the list leaves listings alone.
    static constexpr const char* kTypes =
        "<Catalog><Item ID='1' Type='Soundboard'/><Type>Soundboard</Type>"
        "<WebSource>http://a.example/</WebSource><Type>Demo</Type></Catalog>";

  private slots:
    void opensOnItsListWithTheFirstEntrySelected_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("entries");
        // Both rows read the same catalog: screen 1 finds two types in document order, screen 0
        // the single web source.
        QTest::newRow("types") << 1 << "Setup recording types" << QStringList{"Soundboard", "Demo"};
        QTest::newRow("web sources")
            << 0 << "Setup web sources" << QStringList{"http://a.example/"};
    }
    void opensOnItsListWithTheFirstEntrySelected() {
        QFETCH(int, screen);
        QFETCH(QString, caption);
        QFETCH(QStringList, entries);
        auto s = Open(kTypes, screen);
        QCOMPARE(s->dialog->windowTitle(), caption);
        QCOMPARE(Entries(s->dialog->lst), entries);
        QCOMPARE(s->dialog->lst->currentRow(), 0);
        QVERIFY(s->dialog->cmdDelete->isEnabled());
    }

    // The catalog is not empty, but it holds nothing for screen 0, and the list of that screen
    // alone decides whether Delete is enabled.
    void emptyListLeavesDeleteDisabled() {
        auto s = Open("<Catalog><Type>Demo</Type></Catalog>", 0);
        QCOMPARE(s->dialog->lst->count(), 0);
        QVERIFY(!s->dialog->cmdDelete->isEnabled());
        // A click on a disabled button must have no effect, so not even the confirmation may be
        // asked.
        QTest::mouseClick(s->dialog->cmdDelete, Qt::LeftButton);
        QCOMPARE(s->dialogs.asked().size(), 0);
    }

    void reservedWordsAreRefusedAsTyped_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("typed");
        // Four spellings on two screens make eight rows. The reserved list has "Video" and
        // "Concert", so "VIDEO" and "concert" match only if letter case is ignored.
        for (int screen : {0, 1})
            for (const char* typed : {"video", "VIDEO", "Video", "concert"})
                QTest::addRow("%s on screen %d", typed, screen) << screen << QString(typed);
    }
    void reservedWordsAreRefusedAsTyped() {
        QFETCH(int, screen);
        QFETCH(QString, typed);
        auto s = Open(kTypes, screen);
        const QStringList before = RootChildren(s->document);
        // Answers are used in the order queued: the first goes to the prompt for the new entry,
        // the second closes the refusal.
        s->dialogs.answerPrompt(typed).answerMessage(MsgAnswer::OK);
        QTest::mouseClick(s->dialog->cmdAdd, Qt::LeftButton);
        // Exactly the prompt and the refusal: after a refusal the dialog does not prompt again.
        QCOMPARE(s->dialogs.asked().size(), 2);
        const ScriptedDialogs::Question& refusal = s->dialogs.last();
        // The message quotes what was typed, so "video" appears in small letters and not as the
        // reserved list spells it.
        QCOMPARE(refusal.text,
                 QLatin1Char('"') + typed + "\" matches a reserved word and is not allowed.");
        QCOMPARE(refusal.title, kProgramTitle);
        QCOMPARE(refusal.buttons, MsgButtons::OK);
        QCOMPARE(refusal.icon, MsgIcon::None);
        QCOMPARE(RootChildren(s->document), before);
    }

    void newEntriesAreKeptAsTypedAfterEverything_data() {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("element");
        QTest::newRow("Videos") << 1 << "Videos"
                                << "Type";
        // The trailing blank makes this a different text from the reserved "Video". It is
        // accepted, and the blank is stored too.
        QTest::newRow("blank after Video") << 1 << "Video "
                                           << "Type";
        QTest::newRow("address") << 0 << " http://b.example/"
                                 << "WebSource";
    }
    void newEntriesAreKeptAsTypedAfterEverything() {
        QFETCH(int, screen);
        QFETCH(QString, typed);
        QFETCH(QString, element);
        auto s = Open(kTypes, screen);
        const QStringList before = RootChildren(s->document);
        s->dialogs.answerPrompt(typed);
        QTest::mouseClick(s->dialog->cmdAdd, Qt::LeftButton);
        const ScriptedDialogs::Question& prompt = s->dialogs.last();
        QCOMPARE(prompt.kind, ScriptedDialogs::Kind::Prompt);
        QCOMPARE(prompt.title, QStringLiteral("New ") + s->dialog->ItemNoun);
        QCOMPARE(prompt.text,
                 screen == 1 ? QStringLiteral("Enter type:") : QStringLiteral("Enter address:"));
        // A new entry has no earlier text to show here; when an entry is edited, this field
        // carries the old one.
        QCOMPARE(prompt.information, QString());
        // The new element goes after all existing children, not after the last of its own name.
        // "Videos" becomes a fifth child "Type=Videos"; a new address also lands behind the final
        // Type, with its leading blank kept.
        QCOMPARE(RootChildren(s->document), before + QStringList{element + "=" + typed});
        QCOMPARE(Entries(s->dialog->lst).last(), typed);
        // The added row becomes the current one: with two types present, "Videos" is row 2 of 3.
        QCOMPARE(s->dialog->lst->currentRow(), s->dialog->lst->count() - 1);
    }

    // Entries are compared without regard to letter case, so "SOUNDBOARD" counts as the existing
    // "Soundboard". Both the list and the document must still hold two types.
    void duplicateInOtherCapitalsIsRefused() {
        auto s = Open(kTypes, 1);
        s->dialogs.answerPrompt(QStringLiteral("SOUNDBOARD")).answerMessage(MsgAnswer::OK);
        QTest::mouseClick(s->dialog->cmdAdd, Qt::LeftButton);
        QCOMPARE(s->dialogs.last().text, QStringLiteral("\"SOUNDBOARD\" is already on the list."));
        QCOMPARE(s->dialogs.last().buttons, MsgButtons::OK);
        QCOMPARE(s->dialogs.last().icon, MsgIcon::None);
        QCOMPARE(s->dialogs.last().title, kProgramTitle);
        QCOMPARE(Entries(s->dialog->lst), (QStringList{"Soundboard", "Demo"}));
        QCOMPARE(s->document.selectNodes("/Catalog/Type").size(), size_t(2));
    }

    void cancelledOrEmptyPromptsChangeNothing_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        // An optional without a value stands for a cancelled prompt, one holding an empty string
        // for a prompt confirmed with nothing in it. The dialog must treat both as no change.
        QTest::newRow("cancelled") << std::optional<QString>();
        QTest::newRow("emptied") << std::optional<QString>(QString());
    }
    void cancelledOrEmptyPromptsChangeNothing() {
        QFETCH(std::optional<QString>, answer);
        auto s = Open(kTypes, 1);
        const QStringList before = RootChildren(s->document);
        // One answer is for Add and one for the double click below.
        s->dialogs.answerPrompt(answer).answerPrompt(answer);
        QTest::mouseClick(s->dialog->cmdAdd, Qt::LeftButton);
        DoubleClick(s->dialog->lst, 1);
        // Two prompts prove that both ways of editing were really reached, so the unchanged
        // document is not just the result of a missed click.
        QCOMPARE(s->dialogs.count(ScriptedDialogs::Kind::Prompt), 2);
        QCOMPARE(RootChildren(s->document), before);
        QCOMPARE(Entries(s->dialog->lst), (QStringList{"Soundboard", "Demo"}));
    }

    // Changing an entry is less strict than adding one: a reserved word and a text already on the
    // list are both accepted here, though Add refuses them.
    void changeByDoubleClickTakesAnyText_data() {
        QTest::addColumn<QString>("newText");
        QTest::newRow("reserved word") << "Video";
        QTest::newRow("duplicate") << "SOUNDBOARD";
        QTest::newRow("plain") << "Demos";
    }
    void changeByDoubleClickTakesAnyText() {
        QFETCH(QString, newText);
        auto s = Open(kTypes, 1);
        s->dialogs.answerPrompt(newText);
        DoubleClick(s->dialog->lst, 1);
        // If the change were refused with a message, that message would be the last question and
        // the comparison of the title would fail.
        const ScriptedDialogs::Question& prompt = s->dialogs.last();
        QCOMPARE(prompt.title, QStringLiteral("Edit recording type"));
        QCOMPARE(prompt.text, QStringLiteral("Enter type:"));
        QCOMPARE(prompt.information, QStringLiteral("Demo"));
        QCOMPARE(Entries(s->dialog->lst), (QStringList{"Soundboard", newText}));
        // The element is rewritten where it stands, so the changed type remains the fourth child.
        QCOMPARE(RootChildren(s->document),
                 (QStringList{"Item=", "Type=Soundboard", "WebSource=http://a.example/",
                              "Type=" + newText}));
        // The listing that names a type keeps naming it.
        QCOMPARE(AttributeText(s->document.findItem("1"), "Type"), QStringLiteral("Soundboard"));
    }

    // Three rounds on one dialog: a refused removal, the removal of the last row, and the removal
    // of the only row left.
    void removalAsksFirst() {
        auto s = Open(kTypes, 1);
        s->dialogs.answerMessage(MsgAnswer::No);
        QTest::mouseClick(s->dialog->cmdDelete, Qt::LeftButton);
        const ScriptedDialogs::Question& question = s->dialogs.last();
        QCOMPARE(question.text,
                 QStringLiteral("Are you sure you want to remove this recording type?"));
        QCOMPARE(question.title, QStringLiteral("Confirmation"));
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.icon, MsgIcon::Question);
        QCOMPARE(Entries(s->dialog->lst), (QStringList{"Soundboard", "Demo"}));

        // The first round had Soundboard selected. Choosing row 1 shows that the current row is
        // removed, not simply the first.
        s->dialog->lst->setCurrentRow(1);
        s->dialogs.answerMessage(MsgAnswer::Yes);
        QTest::mouseClick(s->dialog->cmdDelete, Qt::LeftButton);
        QCOMPARE(Entries(s->dialog->lst), QStringList{"Soundboard"});
        // With its row gone, the selection moves to the remaining entry, so Delete can be used
        // again at once.
        QCOMPARE(s->dialog->lst->currentRow(), 0);
        QCOMPARE(RootChildren(s->document),
                 (QStringList{"Item=", "Type=Soundboard", "WebSource=http://a.example/"}));
        QCOMPARE(AttributeText(s->document.findItem("1"), "Type"), QStringLiteral("Soundboard"));

        // Removing the final entry must leave the same state as opening on an empty list: nothing
        // selected and Delete disabled.
        s->dialogs.answerMessage(MsgAnswer::Yes);
        QTest::mouseClick(s->dialog->cmdDelete, Qt::LeftButton);
        QCOMPARE(s->dialog->lst->count(), 0);
        QVERIFY(s->dialog->lst->selectedItems().isEmpty());
        QVERIFY(!s->dialog->cmdDelete->isEnabled());
        QCOMPARE(s->document.selectNodes("/Catalog/Type").size(), size_t(0));
        // Nothing left in the queue means that each of the three clicks asked its question.
        QCOMPARE(s->dialogs.pending(), 0);
    }

    void entriesWithQuotesAreChangedAndRemoved_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("apostrophe") << "Rock 'n' Roll";
        // An XPath 1.0 string literal has no escapes, so a text with both kinds of quotes cannot
        // be written as one literal. Finding such an entry by its text needs more than putting it
        // between quotes.
        QTest::newRow("both quotes") << "The \"Lost\" Tapes 'n' more";
    }
    void entriesWithQuotesAreChangedAndRemoved() {
        QFETCH(QString, entry);
        // The fixture is built as nodes and then serialized, which leaves the XML escaping to the
        // document instead of to hand-written text.
        CatalogDocument seed;
        seed.createEmptyCatalog();
        for (const QString& text : {QStringLiteral("Other"), entry})
            SetElementText(seed.catalog().append_child("Type"), text);
        // The temporary from toBytes() lives until the end of this statement, and Open copies the
        // characters within it, so the pointer stays valid long enough.
        auto s = Open(seed.toBytes().constData(), 1);
        // The suffix adds one quote of each kind, so after the change even the row with
        // apostrophes only has to be removed through a text with both.
        const QString changed = entry + " '\"";

        s->dialogs.answerPrompt(changed);
        DoubleClick(s->dialog->lst, 1);
        QCOMPARE(RootChildren(s->document), (QStringList{"Type=Other", "Type=" + changed}));

        s->dialog->lst->setCurrentRow(1);
        s->dialogs.answerMessage(MsgAnswer::Yes);
        QTest::mouseClick(s->dialog->cmdDelete, Qt::LeftButton);
        QCOMPARE(RootChildren(s->document), QStringList{"Type=Other"});
        QCOMPARE(Entries(s->dialog->lst), QStringList{"Other"});
    }

    void entryGoneFromTheCatalogIsReported() {
        auto s = Open(kTypes, 1);
        // Removing the node directly leaves the dialog unaware, so its list still shows Demo while
        // the document has no such element.
        pugi::xml_node demo = s->document.selectSingleNode("/Catalog/Type[. = 'Demo']");
        demo.parent().remove_child(demo);
        // The prompt still appears, because the loss is noticed only when the new text is to be
        // stored; the error report follows it.
        s->dialogs.answerPrompt(QStringLiteral("Demos")).expectErrorReport();
        DoubleClick(s->dialog->lst, 1);
        QVERIFY(
            s->dialogs.last().information.contains("Module: frmSetup\r\nProcedure: lst_DblClick"));
        // A failed change leaves the row with its old text and does not show "Demos".
        QCOMPARE(Entries(s->dialog->lst), (QStringList{"Soundboard", "Demo"}));
        QCOMPARE(s->dialogs.pending(), 0);
    }

    void okEnterAndEscapeCloseTheDialog_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        // Key 0 stands for no key and selects the click on the OK button below.
        QTest::newRow("OK") << 0;
    }
    void okEnterAndEscapeCloseTheDialog() {
        QFETCH(int, key);
        auto s = Open(kTypes, 1);
        QVERIFY(s->dialog->isVisible());
        if (key)
            QTest::keyClick(s->dialog.get(), Qt::Key(key));
        else
            QTest::mouseClick(s->dialog->cmdOK, Qt::LeftButton);
        QVERIFY(!s->dialog->isVisible());
        // Closing asks nothing, since changes are already in the document and there is nothing to
        // save or discard.
        QCOMPARE(s->dialogs.asked().size(), 0);
    }

    void layoutFollowsTheSizeAndKeepsTheDesignAsMinimum() {
        auto s = Open(kTypes, 1);
        frmSetup& d = *s->dialog;
        const QSize design = d.size();
        QCOMPARE(d.minimumSize(), design);
        // Growing by different amounts in width and height keeps a mix-up of the two axes from
        // passing unnoticed.
        d.resize(design.width() + 100, design.height() + 60);
        // QRect::right() and bottom() give the last pixel inside, one less than the edge, hence
        // the added 1. The button keeps 8 pixels to the right and bottom borders.
        QCOMPARE(d.cmdOK->geometry().right() + 1, d.width() - 8);
        QCOMPARE(d.cmdOK->geometry().bottom() + 1, d.height() - 8);
        QCOMPARE(d.cmdAdd->pos(), QPoint(8, d.cmdOK->y()));
        QCOMPARE(d.cmdDelete->pos(), QPoint(8 + d.cmdAdd->width() + 8, d.cmdOK->y()));
        // The list takes what is left: 8 pixels at either side make the width 16 less than the
        // dialog's, and its height ends 8 pixels above the row of buttons.
        QCOMPARE(d.lst->geometry(), QRect(8, 8, d.width() - 16, d.cmdOK->y() - 8 - 8));
    }
};

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(FrmSetupTest)
#include "test_frmsetup.moc"
