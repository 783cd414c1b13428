#pragma once

#include <QDialog>
#include <QStringList>

#include "compare/TradeList.h"

class clsINI;
class QComboBox;
class QListWidget;
class QPlainTextEdit;

// The choices of a trade list: which filter, which types, and the heading above the list
// (kept in the settings for the next time).
class frmTradeList : public QDialog {
    Q_OBJECT
  public:
    // `filterCaptions` are the Filter menu's captions in menu order; `types` the names of
    // every type of the catalog, all ticked at first.
    frmTradeList(clsINI& settings, const QStringList& filterCaptions, const QStringList& types,
                 QWidget* parent = nullptr);
    ~frmTradeList() override;

    // The choices as they stand; the heading is written to the settings on OK.
    TradeListOptions options() const;

  private:
    void cmdOK_Click();

    clsINI& settings_;
    QComboBox* cboFilter_ = nullptr;
    QListWidget* lstTypes_ = nullptr;
    QPlainTextEdit* txtHeading_ = nullptr;
};
