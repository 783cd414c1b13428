#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

#include "lists/ListCategory.h"

class CatalogDocument;
class clsINI;
class Dialogs;
class ListEntryModel;
class QListView;
class QMenu;
class QMenuBar;
class CatalogTree;
class TreeNode;

// What a category list reads: the tree as the main window shows it (its listing nodes' keys
// and images), a format's lossless flag and a listing's display name, and the catalog.
struct ListSource {
    const CatalogTree* tree = nullptr;
    LosslessFlagLookup losslessFlag;
    std::function<QString(pugi::xml_node)> displayName;
    const CatalogDocument* document = nullptr;
};

// The listings the tree shows that fall into one category (lossless, lossy, need lossless,
// do not have), by display name, with a plain-text export.
class frmList : public QDialog {
    Q_OBJECT
  public:
    // `listCaptions` are the captions of the View menu's list entries, by list type.
    frmList(Dialogs& dialogs, clsINI& settings, QString programFolder, QStringList listCaptions,
            QWidget* parent = nullptr);
    ~frmList() override;

    // Fills the list and the title once; the list does not follow later changes of the tree.
    void LoadList(int listType, const ListSource& source);
    // Keeps the window's place for the next time.
    void Form_Unload();

    int ListType = 0;

    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileExport = nullptr;
    QListView* lst = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Form_Load();
    void CollectList(::ListType list, const ListSource& source, QStringList& entries, int& counted);
    // Sorted into the list, its rows all as large as the widest entry.
    void ShowEntries(QStringList entries);
    void Form_Resize();
    void mnuFileExport_Click();
    QString ListCaptionText() const;

    Dialogs& dialogs_;
    clsINI& settings_;
    QString programFolder_;
    QStringList listCaptions_;
    ListEntryModel* entries_ = nullptr;
};
