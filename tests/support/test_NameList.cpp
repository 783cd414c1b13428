/*
 * Appends names to a NameList and checks that find() gives the position of a name's first
 * appearance, or -1. Repeated names take up positions of their own, readable through at(), but do
 * not change what find() answers. The lists run up to 40000 entries, with and without reserving
 * room first.
 */
#include <QTest>

#include "support/NameList.h"

// Names in order, each found at its first position, across the index's growth.
class NameListTest : public QObject {
    Q_OBJECT

  private slots:
    void firstPositionOfEachName_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("reserved");
        QTest::newRow("a few, nothing reserved") << 5 << 0;
        QTest::newRow("many, the index growing") << 20000 << 0;
        QTest::newRow("many, reserved") << 20000 << 20000 * 2;
    }
    void firstPositionOfEachName() {
        QFETCH(int, count);
        QFETCH(int, reserved);
        NameList list;
        list.reserve(reserved);
        // Every third name comes again later: its first position stays the one found.
        for (int i = 0; i < count; ++i) {
            // For i = 4, T4 goes to position 8 and T3 to 9, while T3 was first stored at 6 and
            // must still be found there.
            QCOMPARE(list.append(QStringLiteral("T%1").arg(i)), 2 * i);
            QCOMPARE(list.append(QStringLiteral("T%1").arg(i - i % 3)), 2 * i + 1);
        }
        QCOMPARE(list.size(), 2 * count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(list.find(QStringLiteral("T%1").arg(i)), 2 * i);
            QCOMPARE(list.at(2 * i + 1), QStringLiteral("T%1").arg(i - i % 3));
        }
        QCOMPARE(list.find(QStringLiteral("T%1").arg(count)), -1);
        QCOMPARE(list.find(QStringLiteral("t0")), -1);  // exactly, case too
        QCOMPARE(list.find(QString()), -1);
    }

    void clearedListFindsNothing() {
        NameList list;
        QCOMPARE(list.find(QStringLiteral("Demo")), -1);
        list.append(QStringLiteral("Demo"));
        list.append(QString());
        // An empty name is an ordinary entry once appended; before that it is not found.
        QCOMPARE(list.find(QString()), 1);
        list.clear();
        QCOMPARE(list.size(), 0);
        // clear() must empty the index as well as the list, and positions start at 0 again.
        QCOMPARE(list.find(QStringLiteral("Demo")), -1);
        QCOMPARE(list.append(QStringLiteral("Radio")), 0);
        QCOMPARE(list.find(QStringLiteral("Radio")), 0);
    }
};

QTEST_MAIN(NameListTest)
#include "test_NameList.moc"
