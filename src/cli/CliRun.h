#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <memory>

#include "cli/CliCommand.h"
#include "support/Dialogs.h"

class CatalogSession;
class FormatRegistry;
class clsINI;

// The dialog service of the command line: it never asks. A question is answered with its
// safest answer (No, Cancel, nothing chosen) and what was said is kept, so the command can
// print it as the reason of a failure.
class CliDialogs : public Dialogs {
  public:
    MsgAnswer message(const QString& text, const QString& title, MsgButtons buttons,
                      MsgIcon icon) override;
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    QString saveFile(FileDialogRequest&) override { return {}; }
    QString openFile(FileDialogRequest&) override { return {}; }
    QString pickCatalog(const QString&) override { return {}; }
    void errorReport(const QString& title, const QString& information,
                     const QString& details) override;

    // The last thing the program would have told a user, on one line; empty when none.
    QString lastMessage() const { return last_; }

  private:
    QString last_;
};

// One run of a command: its arguments as given, the streams it writes to, the program
// folder of the window, and the conventions every command keeps.
class CliRun {
  public:
    CliRun(const CliCommand& command, QHash<QString, QString> options, QStringList arguments,
           QTextStream& out, QTextStream& err);
    ~CliRun();

    // The command's file arguments, as given on the command line.
    const QString& argument(int index) const { return arguments_[index]; }
    bool hasOption(const QString& name) const { return options_.contains(name); }
    QString optionValue(const QString& name) const { return options_.value(name); }

    QTextStream& out() { return out_; }
    // "FILE: reason" on standard error; returns kExitError.
    int fail(const QString& file, const QString& reason);
    // A wrong command line: the reason and the command's usage on standard error; returns
    // kExitUsage.
    int usageError(const QString& reason);
    // One summary line "label: N" (summaries come last).
    void summary(const QString& label, qint64 count);

    CliDialogs& dialogs() { return dialogs_; }
    // The program folder the window uses (tapeshelf.ini, formats.ini).
    const QString& programFolder();
    // The window's settings file, read only: the command line never changes it.
    const clsINI& settings();
    // Opens the catalog named by argument `index` through the catalog session, as the window
    // opens it. Null after it has told why (fail).
    CatalogSession* openCatalog(int index);
    // The format registry of the program folder. With `mayWriteFormats` false formats.ini
    // is never written.
    FormatRegistry& formats(bool mayWriteFormats);

  private:
    const CliCommand& command_;
    QHash<QString, QString> options_;
    QStringList arguments_;
    QTextStream& out_;
    QTextStream& err_;
    CliDialogs dialogs_;
    QString programFolder_;
    std::unique_ptr<clsINI> settings_;
    std::unique_ptr<CatalogSession> session_;
    std::unique_ptr<FormatRegistry> formats_;
};

// The usage line of a command: "tapeshelf-cli export-csv CATALOG.xml OUT.csv [--shown]".
QString CliUsage(const CliCommand& command);
// Runs tapeshelf-cli with its words (without the program's own name).
int RunCli(const QStringList& words, QTextStream& out, QTextStream& err);
