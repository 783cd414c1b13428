#pragma once

#include <QDialog>
#include <QVector>

#include "scan/ScanToCatalog.h"

class QLabel;
class QPushButton;
class QTableWidget;

// The shows a folder scan found, before anything is added: one row per show that is new, or
// whose listing's stored folder has moved, or that may be a listing typed before, each with
// a tick. The ticked rows are what Add takes; shows already catalogued are only counted.
class frmScanPreview : public QDialog {
    Q_OBJECT
  public:
    enum Column {
        colTick,
        colDate,
        colVenue,
        colSource,
        colSeeder,
        colFormat,
        colLength,
        colTracks,
        colFolder,
        colNotRead,
        colCatalog,
        ColumnCount
    };

    frmScanPreview(const QString& root, QVector<ScanCandidate> candidates,
                   QWidget* parent = nullptr);

    // The candidates with the ticks as the user left them.
    QVector<ScanCandidate> candidates() const;
    // The rows the table shows: indexes into the candidates.
    const QVector<int>& shownRows() const { return shown_; }

    QLabel* lblSummary = nullptr;
    QTableWidget* grdShows = nullptr;
    QPushButton* cmdTickAll = nullptr;
    QPushButton* cmdTickNone = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void FillTable();
    void TickAll(bool ticked);
    void UpdateAddButton();

    QVector<ScanCandidate> candidates_;
    QVector<int> shown_;
};

// What the "In catalog" column says of a show.
QString ScanMatchText(const ScanCandidate& candidate);
