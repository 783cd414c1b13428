/*
 * Opens the statistics window on a small catalog and checks what the user would read, click, copy
 * and save there. A per-test bundle holds a program folder, scripted dialogs, settings, the loaded
 * catalog and the window, which gets its listings through callbacks into that same bundle. Static
 * helpers find child widgets by object name and turn charts and tables into plain lists that can
 * be compared with expected values. An answer to a dialog has to be queued before the click or
 * signal that raises it, and the question asked is examined afterwards.
 */
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "ScriptedDialogs.h"
#include "TestHelpers.h"
#include "catalog/CatalogDocument.h"
#include "catalog/modXMLSubs.h"
#include "stats/frmStatistics.h"
#include "support/clsINI.h"

// The statistics window over the fixture catalog, as the main window would give it: the
// tree shows every listing but the videos.
class FrmStatisticsTest : public QObject {
    Q_OBJECT

    struct Window {
        // Members are destroyed in reverse order, so the form, declared last, goes first. It was
        // built with references into the dialogs, settings and document, which have to outlive it.
        ProgramFolder folder;
        ScriptedDialogs dialogs;
        clsINI settings{dialogs};
        CatalogDocument document;
        QList<qint64> selectedYears;
        QList<qint64> groupsInTree{1994, 1996};
        std::unique_ptr<frmStatistics> form;
    };

    // Gives 1 for FLAC and SHN, 2 for MP3 and CD and 0 for everything else, the empty string
    // included. The comparison is case-sensitive, so "flac" would give 0.
    static int Flag(const QString& format) {
        if (format == QLatin1String("FLAC") || format == QLatin1String("SHN"))
            return 1;
        if (format == QLatin1String("MP3") || format == QLatin1String("CD"))
            return 2;
        return 0;
    }

    // The callbacks capture the Window by reference, so it must stay at one address for as long as
    // the form may call them. Open ensures this by creating it on the heap and moving only the
    // pointer.
    static StatisticsSource SourceOf(Window& w) {
        StatisticsSource source;
        source.shownListings = [&w] {
            QVector<pugi::xml_node> shown;
            for (pugi::xml_node item : w.document.listings())
                if (ListingType(item) != QLatin1String("Video"))
                    shown << item;
            return shown;
        };
        source.allListings = [&w] { return w.document.listings(); };
        source.losslessFlag = Flag;
        // The year is noted before the answer is worked out, so selectedYears also holds requests
        // that were turned down.
        source.selectYearGroup = [&w](qint64 year) {
            w.selectedYears << year;
            return w.groupsInTree.contains(year);
        };
        return source;
    }

    // The settings and the catalog are loaded before the form is built, because its constructor
    // already counts the listings: the first test reads the totals with no further call. Returns
    // null when the fixture cannot be loaded.
    std::unique_ptr<Window> Open() {
        auto w = std::make_unique<Window>();
        w->settings.LoadINI(w->folder.file(QStringLiteral("tapeshelf.ini")));
        if (!w->document.load(QStringLiteral(TAPESHELF_FIXTURES_DIR "/statistics.xml")))
            return nullptr;
        w->form = std::make_unique<frmStatistics>(w->dialogs, w->settings, w->folder.path(),
                                                  SourceOf(*w));
        return w;
    }

    // Searches all descendants for both type and object name, and gives null if either does not
    // match. Renaming a widget in the form therefore shows up here at run time, not when
    // compiling.
    template <typename T>
    static T* Find(QWidget& form, const char* name) {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    static QChart* ChartOf(QWidget& form, const char* name) {
        QChartView* view = Find<QChartView>(form, name);
        return view ? view->chart() : nullptr;
    }

    // Gives the bar set only if the chart's first series is a bar series with exactly one set. An
    // empty chart gives null too, since value(0) then yields a null pointer.
    static QBarSet* BarsOf(QChart* chart) {
        auto* series = qobject_cast<QBarSeries*>(chart->series().value(0));
        return series && series->count() == 1 ? series->barSets().first() : nullptr;
    }

    static QList<qreal> Values(QBarSet* set) {
        QList<qreal> values;
        for (int i = 0; i < set->count(); ++i)
            values << set->at(i);
        return values;
    }

    // Reads the labels from the first horizontal axis that carries categories, whichever of the
    // two axis classes it is; a chart with neither gives an empty list.
    static QStringList Categories(QChart* chart) {
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
                return categories->categories();
            if (auto* labelled = qobject_cast<QCategoryAxis*>(axis))
                return labelled->categoriesLabels();
        }
        return {};
    }

