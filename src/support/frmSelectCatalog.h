#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

// The catalog picker: the XML files of the program's folder.
class frmSelectCatalog : public QDialog {
    Q_OBJECT
  public:
    explicit frmSelectCatalog(QString programFolder, QWidget* parent = nullptr);
    // The chosen catalog's path; empty when none was chosen.
    QString FileName() const { return fileName_; }

    QListWidget* lst = nullptr;
    QPushButton* cmdOK = nullptr;

  private:
    void cmdOK_Click();
    void lst_DblClick();

    QString programFolder_;
    QString fileName_;
};
