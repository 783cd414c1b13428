#pragma once

#include <QDialog>

class Dialogs;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The error report: the failure, where it happened and the running procedures; the report
// can be saved as a log file in the program's folder.
class frmError : public QDialog {
    Q_OBJECT
  public:
    frmError(Dialogs& dialogs, QString programFolder, QWidget* parent = nullptr);

    void setInformation(const QString& newInfo);
    void setDetails(const QString& newDetails);
    QString information() const { return information_; }
    QString details() const { return details_; }
    // The log name offered first: "Error.log", else the first free "Error-NNN.log".
    QString SuggestedLogName() const;

    QLabel* imgIcon = nullptr;
    QLabel* lbl[2] = {nullptr, nullptr};  // the heading and "Details"
    QLabel* lblInfo = nullptr;
    QPlainTextEdit* txtDetails = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdOK = nullptr;

  private:
    void cmdSave_Click();

    Dialogs& dialogs_;
    QString programFolder_;
    QString information_;
    QString details_;
};
