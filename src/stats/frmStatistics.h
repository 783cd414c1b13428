#pragma once

#include <QDialog>
#include <QVector>
#include <functional>
#include <pugixml.hpp>

#include "lists/ListCategory.h"
#include "stats/StatisticsTables.h"

class clsINI;
class WindowDialogs;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QChart;
class QChartView;

// What the statistics window counts and where a year's group is shown: given by the main
// window, so that the window knows nothing of the tree.
struct StatisticsSource {
    // The listings the tree shows now.
    std::function<QVector<pugi::xml_node>()> shownListings;
    // Every listing of the catalog.
    std::function<QVector<pugi::xml_node>()> allListings;
    LosslessFlagLookup losslessFlag;
    // Selects and opens the year's group in the tree; false when the tree has no such group.
    std::function<bool(qint64 year)> selectYearGroup;
};

// The collection in charts and tables: concerts per year, types, the format split, the
// listings added per month, the most frequent venues, seeders and sources, and per decade
// the share of concerts that need a lossless copy. Each chart can be saved as a picture.
class frmStatistics : public QDialog {
    Q_OBJECT
  public:
    frmStatistics(WindowDialogs& dialogs, clsINI& settings, QString programFolder,
                  StatisticsSource source, QWidget* parent = nullptr);
    ~frmStatistics() override;

    // Keeps the window's place for the next time.
    void Form_Unload();
    // Counts again: the tree's listings, or the whole catalog while the tick is set.
    void Recount();
    const CatalogStatistics& Statistics() const { return stats_; }

    QCheckBox* chkWholeCatalog = nullptr;
    QLabel* lblListings = nullptr;
    QTabWidget* tabPages = nullptr;
    QChartView* chtYears = nullptr;
    QLabel* lblUndated = nullptr;
    QChartView* chtTypes = nullptr;
    QChartView* chtFormatClasses = nullptr;
    QChartView* chtAdded = nullptr;
    QLabel* lblNotAdded = nullptr;
    QChartView* chtDecades = nullptr;
    // One per table of StatisticsTables, in its order.
    QVector<QTableWidget*> tables;

  private:
    void Form_Load();
    QWidget* MakePage(const QString& name, QChartView* chart, QLabel* note,
                      const QVector<int>& tableIndexes);
    QWidget* MakeTablePane(int tableIndex);
    QChartView* MakeChartView(const QString& name);
    void FillTables();
    void FillYearChart();
    void FillTypeChart();
    void FillFormatChart();
    void FillAddedChart();
    void FillDecadeChart();
    void YearBarClicked(int index);
    void SaveChart(QChartView* view);
    // The table as CSV, on the clipboard or in a file.
    void CopyTable(int tableIndex);
    void SaveTable(int tableIndex);

    WindowDialogs& dialogs_;
    clsINI& settings_;
    QString programFolder_;
    StatisticsSource source_;
    CatalogStatistics stats_;
    QVector<StatisticsTable> tableData_;
    // The years of the year chart's bars, in their order.
    QVector<qint64> yearBars_;
};
