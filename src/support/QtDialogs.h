#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "support/WindowDialogs.h"

// Turns a "Description|pattern|..." filter into Qt's "Description (pattern);;..." form.
QString QtFilterFromPairs(const QString& filter, QStringList* descriptions = nullptr);

// The dialog service of the running program: the toolkit's real dialogs.
class QtDialogs : public WindowDialogs {
  public:
    // `programFolder` is where the error report suggests its log files.
    explicit QtDialogs(QString programFolder) : programFolder_(std::move(programFolder)) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    MsgAnswer message(const QString& text, const QString& title, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<QString> prompt(const QString& text, const QString& title,
                                  const QString& defaultText) override;
    QString saveFile(FileDialogRequest& request) override;
    QString openFile(FileDialogRequest& request) override;
    QString pickCatalog(const QString& programFolder) override;
    void errorReport(const QString& title, const QString& information,
                     const QString& details) override;
    int runModal(QDialog& dialog) override;

  private:
    QWidget* owner() const;
    QString programFolder_;
    QPointer<QWidget> owner_;
};