    static QStringList SliceLabels(QChart* chart) {
        QStringList labels;
        if (auto* pie = qobject_cast<QPieSeries*>(chart->series().value(0)))
            for (QPieSlice* slice : pie->slices())
                labels << slice->label();
        return labels;
    }

    // Without an argument axes() covers both orientations; the expected lists have the horizontal
    // title first.
    static QStringList AxisTitles(QChart* chart) {
        QStringList titles;
        for (QAbstractAxis* axis : chart->axes())
            titles << axis->titleText();
        return titles;
    }

    // Every cell of the column must hold an item, as item() returns null for a cell that was never
    // set.
    static QStringList Column(QTableWidget* table, int column) {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells << table->item(r, column)->text();
        return cells;
    }

  private slots:
    void chartsHoldTheCountsOfTheTreesListings() {
        auto w = Open();
        QVERIFY(w);
        frmStatistics& form = *w->form;
        QCOMPARE(Find<QLabel>(form, "lblListings")->text(), QStringLiteral("13 listings counted"));

        QChart* years = ChartOf(form, "chtYears");
        QVERIFY(years);
        QCOMPARE(Categories(years), (QStringList{"1994", "1995", "1996", "1997", "1998", "1999",
                                                 "2000", "2001", "2002", "2003", "2004", "2005"}));
        // One bar per year from 1994 to 2005, with empty years kept as zeros. The bars add up to
        // 7, and the one undated concert makes the 8 that the type chart shows.
        QCOMPARE(Values(BarsOf(years)), (QList<qreal>{3, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
        QCOMPARE(AxisTitles(years), (QStringList{"Year", "Concerts"}));
        QCOMPARE(Find<QLabel>(form, "lblUndated")->text(), QStringLiteral("Undated concerts: 1"));

        // Shares are of all 13 listings: 8 / 13 is 61.5% and 1 / 13 is 7.7%.
        QCOMPARE(
            SliceLabels(ChartOf(form, "chtTypes")),
            (QStringList{"Concert: 8 (61.5%)", "Album: 1 (7.7%)", "Bootleg: 1 (7.7%)",
                         "Interview: 1 (7.7%)", "Outtakes: 1 (7.7%)", "Soundboard: 1 (7.7%)"}));
        // The five classes do not overlap: 5 + 3 + 1 + 3 + 1 gives the 13 listings again.
        QCOMPARE(SliceLabels(ChartOf(form, "chtFormatClasses")),
                 (QStringList{"Lossless: 5 (38.5%)", "Lossy: 3 (23.1%)", "Unclassified: 1 (7.7%)",
                              "No format: 3 (23.1%)", "Wrong date: 1 (7.7%)"}));

        QChart* added = ChartOf(form, "chtAdded");
        auto* line = qobject_cast<QLineSeries*>(added->series().value(0));
        QVERIFY(line);
        QList<qreal> perMonth;
        for (const QPointF& p : line->points())
            perMonth << p.y();
        // April 2003 to December 2004.
        QCOMPARE(perMonth.size(), 21);
        QCOMPARE(perMonth.value(0), 2.0);
        // Index 9 is January 2004, nine months after April 2003.
        QCOMPARE(perMonth.value(9), 2.0);
        QCOMPARE(perMonth.value(20), 1.0);
        // The three months checked above already make 5, so the other months are zero. With 7
        // listings lacking a date and 1 unreadable, all 13 are accounted for.
        QCOMPARE(std::accumulate(perMonth.begin(), perMonth.end(), 0.0), 5.0);
        QCOMPARE(AxisTitles(added), (QStringList{"Month", "Listings"}));
        QCOMPARE(Find<QLabel>(form, "lblNotAdded")->text(),
                 QStringLiteral("Without a date added: 7; date added unreadable: 1"));

        QChart* decades = ChartOf(form, "chtDecades");
        QCOMPARE(Categories(decades), (QStringList{"1990s", "2000s"}));
        // Bar heights are percentages, not counts: 2 of 4 in the 1990s and 1 of 1 in the 2000s,
        // the same figures the copied decades table shows.
        QCOMPARE(Values(BarsOf(decades)), (QList<qreal>{50, 100}));
        QCOMPARE(AxisTitles(decades), (QStringList{"Decade", "Need lossless (%)"}));

        auto* venues = Find<QTableWidget>(form, "tblVenues");
        // Venue names that differ only in case are counted apart, so "Fillmore" and "fillmore"
        // have a row each.
        QCOMPARE(Column(venues, 0),
                 (QStringList{"Fillmore", "Winterland", "fillmore", "Radio City"}));
        QCOMPARE(Column(venues, 1), (QStringList{"3", "2", "1", "1"}));
        QCOMPARE(venues->horizontalHeaderItem(0)->text(), QStringLiteral("Venue"));
    }

    // Ticking the box switches the count from the tree's listings to allListings, which adds the
    // single video: 14 listings, of which 1 is 7.1%. Its format raises the first row of the
    // formats table from 4 to 5, and clearing the tick must bring back 4.
    void theTickCountsTheWholeCatalog() {
        auto w = Open();
        frmStatistics& form = *w->form;
        Find<QCheckBox>(form, "chkWholeCatalog")->setChecked(true);
        QCOMPARE(Find<QLabel>(form, "lblListings")->text(), QStringLiteral("14 listings counted"));
        QVERIFY(SliceLabels(ChartOf(form, "chtTypes")).contains("Video: 1 (7.1%)"));
        QCOMPARE(Column(Find<QTableWidget>(form, "tblFormats"), 1),
                 (QStringList{"5", "2", "1", "1", "1"}));
        Find<QCheckBox>(form, "chkWholeCatalog")->setChecked(false);
        QCOMPARE(Column(Find<QTableWidget>(form, "tblFormats"), 1),
                 (QStringList{"4", "2", "1", "1", "1"}));
    }

    void aYearBarSelectsItsGroupOrSaysItIsNotShown() {
        auto w = Open();
        frmStatistics& form = *w->form;
        QBarSet* bars = BarsOf(ChartOf(form, "chtYears"));
        // Emitting the signal stands in for a mouse click. The form has to turn the bar's index
        // into a year, here 1994 + 0.
        emit bars->clicked(0);  // 1994
        QCOMPARE(w->selectedYears, QList<qint64>{1994});
        QCOMPARE(w->dialogs.asked().size(), 0);

        w->dialogs.answerMessage(MsgAnswer::OK);
        emit bars->clicked(7);  // 2001: a search or a filter keeps it from the tree
        QCOMPARE(w->selectedYears, (QList<qint64>{1994, 2001}));
        const ScriptedDialogs::Question& said = w->dialogs.last();
        QCOMPARE(said.text,
                 QStringLiteral("The year 2001 is not shown in the tree: a search or a filter "
                                "hides it."));
        QCOMPARE(said.title, QStringLiteral("Statistics"));
        QCOMPARE(said.buttons, MsgButtons::OK);
        QCOMPARE(said.icon, MsgIcon::Information);
        QVERIFY(w->dialogs.failures().isEmpty());
    }

    void aChartIsSavedAsAPicture() {
        auto w = Open();
        frmStatistics& form = *w->form;
        form.show();
        const QString path = w->folder.file(QStringLiteral("years.png"));
        // The path is queued first because the click asks for it at once; the suggested name and
        // extension are checked on the recorded question.
        w->dialogs.answerSaveFile(path);
        Find<QPushButton>(form, "cmdSaveYearsChart")->click();
        const ScriptedDialogs::Question& asked = w->dialogs.last();
        QCOMPARE(asked.kind, ScriptedDialogs::Kind::SaveFile);
        QCOMPARE(asked.request.fileName, QStringLiteral("Concerts per year.png"));
        QCOMPARE(asked.request.defaultExt, QStringLiteral("png"));
        // Naming the format makes the image load only if the file's content really is PNG,
        // whatever its extension says.
        const QImage saved(path, "PNG");
        QVERIFY(!saved.isNull());
        QVERIFY(saved.width() >= 360);

        // Nothing here creates missing/folder, so the write fails and the error report must name
        // the procedure that was saving.
        w->dialogs.answerSaveFile(w->folder.file(QStringLiteral("missing/folder/d.png")))
            .expectErrorReport();
        Find<QPushButton>(form, "cmdSaveDecadesChart")->click();
        QVERIFY(w->dialogs.last().information.contains(
            "Module: frmStatistics\r\nProcedure: SaveChart"));
        QVERIFY(w->dialogs.failures().isEmpty());
    }

    void tablesAreCopiedAndSavedAsCsv() {
        auto w = Open();
        frmStatistics& form = *w->form;
        Find<QPushButton>(form, "cmdCopyDecades")->click();
        // The clipboard gets the table as comma-separated lines ending in CR LF, header first and
        // without the byte order mark that the saved file starts with.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Decade,Need lossless,Considered,Share\r\n"
                                "1990s,2,4,50.0%\r\n2000s,1,1,100.0%\r\n"));

        const QString path = w->folder.file(QStringLiteral("venues.csv"));
        w->dialogs.answerSaveFile(path);
        Find<QPushButton>(form, "cmdSaveVenues")->click();
        QCOMPARE(w->dialogs.last().request.fileName, QStringLiteral("Top venues.csv"));
        QCOMPARE(w->dialogs.last().request.defaultExt, QStringLiteral("csv"));
        QCOMPARE(ReadFileBytes(path),
                 QByteArray("\xEF\xBB\xBFVenue,Listings\r\nFillmore,3\r\nWinterland,2\r\n"
                            "fillmore,1\r\nRadio City,1\r\n"));

        // A file that cannot be written is reported.
        w->dialogs.answerSaveFile(w->folder.file(QStringLiteral("missing/folder/t.csv")))
            .expectErrorReport();
        Find<QPushButton>(form, "cmdSaveTypes")->click();
        QVERIFY(w->dialogs.last().information.contains(
            "Module: frmStatistics\r\nProcedure: SaveTable"));
        QVERIFY(w->dialogs.failures().isEmpty());
    }

    // Form_Unload writes the placement to the settings, and a second form built on the same
    // settings must take it up in its constructor, since it is never shown before its size is
    // compared.
    void windowKeepsItsPlace() {
        auto w = Open();
        frmStatistics& first = *w->form;
        const QSize design = first.size();
        QCOMPARE(first.minimumSize(), design);
        first.show();
        first.setGeometry(40, 50, design.width() + 90, design.height() + 30);
        // Read back instead of reusing the requested numbers, so the comparison holds for the
        // geometry the window really got.
        const QRect placed = first.geometry();
        first.Form_Unload();
        first.hide();
        // The width is stored as pixels times 15, so 400 pixels would be written as 6000.
        QCOMPARE(w->settings.ReadString("Statistics", "Width"),
                 QString::number(placed.width() * 15));
        QCOMPARE(w->settings.ReadString("Statistics", "WindowState"), QStringLiteral("0"));

        frmStatistics again(w->dialogs, w->settings, w->folder.path(), SourceOf(*w));
        QCOMPARE(again.size(), placed.size());
        // The restored size must not become the new minimum, or the window could no longer be
        // shrunk to its design size.
        QCOMPARE(again.minimumSize(), design);
    }
};

// Widgets, charts and the clipboard need a full application object, which QTEST_MAIN creates and
// the guiless variant does not.
QTEST_MAIN(FrmStatisticsTest)
#include "test_frmstatistics.moc"
