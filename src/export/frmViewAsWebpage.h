#pragma once

#include <QDialog>
#include <QVector>
#include <functional>

#include "export/WebPage.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class Shell;
class WindowDialogs;
class clsINI;

// What the export needs from the main window.
struct WebPageSource {
    QString catalogName;    // the open catalog's file name without folder and extension
    QString programFolder;  // where the save dialog starts
    // The listings the tree shows, in tree order.
    std::function<QVector<WebPageListing>()> listings;
};

// "View as Webpage": the optional column and rows of the page, remembered in the settings'
// "WebPage" section, and the button that writes the page and opens it.
class frmViewAsWebpage : public QDialog {
    Q_OBJECT
  public:
    frmViewAsWebpage(WindowDialogs& dialogs, Shell& shell, clsINI& settings, WebPageSource source,
                     QWidget* parent = nullptr);

    // The options as the check boxes give them (a greyed box counts as off).
    WebPageOptions Options() const;

    QGroupBox* fraColumns = nullptr;
    QCheckBox* chkCol[4] = {};
    QPushButton* cmdView = nullptr;

  private:
    void Form_Load();
    void chkCol_Click(int index);
    void cmdView_Click();
    bool writePage(const QString& path);

    WindowDialogs& dialogs_;
    Shell& shell_;
    clsINI& settings_;
    WebPageSource source_;
};
