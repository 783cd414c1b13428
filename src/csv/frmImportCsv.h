#pragma once

#include <QDialog>
#include <QVector>
#include <optional>

#include "csv/CsvImport.h"
#include "csv/CsvReader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QWidget;

// "Import CSV": the first rows of the file in a table, the delimiter (found, changeable),
// whether the first row names the columns, the field each column goes to or "(ignore)",
// and whether dates are written month first or day first.
class frmImportCsv : public QDialog {
    Q_OBJECT
  public:
    // `bytes` are the file's; `file` is what it was read as with the delimiter it uses.
    frmImportCsv(const QString& fileName, QByteArray bytes, CsvFile file,
                 QWidget* parent = nullptr);

    // The rows as last read, and the options the dialog shows.
    const CsvTable& table() const { return file_.table; }
    CsvImportOptions options() const;
    // The rows, handed over once the dialog is done with them.
    CsvTable takeTable() { return std::move(file_.table); }

    // The choice a column's box offers for "go nowhere".
    static QString IgnoreText() { return QStringLiteral("(ignore)"); }

    QLabel* lblFile = nullptr;
    QComboBox* cboDelimiter = nullptr;
    QCheckBox* chkHeaderRow = nullptr;
    QRadioButton* optMonthFirst = nullptr;
    QRadioButton* optDayFirst = nullptr;
    QWidget* fraColumns = nullptr;
    QVector<QComboBox*> cboField;  // one per column, named cboField0, cboField1, ...
    QTableView* tblPreview = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdCancel = nullptr;

  private:
    void cboDelimiter_Click();
    void chkHeaderRow_Click();
    // Fills the column boxes (from the header row's names when it has one) and the preview.
    void ShowColumns();
    void ShowPreview();

    QByteArray bytes_;
    CsvFile file_;
    QStandardItemModel* preview_ = nullptr;
};
