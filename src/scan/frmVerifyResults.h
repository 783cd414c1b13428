#pragma once

#include <QDialog>
#include <QVector>

#include "scan/ListingVerification.h"

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;

// The outcome of a verification: one row per file, failures first, sortable by any column;
// the totals; the results as a text file; and an .ffp written for the folder of the chosen
// row when it has none.
class frmVerifyResults : public QDialog {
    Q_OBJECT
  public:
    enum Column { colResult, colListing, colFile, colDetails, ColumnCount };

    frmVerifyResults(Dialogs& dialogs, QVector<ListingVerification> results, QString exportFolder,
                     QWidget* parent = nullptr);

    QLabel* lblTotals = nullptr;
    QTableWidget* grdResults = nullptr;
    QPushButton* cmdWriteFfp = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;

  private:
    void FillTable();
    void UpdateButtons();
    void cmdExport_Click();
    void cmdWriteFfp_Click();
    QString SelectedFolder() const;

    Dialogs& dialogs_;
    QVector<ListingVerification> results_;
    QString exportFolder_;
};
