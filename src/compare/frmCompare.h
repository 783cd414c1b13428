#pragma once

#include <QDialog>
#include <QVector>
#include <functional>
#include <pugixml.hpp>

#include "compare/CollectionCompare.h"

class CompareListModel;
struct ExportWatch;
class QIODevice;
class WindowDialogs;
class OtherCollection;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeView;

// What the compare window shows: this catalog's listings and the other side, already read
// and compared (`result`, of `other->compareWith(mine)`).
struct CompareSides {
    QString mineName;
    QVector<pugi::xml_node> mine;
    QString otherName;
    const OtherCollection* other = nullptr;
    CompareResult result;
    // A format's lossless flag, answered without registering a format or asking.
    std::function<int(const QString&)> losslessFlag;
    // Adds copies of the other side's chosen listings to this catalog; returns how many.
    std::function<int(const QVector<pugi::xml_node>&)> addToCatalog;
};

// The result of a comparison: three tabs (only in this catalog, only in the other, in
// both), each a sortable list that exports to text, CSV and HTML; the other side's
// listings can be added to this catalog.
class frmCompare : public QDialog {
    Q_OBJECT
  public:
    enum Tab { OnlyMine = 0, OnlyOther = 1, Both = 2 };

    frmCompare(WindowDialogs& dialogs, QString programFolder, CompareSides sides,
               QWidget* parent = nullptr);
    ~frmCompare() override;

  private:
    QTreeView* makeList(const QString& name, CompareListModel* model);
    void fill();
    // The listings of the current tab (this catalog's for "In both"), in the list's order.
    QVector<pugi::xml_node> currentListings() const;
    void updateButtons();
    void cmdExportText_Click();
    void cmdExportCsv_Click();
    void cmdExportHtml_Click();
    void cmdAdd_Click();
    QString askExportPath(const QString& filter, const QString& extension);
    // Writes an export of `total` listings to `path` behind a progress window, and says so
    // when it failed.
    void writeExport(const QString& path, int total,
                     const std::function<bool(QIODevice&, const ExportWatch&)>& write);

    WindowDialogs& dialogs_;
    QString programFolder_;
    CompareSides sides_;
    QTabWidget* tabs_ = nullptr;
    QTreeView* lists_[3] = {};
    CompareListModel* models_[3] = {};
    QLabel* lblRule_ = nullptr;
    QLabel* lblSkipped_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
};
