/*
 * Starts the main window on a copy of the fixture catalog, opens the statistics window through its
 * menu action and works it while it is modal. Each test builds its own fixture, registers what is
 * to happen in a dialog and then triggers the action that opens it. Checks inside the callback
 * look at the open window; those after it look at the tree, the messages and the settings file
 * left behind.
 */
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPushButton>
#include <QTest>

#include "MainWindowFixture.h"
#include "search/frmSearch.h"
#include "stats/frmStatistics.h"

// View > Statistics over the whole program: the window counts what the tree shows (a type
// hidden, a search) or the whole catalog, and a year bar opens its group in the tree.
class StatisticsMenuTest : public QObject {
    Q_OBJECT

    static frmMain& Start(MainWindowFixture& f) {
        // Every format known, so that opening the catalog asks nothing.
        f.folder.write(QStringLiteral("formats.ini"),
                       "[Formats]\r\nFLAC=Lossless\r\nSHN=Lossless\r\nMP3=Lossy\r\nCD=Lossy\r\n"
                       "Odd=Other\r\n");
        frmMain& w = f.start(f.folder.copyFixture(QStringLiteral("statistics.xml")));
        // trigger() flips the entry, so it is used only when the entry is off. The wrong-dated
        // listing has to be in the tree, or the counts of 14 and 13 would come out one lower.
        if (!Find<QAction>(w, "mnuEditShowWrongDate")->isChecked())
            Find<QAction>(w, "mnuEditShowWrongDate")->trigger();
        return w;
    }

    // Opens the window from the View menu; `whileOpen` runs before it closes.
    static void OpenStatistics(MainWindowFixture& f,
                               const std::function<void(frmStatistics&)>& whileOpen) {
        // The driver has to be in place before the action is triggered, because the modal dialog
        // holds up trigger() until it is closed. That also keeps the locals captured by reference
        // alive for the callback.
        f.dialogs.driveModal(QStringLiteral("frmStatistics"), [&](QDialog& dialog) {
            whileOpen(static_cast<frmStatistics&>(dialog));
            dialog.close();
            return int(QDialog::Rejected);
        });
        Find<QAction>(*f.window, "mnuViewStatistics")->trigger();
    }

    // Null when the chart has no series, its first series is not a bar series, or that series has
    // no set: value(0) gives null on an empty list.
    static QBarSet* YearBars(frmStatistics& form) {
        auto* series = qobject_cast<QBarSeries*>(form.chtYears->chart()->series().value(0));
        return series ? series->barSets().value(0) : nullptr;
    }

  private slots:
    void theEntryFollowsAsWebpage() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        const QList<QAction*> entries = Find<QMenu>(w, "mnuView")->actions();
        const qsizetype webpage = entries.indexOf(Find<QAction>(w, "mnuViewAsWebPage"));
        QCOMPARE(entries.value(webpage + 1), Find<QAction>(w, "mnuViewStatistics"));
        QCOMPARE(entries.value(webpage + 1)->text(), QStringLiteral("&Statistics..."));
    }

    void countsWhatTheTreeShowsAndOpensAYear() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        TypeEntry(w, QStringLiteral("Video"))->trigger();
        OpenStatistics(f, [&](frmStatistics& form) {
            QCOMPARE(form.Statistics().listings, 13);
            QCOMPARE(form.lblListings->text(), QStringLiteral("13 listings counted"));
            // The signal carries the index of the bar, not the year; emitting it takes the place
            // of a mouse click.
            emit YearBars(form)->clicked(0);  // 1994
            form.chkWholeCatalog->setChecked(true);
            QCOMPARE(form.Statistics().listings, 14);
        });
        TreeNode* group = FindNode(w, QStringLiteral("y1994"));
        QVERIFY(group);
        QCOMPARE(Tree(w)->currentNode(), group);
        QVERIFY(Tree(w)->isExpanded(Tree(w)->nodes().indexOf(group)));
        QVERIFY(f.dialogs.failures().isEmpty());
        QCOMPARE(f.window->findChildren<frmStatistics*>().size(), 0);
    }

    void afterASearchOnlyItsMatchesCount() {
        MainWindowFixture f;
        frmMain& w = Start(f);
        f.dialogs.driveModal(QStringLiteral("frmSearch"), [](QDialog& dialog) {
            auto& search = static_cast<frmSearch&>(dialog);
            QTest::keyClicks(search.txtVenue, QStringLiteral("fillmore"));
            QTest::mouseClick(search.cmdOK, Qt::LeftButton);
            return search.result();
        });
        Find<QAction>(w, "mnuEditSearch")->trigger();
        OpenStatistics(f, [&](frmStatistics& form) {
            QCOMPARE(form.Statistics().listings, 4);
            QCOMPARE(form.Statistics().venues,
                     (QVector<NamedCount>{{"Fillmore", 3}, {"fillmore", 1}}));
            // The whole catalog has concerts of 1996, which the search keeps from the tree.
            form.chkWholeCatalog->setChecked(true);
            // The answer has to be queued before the click, since the message box comes up while
            // the signal is being handled.
            f.dialogs.answerMessage(MsgAnswer::OK);
            // The chart fills in 1995, a year without concerts, so 1996 is bar 2; in the table of
            // years it is the second row, index 1.
            emit YearBars(form)->clicked(2);  // 1994, 1995, 1996
        });
        QCOMPARE(f.dialogs.last().text,
                 QStringLiteral("The year 1996 is not shown in the tree: a search or a filter "
                                "hides it."));
        QVERIFY(!FindNode(w, QStringLiteral("y1996")));
        QVERIFY(f.dialogs.failures().isEmpty());
    }

    void itsPlaceIsKeptInItsOwnSection() {
        MainWindowFixture f;
        Start(f);
        QRect placed;
        OpenStatistics(f, [&](frmStatistics& form) {
            // Growing the window from its present size makes sure the kept size differs from the
            // default. Only the size is compared later, as a window manager may shift the
            // position.
            form.setGeometry(30, 40, form.width() + 50, form.height() + 20);
            placed = form.geometry();
        });
        OpenStatistics(f, [&](frmStatistics& form) { QCOMPARE(form.size(), placed.size()); });
        QVERIFY(
            ReadFileBytes(f.folder.file(QStringLiteral("tapeshelf.ini"))).contains("[Statistics]"));
    }
};

QTEST_MAIN(StatisticsMenuTest)
#include "test_statistics_menu.moc"
