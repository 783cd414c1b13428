/*
 * Checks a set of small helper routines against fixed inputs and real Qt widgets. The two text
 * routines are driven by tables: Qt Test runs a slot once for each row that the slot of the same
 * name with _data fills in, and QFETCH reads the columns by name. The other tests build their own
 * combo boxes, line edit, tree or recording shell, so no state passes from one test to the next.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "support/modGlobal.h"
#include "support/modGlobalUi.h"
#include "tree/CatalogTree.h"

// The general routines: file titles, zero-filled numbers, the help file, the date boxes,
// the upper-case box, the redraw switch and the tree clearing.
class TestModGlobal : public QObject {
    Q_OBJECT
  private slots:
    void fileTitle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("keepExtension");
        QTest::addColumn<QString>("title");
        QTest::newRow("windows path") << "C:\\Music\\My Shows.xml" << false << "My Shows";
        QTest::newRow("keeping the extension")
            << "C:\\Music\\My Shows.xml" << true << "My Shows.xml";
        QTest::newRow("linux path") << "/home/me/Music/My Shows.xml" << false << "My Shows";
        // Both kinds of separator count and the last one of either kind wins, which leaves
        // Shows.v2.xml; then only the part from the last dot goes, which gives Shows.v2.
        QTest::newRow("mixed separators") << "/home/me\\Old/Shows.v2.xml" << false << "Shows.v2";
        QTest::newRow("no dot") << "C:\\Music\\Shows" << false << "Shows";
        QTest::newRow("no separator") << "Shows.xml" << false << "Shows";
        QTest::newRow("no separator kept") << "Shows.xml" << true << "Shows.xml";
        // The dot is looked for in the file name alone: cutting the whole path at its last dot
        // would leave /a and lose the name.
        QTest::newRow("dot in a folder only") << "/a.b/Shows" << false << "Shows";
        QTest::newRow("empty") << "" << false << "";
    }
    void fileTitle() {
        QFETCH(QString, path);
        QFETCH(bool, keepExtension);
        QFETCH(QString, title);
        QCOMPARE(FileTitle(path, keepExtension), title);
    }

    void zeroPad_data() {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 in 4") << qint64(5) << 4 << "0005";
        QTest::newRow("7 in 2") << qint64(7) << 2 << "07";
        // The width is a minimum, not a limit: 1994 has four digits, so a width of 2 adds nothing
        // and cuts nothing.
        QTest::newRow("longer stays whole") << qint64(1994) << 2 << "1994";
        QTest::newRow("exact") << qint64(12) << 2 << "12";
        QTest::newRow("zero") << qint64(0) << 3 << "000";
    }
    void zeroPad() {
        QFETCH(qint64, number);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(ZeroPad(number, width), text);
    }

    void helpGoesToTheProgramsHelpFileOrTheOneNamed() {
        const QString programHelp = ProgramHelpFile("/opt/tapeshelf", "tapeshelf");
        QCOMPARE(programHelp, QStringLiteral("/opt/tapeshelf/tapeshelf.html"));
        // An empty name falls back to the program's help file; a name that is given wins over it.
        QCOMPARE(HelpFileName(QString(), programHelp), programHelp);
        QCOMPARE(HelpFileName("/tmp/other.html", programHelp), QStringLiteral("/tmp/other.html"));

        RecordingShell shell;
        ShowHelp(shell, 1000, QString(), programHelp);
        ShowHelp(shell, 7, "/tmp/other.html", programHelp);
        ShowHelp(shell, 1000, QString(), QString());  // no help file: nothing
        // Three calls leave two entries, and each context number stays in step with its file.
        QCOMPARE(shell.helpShown, QStringList({programHelp, "/tmp/other.html"}));
        QCOMPARE(shell.helpContexts, QList<int>({1000, 7}));
    }

    void dateBoxesListTheYearsFromThisYearDown() {
        QComboBox year, month, day;
        // The date is passed in, so the expected years don't depend on the day the test runs.
        FillDateBoxes(&year, &month, &day, QDate(2010, 2, 1));
        // Both ends count: 2010 down to 1940 is 2010 - 1940 + 1 = 71 years, which puts 1940 at
        // index 70.
        QCOMPARE(year.count(), 71);
        QCOMPARE(year.itemText(0), QStringLiteral("2010"));
        QCOMPARE(year.itemText(70), QStringLiteral("1940"));
        QCOMPARE(month.count(), 12);
        QCOMPARE(month.itemText(0), QStringLiteral("1"));
        QCOMPARE(month.itemText(11), QStringLiteral("12"));
        QCOMPARE(day.count(), 31);  // whatever the month
        QCOMPARE(day.itemText(8), QStringLiteral("9"));
        QCOMPARE(day.itemText(30), QStringLiteral("31"));
    }

    void upperCaseBoxShowsTypedLettersAsCapitals() {
        QLineEdit box;
        MakeUpperCase(&box);
        MakeUpperCase(&box);  // a second call changes nothing
        box.show();
        // textEdited is sent for the user's edits and not for setText, so the spy counts typed
        // keys: five from the string and one for the accented letter.
        QSignalSpy edited(&box, &QLineEdit::textEdited);
        QTest::keyClicks(&box, "a-b+ ");
        // The letter travels as the text of the key event, without a key code of its own; its
        // capital form shows that the change isn't limited to ASCII.
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QStringLiteral("\u00e9"),
                            Qt::NoModifier);
        QCOMPARE(box.text(), QStringLiteral("A-B+ \u00c9"));
        QCOMPARE(edited.count(), 6);  // one edit per key, each already in capitals
        QCOMPARE(edited.at(0).first().toString(), QStringLiteral("A"));

        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QStringLiteral("A-B+ "));
        box.setText("vg+");  // the program's own text is shown as it is
        QCOMPARE(box.text(), QStringLiteral("vg+"));
    }

    void redrawSwitch() {
        CatalogTree tree(nullptr);
        // The switch acts on Qt's updatesEnabled flag. While that is false the widget doesn't
        // repaint, so a caller that turns it off has to turn it on again.
        SetRedraw(&tree, false);
        QVERIFY(!tree.updatesEnabled());
        SetRedraw(&tree, true);
        QVERIFY(tree.updatesEnabled());
    }

    void clearTreeRemovesEveryNode() {
        CatalogTree tree(nullptr);
        // Builds three top-level nodes with the keys 0 to 2 and one child each, so that clearing
        // has to reach below the top level.
        for (int i = 0; i < 3; ++i) {
            TreeNode* group = tree.nodes().makeNode(QString::number(i), QString::number(i), {});
            tree.nodes().place(nullptr, group);
            tree.nodes().place(group, tree.nodes().makeNode("child" + QString::number(i), "c", {}));
        }
        // With a current node set, clearing also has to drop the tree's reference to a node that
        // goes away.
        tree.setCurrentNode(tree.topLevelNode(1));
        tree.clearNodes();
        QCOMPARE(tree.topLevelNodeCount(), 0);
        QCOMPARE(tree.currentNode(), nullptr);
        // The lookup by key has to forget the children as well as the top level.
        QCOMPARE(tree.nodes().findNode(u"child1"), nullptr);
    }
};

QTEST_MAIN(TestModGlobal)
#include "test_modGlobal.moc"
