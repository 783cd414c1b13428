#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "ScriptedQuestions.h"
#include "support/Clock.h"
#include "support/Shell.h"

// The clock of the tests: a day that does not move.
class FixedClock : public Clock {
  public:
    explicit FixedClock(QDate day = QDate(2010, 6, 15)) : day_(day) {}
    QDate today() const override { return day_; }
    void set(QDate day) { day_ = day; }

  private:
    QDate day_;
};

// The tests' shell: records what the program asked of the desktop.
class RecordingShell : public Shell {
  public:
    struct Shortcut {
        QString name, target;
        QStringList arguments;
        bool replaceExisting = false;
    };
    void openFile(const QString& path, const QString& parameters) override {
        openedFiles << path;
        openedFileParameters << parameters;
    }
    void openAddress(const QString& address) override { openedAddresses << address; }
    // Answers from `shortcutResults` in order while it holds any, then `shortcutResult`.
    ShortcutResult createShortcut(const QString& name, const QString& target,
                                  const QStringList& arguments, bool replaceExisting) override {
        shortcuts.append({name, target, arguments, replaceExisting});
        return shortcutResults.isEmpty() ? shortcutResult : shortcutResults.takeFirst();
    }
    void showHelp(const QString& helpFile, int context) override {
        helpShown << helpFile;
        helpContexts << context;
    }

    QStringList openedFiles, openedFileParameters, openedAddresses, helpShown;
    QList<int> helpContexts;
    QList<Shortcut> shortcuts;
    ShortcutResult shortcutResult = ShortcutResult::Created;
    QList<ShortcutResult> shortcutResults;
};

// A temporary program folder. With `withExamples` it holds a copy of examples/ (the sample
// catalog, formats.ini, Formats/).
class ProgramFolder {
  public:
    explicit ProgramFolder(bool withExamples = false);
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;
    // Writes a file into the folder (CR LF is not added) and returns its path.
    QString write(const QString& name, const QByteArray& content) const;
    // Copies a fixture from tests/fixtures into the folder and returns its path.
    QString copyFixture(const QString& fixture, const QString& asName = {}) const;
    // A help file, so that start-up does not report a missing one.
    void addHelpFile(const QString& exeName = QStringLiteral("tapeshelf")) const;

  private:
    QTemporaryDir dir_;
};

QByteArray ReadFileBytes(const QString& path);
void CopyFolder(const QString& from, const QString& to);

// The texts of a list's rows, top to bottom.
QStringList RowTexts(const QAbstractItemModel* rows);

// Limits for a child process: writes that would make a file larger than `fileSizeLimit`
// bytes fail (when not negative), and `unprivileged` runs the child as the user "nobody"
// when the tests run as root, so that file permissions hold for it as for a user.
struct ChildLimits {
    qint64 fileSizeLimit = -1;
    bool unprivileged = false;
};

// Runs `body` in a child process under `limits` and returns its exit code: `body`'s result,
// or -1 when the child did not end normally. Meant for failures a test cannot cause inside
// its own process (a full disk, a folder the user may not write).
int RunInChildProcess(const std::function<int()>& body, ChildLimits limits = {});

// Makes a folder readable but not writable (its files can no longer be created or replaced).
void MakeFolderReadOnly(const QString& path);
void MakeFolderWritable(const QString& path);
