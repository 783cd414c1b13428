/*
 * Shows the statistics in a dialog of tab pages with charts and tables, and lets the user copy or
 * save them. Recount is the centre: it gets the listings through source_, stores the totals in
 * stats_, derives tableData_ from them and then refills the widgets from these two. The
 * constructor has to create the tables and charts before Form_Load runs, as that ends with the
 * first Recount. The copy and save buttons read tableData_ or the chart when clicked, so they give
 * what was counted last. A click on a year's bar goes through yearBars_ to the callback that
 * selects the year in the tree.
 */
#include "stats/frmStatistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "csv/CsvWriter.h"
#include "support/BusyCursor.h"
#include "support/ErrorReport.h"
#include "support/FormPosition.h"
#include "support/SizeLimits.h"
#include "support/WindowDialogs.h"
#include "support/modGlobal.h"

namespace {
const char* const kModule = "frmStatistics";
const QString kPositionSection = QStringLiteral("Statistics");
// The size the window opens at the first time, and the smallest it may become: the charts'
// axis labels stay readable at it.
constexpr int kClientWidth = 860;
constexpr int kClientHeight = 600;

// The object names of the tables, in the order of StatisticsTables.
const QStringList kTableNames{"Years",  "Types",   "FormatClasses", "Formats", "Added",
                              "Venues", "Seeders", "Sources",       "Decades"};
// The values index kTableNames, `tables` and tableData_ alike, so this order, the names above and
// the order in StatisticsTables have to change together.
enum TableIndex { Years, Types, FormatClasses, Formats, Added, Venues, Seeders, Sources, Decades };

QValueAxis* CountAxis(const QString& title, double largest) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%d"));
    // The top is at least 1, since a range from 0 to 0 would leave an empty chart without a scale.
    // The next call then widens the range to round numbers.
    axis->setRange(0, std::max(1.0, largest));
    axis->applyNiceNumbers();
    return axis;
}

void ClearChart(QChart* chart) {
    // Removing the series also deletes them, and with them their bar sets and slices. Pointers to
    // these from an earlier fill are invalid afterwards.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        // removeAxis gives the axis back to the caller, so without this each recount would leave
        // the old axes behind.
        delete axis;
    }
}

// A pie of named counts, each slice labelled with its name, count and share. The labels
// stand in the legend beside the pie: drawn at the slices, those of thin slices overlap.
QPieSeries* LabelledPie(QChart* chart, const QVector<NamedCount>& counts, int total) {
    auto* pie = new QPieSeries;
    for (const NamedCount& c : counts) {
        // An empty slice would not be visible but would still take a line in the legend.
        if (c.count == 0)
            continue;
        QPieSlice* slice = pie->append(c.name, c.count);
        slice->setLabel(
            QStringLiteral("%1: %2 (%3)").arg(c.name).arg(c.count).arg(ShareText(c.count, total)));
    }
    // From here on the chart owns the pie; the pointer returned is for use until the next
    // ClearChart.
    chart->addSeries(pie);
    QLegend* legend = chart->legend();
    legend->setAlignment(Qt::AlignRight);
    // Wide enough for the longest label and its marker: the legend would cut it short.
    const QFontMetrics metrics(legend->font());
    int widest = 0;
    for (const QPieSlice* slice : pie->slices())
        widest = std::max(widest, metrics.horizontalAdvance(slice->label()));
    // The three font heights on top of the text leave room for the coloured marker and the
    // margins.
    legend->setMinimumWidth(widest + 3 * metrics.height());
    legend->show();
    return pie;
}

// The smallest step of 1, 2 or 5 times a power of ten that leaves at most `most` labels
// over `span` units.
qint64 LabelStep(qint64 span, int most) {
    // Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first step for which the whole-number
    // quotient stays below `most`. For a span of 60 and 12 labels, the steps 1, 2 and 5 give 60,
    // 30 and 12, all too many; 10 gives 6 and is taken. The quotient is one less than the labels
    // from end to end, which is why it has to be below `most` and not equal to it.
    for (qint64 power = 1;; power *= 10)
        for (qint64 factor : {1, 2, 5})
            if (span / (factor * power) < most)
                return factor * power;
}

// A horizontal axis over the positions 0 to count - 1 (a bar, or a month, at each),
// labelled at the positions `label` gives a text for.
QCategoryAxis* PositionAxis(const QString& title, int count,
                            const std::function<QString(int position)>& label) {
    auto* axis = new QCategoryAxis;
    axis->setTitleText(title);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a position is added at either end so that the first and last bars are not cut in half:
    // 5 bars give -0.5 to 4.5. Without any, the range is -0.5 to 0.5, which is still a valid one.
    axis->setRange(-0.5, std::max(0, count - 1) + 0.5);
    for (int position = 0; position < count; ++position) {
        const QString text = label(position);
        // Positions without a text get no tick. The axis needs different labels at rising values,
        // which the ascending positions and the distinct years or months provide.
        if (!text.isEmpty())
            axis->append(text, position);
    }
    return axis;
}

}  // namespace

// The order inside matters: the pages are put together from `tables`, tableData_ and the chart
// views, so these come first, and Form_Load comes last because it fills everything.
frmStatistics::frmStatistics(WindowDialogs& dialogs, clsINI& settings, QString programFolder,
                             StatisticsSource source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      settings_(settings),
      programFolder_(std::move(programFolder)),
      source_(std::move(source)) {
    setObjectName(QStringLiteral("frmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));
    setSizeGripEnabled(true);

    chkWholeCatalog = new QCheckBox(QStringLiteral("&Whole catalog"), this);
    chkWholeCatalog->setObjectName(QStringLiteral("chkWholeCatalog"));
    connect(chkWholeCatalog, &QCheckBox::toggled, this, &frmStatistics::Recount);
    lblListings = new QLabel(this);
    lblListings->setObjectName(QStringLiteral("lblListings"));

    // The titles and headings are known before anything is counted.
    tableData_ = StatisticsTables(CatalogStatistics{});
    for (int t = 0; t < kTableNames.size(); ++t) {
        auto* table = new QTableWidget(this);
        table->setObjectName(QStringLiteral("tbl") + kTableNames[t]);
        table->setColumnCount(int(tableData_[t].headings.size()));
        table->setHorizontalHeaderLabels(tableData_[t].headings);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->verticalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        tables.append(table);
    }
    chtYears = MakeChartView(QStringLiteral("chtYears"));
    chtTypes = MakeChartView(QStringLiteral("chtTypes"));
    chtFormatClasses = MakeChartView(QStringLiteral("chtFormatClasses"));
    chtAdded = MakeChartView(QStringLiteral("chtAdded"));
    chtDecades = MakeChartView(QStringLiteral("chtDecades"));
    lblUndated = new QLabel(this);
    lblUndated->setObjectName(QStringLiteral("lblUndated"));
    lblNotAdded = new QLabel(this);
    lblNotAdded->setObjectName(QStringLiteral("lblNotAdded"));

    tabPages = new QTabWidget(this);
    tabPages->setObjectName(QStringLiteral("tabPages"));
    // The braces list the tables of the page, from top to bottom, by their TableIndex.
    tabPages->addTab(MakePage(QStringLiteral("pgYears"), chtYears, lblUndated, {Years}),
                     QStringLiteral("&Years"));
    tabPages->addTab(MakePage(QStringLiteral("pgTypes"), chtTypes, nullptr, {Types}),
                     QStringLiteral("&Types"));
    tabPages->addTab(
        MakePage(QStringLiteral("pgFormats"), chtFormatClasses, nullptr, {FormatClasses, Formats}),
        QStringLiteral("&Formats"));
    tabPages->addTab(MakePage(QStringLiteral("pgAdded"), chtAdded, lblNotAdded, {Added}),
                     QStringLiteral("&Added"));
    tabPages->addTab(
        MakePage(QStringLiteral("pgTopTen"), nullptr, nullptr, {Venues, Seeders, Sources}),
        QStringLiteral("Top te&n"));
    tabPages->addTab(MakePage(QStringLiteral("pgDecades"), chtDecades, nullptr, {Decades}),
                     QStringLiteral("&Decades"));

    auto* top = new QHBoxLayout;
    top->addWidget(chkWholeCatalog);
    top->addStretch();
    top->addWidget(lblListings);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabPages);

    Form_Load();
}

frmStatistics::~frmStatistics() = default;

void frmStatistics::Form_Load() {
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    // The default size is set before the stored position is loaded; the other way round it would
    // replace a size restored from the settings.
    resize(kClientWidth, kClientHeight);
    AddLimits(this);
    LoadFormPosition(this, kPositionSection, settings_);
    Recount();
}

// Has to be called by whoever ran the dialog, after it has closed; the destructor does not save
// the place.
void frmStatistics::Form_Unload() {
    SaveFormPosition(this, kPositionSection, settings_);
}

QChartView* frmStatistics::MakeChartView(const QString& name) {
    auto* chart = new QChart;
    // Bar and line charts here show a single series and need no legend. LabelledPie turns it on
    // again for the pies.
    chart->legend()->hide();
    // The view takes ownership of the chart and is itself a child of the dialog.
    auto* view = new QChartView(chart, this);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(360, 260);
    return view;
}

// Builds a page with the chart on the left and the tables stacked on the right. Without a chart
// the left side is omitted together with its save button, and a note is then not placed either;
// with a chart, the note may still be null.
QWidget* frmStatistics::MakePage(const QString& name, QChartView* chart, QLabel* note,
                                 const QVector<int>& tableIndexes) {
    auto* page = new QWidget(this);
    page->setObjectName(name);
    auto* layout = new QHBoxLayout(page);
    if (chart) {
        auto* side = new QVBoxLayout;
        side->addWidget(chart, 1);
        if (note)
            side->addWidget(note);
        auto* save = new QPushButton(QStringLiteral("Save chart as &PNG..."), page);
        // The view's name without its first three letters becomes part of the button's: "chtYears"
        // gives "cmdSaveYearsChart".
        save->setObjectName(QStringLiteral("cmdSave") + chart->objectName().mid(3) +
                            QStringLiteral("Chart"));
        connect(save, &QPushButton::clicked, this, [this, chart] { SaveChart(chart); });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(save);
        buttons->addStretch();
        side->addLayout(buttons);
        layout->addLayout(side);
    }
    auto* panes = new QVBoxLayout;
    for (int t : tableIndexes)
        panes->addWidget(MakeTablePane(t));
    // The chart takes most of the width; a table of more than two columns needs more.
    const bool wideTable = std::any_of(tableIndexes.begin(), tableIndexes.end(),
                                       [this](int t) { return tables[t]->columnCount() > 2; });
    // Index 0 is the chart's side only if there is a chart; otherwise it would be the tables. The
    // widths are shared 2 to 1, or 3 to 2 for a wide table such as that of the decades with its
    // four columns.
    if (chart)
        layout->setStretch(0, wideTable ? 3 : 2);
    layout->addLayout(panes, wideTable ? 2 : 1);
    return page;
}

QWidget* frmStatistics::MakeTablePane(int tableIndex) {
    auto* pane = new QWidget(this);
    const QString name = kTableNames[tableIndex];
    auto* title = new QLabel(tableData_[tableIndex].title, pane);
    title->setObjectName(QStringLiteral("lbl") + name);
    auto* copy = new QPushButton(QStringLiteral("Copy"), pane);
    copy->setObjectName(QStringLiteral("cmdCopy") + name);
    // The button remembers the index and not the table's data, because Recount replaces tableData_
    // and a reference taken here would go stale.
    connect(copy, &QPushButton::clicked, this, [this, tableIndex] { CopyTable(tableIndex); });
    auto* save = new QPushButton(QStringLiteral("Save as CSV..."), pane);
    save->setObjectName(QStringLiteral("cmdSave") + name);
    connect(save, &QPushButton::clicked, this, [this, tableIndex] { SaveTable(tableIndex); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    // Adding the table to this layout makes it a child of the pane, though it was created as a
    // child of the dialog.
    layout->addWidget(tables[tableIndex], 1);
    layout->addLayout(buttons);
    return pane;
}

// Runs once at loading and again whenever the check box changes. The callbacks for the listings
// and for the flags have to be set, as they are called without a test. stats_ is assigned only
// when counting has finished, so an exception on the way leaves the former totals in place.
void frmStatistics::Recount() {
    Guarded(dialogs_, kModule, "Recount", [&] {
        {
            // Lives to the end of the inner block, so it covers fetching and counting but not the
            // filling of the widgets.
            const BusyCursor busy;
            const QVector<pugi::xml_node> listings =
                chkWholeCatalog->isChecked() ? source_.allListings() : source_.shownListings();
            stats_ = CountStatistics(listings, source_.losslessFlag);
        }
        // Has to come before FillTables, which reads tableData_; the charts read stats_ directly.
        tableData_ = StatisticsTables(stats_);
        lblListings->setText(QStringLiteral("%1 listings counted").arg(stats_.listings));
        FillTables();
        FillYearChart();
        FillTypeChart();
        FillFormatChart();
        FillAddedChart();
        FillDecadeChart();
    });
}

void frmStatistics::FillTables() {
    // Stops at the shorter of the two lists, so neither is read past its end.
    for (int t = 0; t < tables.size() && t < tableData_.size(); ++t) {
        QTableWidget* table = tables[t];
        const StatisticsTable& data = tableData_[t];
        // Removes the header texts along with the cells, hence the headings are set again below.
        table->clear();
        table->setColumnCount(int(data.headings.size()));
        table->setHorizontalHeaderLabels(data.headings);
        table->setRowCount(int(data.rows.size()));
        for (int r = 0; r < data.rows.size(); ++r) {
            for (int c = 0; c < data.rows[r].size(); ++c) {
                auto* item = new QTableWidgetItem(data.rows[r][c]);
                // The first column holds names and stays left-aligned; the numbers in the others
                // line up at the right.
                if (c > 0)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes it at the next clear.
                table->setItem(r, c, item);
            }
        }
        table->resizeColumnsToContents();
    }
}

void frmStatistics::FillYearChart() {
    QChart* chart = chtYears->chart();
    ClearChart(chart);
    chart->setTitle(QStringLiteral("Concerts per year"));
    auto* set = new QBarSet(QStringLiteral("Concerts"));
    // Kept in step with the bar set: element i is the year of bar i, which YearBarClicked relies
    // on. Years filled in with 0 take a place in both.
    yearBars_.clear();
    int largest = 0;
    for (const YearCount& y : YearsWithGaps(stats_.concertsPerYear)) {
        *set << y.count;
        yearBars_ << y.year;
        largest = std::max(largest, y.count);
    }
    // The set is new at each fill and the old one was deleted with its series, so a click is not
    // reported twice.
    connect(set, &QBarSet::clicked, this, &frmStatistics::YearBarClicked);
    auto* series = new QBarSeries;
    series->setBarWidth(0.9);
    series->append(set);
    chart->addSeries(series);
    // Every year, or with many years the round ones, so that the labels do not overlap.
    const qint64 step =
        yearBars_.isEmpty() ? 1 : LabelStep(yearBars_.last() - yearBars_.first(), 12);
    // YearsWithGaps leaves the years alone when their range is too long. The test finds this out
    // from the numbers: 1990 to 1993 with 4 bars is gapless, 3 = 4 - 1, but with 2 bars it is not.
    const bool gapless =
        yearBars_.size() < 2 || yearBars_.last() - yearBars_.first() == yearBars_.size() - 1;
    QCategoryAxis* axisX =
        PositionAxis(QStringLiteral("Year"), int(yearBars_.size()), [&](int position) {
            const qint64 year = yearBars_[position];
            // With gaps, neighbouring bars may be decades apart and a round year may not occur at
            // all, so each bar is labelled. Otherwise 1965 to 2004, a span of 39, has a step of 5
            // and labels at 1965, 1970 and so on up to 2000.
            return !gapless || year % step == 0 ? QString::number(year) : QString();
        });
    chart->addAxis(axisX, Qt::AlignBottom);
    // An axis can be attached only after both it and the series have been added to the chart.
    series->attachAxis(axisX);
    QValueAxis* axisY = CountAxis(QStringLiteral("Concerts"), largest);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    lblUndated->setText(QStringLiteral("Undated concerts: %1").arg(stats_.undatedConcerts));
}

void frmStatistics::FillTypeChart() {
    QChart* chart = chtTypes->chart();
    ClearChart(chart);
    chart->setTitle(QStringLiteral("Listings per type"));
    // Each listing has one type, so with all listings as the total the shares add up to 100% apart
    // from rounding.
    LabelledPie(chart, stats_.types, stats_.listings);
}

void frmStatistics::FillFormatChart() {
    QChart* chart = chtFormatClasses->chart();
    ClearChart(chart);
    chart->setTitle(QStringLiteral("Listings by format"));
    QVector<NamedCount> classes;
    // Follows the order of the enum, which is also that of the table beside the pie. Classes
    // without listings appear in the table with 0 but not in the pie.
    for (int c = 0; c < kFormatClassCount; ++c)
        classes.append({FormatClassName(FormatClass(c)), stats_.formatClasses[size_t(c)]});
    LabelledPie(chart, classes, stats_.listings);
}

void frmStatistics::FillAddedChart() {
    QChart* chart = chtAdded->chart();
    ClearChart(chart);
    chart->setTitle(QStringLiteral("Listings added per month"));
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("Added"));
    int largest = 0;
    const QVector<MonthCount> months = MonthsWithGaps(stats_.addedPerMonth);
    for (int i = 0; i < months.size(); ++i) {
        // The horizontal value is the place in the list, not a date; the axis below turns places
        // back into months. The months filled in with 0 bring the line down where nothing was
        // added.
        series->append(i, months[i].count);
        largest = std::max(largest, months[i].count);
    }
    chart->addSeries(series);
    // A year's months are labelled when they fit, else the Januaries of round years.
    const bool gapless = months.size() < 2 || (months.last().year - months.first().year) * 12 +
                                                      months.last().month - months.first().month ==
                                                  months.size() - 1;
    // Up to twelve months fit with a label each. A list with gaps is labelled in full as well,
    // since its Januaries may be missing.
    const bool eachMonth = months.size() <= 12 || !gapless;
    const qint64 step =
        months.isEmpty() ? 1 : LabelStep(months.last().year - months.first().year, 10);
    QCategoryAxis* axisX =
        PositionAxis(QStringLiteral("Month"), int(months.size()), [&](int position) {
            const MonthCount& m = months[position];
            if (eachMonth)
                return MonthName(m.year, m.month);
            // From March 2001 to June 2024 the span is 23 years and the step 5, so the labels are
            // 2005, 2010, 2015 and 2020, each at its January.
            return m.month == 1 && m.year % step == 0 ? QString::number(m.year) : QString();
        });
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    QValueAxis* axisY = CountAxis(QStringLiteral("Listings"), largest);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    lblNotAdded->setText(QStringLiteral("Without a date added: %1; date added unreadable: %2")
                             .arg(stats_.withoutDateAdded)
                             .arg(stats_.unreadableDateAdded));
}

void frmStatistics::FillDecadeChart() {
    QChart* chart = chtDecades->chart();
    ClearChart(chart);
    chart->setTitle(QStringLiteral("Concerts that need a lossless copy"));
    auto* set = new QBarSet(QStringLiteral("Need lossless"));
    // The values stand above the bars, on the chart's background, so they take the colour of the
    // title, which is drawn on the same background.
    set->setLabelColor(chart->titleBrush().color());
    QStringList decades;
    // Values and names are appended together, because the category axis matches them by position.
    // A share of 3 in 7 is 42.857, which times 10 rounds to 429 and is shown as 42.9.
    for (const DecadeShare& d : stats_.decades) {
        // Shown to a tenth of a percent, as in the table.
        *set << std::round(d.percent() * 10) / 10;
        decades << DecadeName(d.decade);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    // Qt puts the bar's value in place of "@value"; the second percent sign is plain text.
    series->setLabelsFormat(QStringLiteral("@value%"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->setTitleText(QStringLiteral("Decade"));
    axisX->append(decades);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto* axisY = new QValueAxis;
    axisY->setTitleText(QStringLiteral("Need lossless (%)"));
    axisY->setLabelFormat(QStringLiteral("%d"));
    // Fixed, unlike the axes of counts, so that the bar heights can be compared between the shown
    // listings and the whole catalog.
    axisY->setRange(0, 100);
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
}

void frmStatistics::YearBarClicked(int index) {
    Guarded(dialogs_, kModule, "chtYears_Click", [&] {
        // yearBars_ is the only link from a bar to its year, so an index outside it is ignored.
        if (index < 0 || index >= yearBars_.size())
            return;
        const qint64 year = yearBars_[index];
        // The callback may be empty. In that case, and when it finds no group for the year, the
        // message follows.
        if (source_.selectYearGroup && source_.selectYearGroup(year))
            return;
        dialogs_.message(
            QStringLiteral("The year %1 is not shown in the tree: a search or a filter hides it.")
                .arg(year),
            QStringLiteral("Statistics"), MsgButtons::OK, MsgIcon::Information);
    });
}

void frmStatistics::SaveChart(QChartView* view) {
    Guarded(dialogs_, kModule, "SaveChart", [&] {
        FileDialogRequest request;
        request.filter = QStringLiteral("PNG images (*.png)|*.png|All files (*.*)|*.*");
        request.filterIndex = 1;
        request.title = QStringLiteral("Save chart as PNG");
        request.folder = programFolder_;
        request.defaultExt = QStringLiteral("png");
        // The title of the chart is the suggested name, for example "Concerts per year.png".
        request.fileName = view->chart()->title() + QStringLiteral(".png");
        const QString path = dialogs_.saveFile(request);
        // An empty path means that the dialog was cancelled; nothing is drawn or written then.
        if (path.isEmpty())
            return;
        // Takes the view as it is on screen, so the picture has the current size of the chart, and
        // a larger window gives a larger picture.
        const QPixmap picture = view->grab();
        QString error;
        // The result of picture.save tells ReplaceFile whether the image could be written. A
        // failure is thrown with the error text, inside the Guarded call.
        if (!ReplaceFile(
                path, [&](QIODevice& file) { return picture.save(&file, "PNG"); }, &error))
            throw AppError(ErrorNumber::PathFileAccess, error);
    });
}

void frmStatistics::CopyTable(int tableIndex) {
    Guarded(dialogs_, kModule, "CopyTable", [&] {
        CsvWriter csv;
        // The same writer as for files, so the clipboard gets the same headings, rows and quoting
        // as a saved table.
        WriteTableCsv(tableData_.at(tableIndex), csv);
        // The text without the byte-order mark, which only files carry.
        QString text = QString::fromUtf8(csv.bytes());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        QGuiApplication::clipboard()->setText(text);
    });
}

void frmStatistics::SaveTable(int tableIndex) {
    Guarded(dialogs_, kModule, "SaveTable", [&] {
        // The index is the one MakeTablePane gave to the button; `at` reads the table without
        // detaching the shared list.
        const StatisticsTable& table = tableData_.at(tableIndex);
        FileDialogRequest request;
        request.filter = QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*");
        request.filterIndex = 1;
        request.title = QStringLiteral("Save table as CSV");
        request.folder = programFolder_;
        request.defaultExt = QStringLiteral("csv");
        request.fileName = table.title + QStringLiteral(".csv");
        const QString path = dialogs_.saveFile(request);
        if (path.isEmpty())
            return;
        // The text is put together only after a path was chosen, so cancelling costs nothing.
        CsvWriter csv;
        WriteTableCsv(table, csv);
        QString error;
        if (!csv.save(path, &error))
            throw AppError(ErrorNumber::PathFileAccess, error);
    });
}
