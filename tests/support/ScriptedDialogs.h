#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "support/WindowDialogs.h"

// The tests' dialog service: every question is answered from a script, and recorded. A
// question nobody scripted fails the test (and answers Cancel, or the closest to it).
class ScriptedDialogs : public WindowDialogs {
  public:
    enum class Kind { Message, Prompt, SaveFile, OpenFile, PickCatalog, ErrorReport, Modal };

    struct Question {
        Kind kind;
        QString text;   // message text, prompt text, error details, dialog's objectName
        QString title;  // as shown (an empty message title shows the program's title)
        MsgButtons buttons = MsgButtons::OK;
        MsgIcon icon = MsgIcon::None;
        FileDialogRequest request;  // file dialogs
        QString information;        // error report
    };

    struct Answer {
        Kind kind;
        MsgAnswer message = MsgAnswer::OK;
        std::optional<QString> text;         // prompt, file dialogs, picker
        int filterIndex = 1;                 // file dialogs
        std::function<int(QDialog&)> drive;  // modal windows
        QString expectedName;                // modal window's objectName (optional)
    };

    ~ScriptedDialogs() override;

    // Scripting the next answers, in order.
    ScriptedDialogs& answerMessage(MsgAnswer answer);
    ScriptedDialogs& answerPrompt(std::optional<QString> text);
    ScriptedDialogs& answerSaveFile(const QString& path, int filterIndex = 1);
    ScriptedDialogs& answerOpenFile(const QString& path, int filterIndex = 1);
    ScriptedDialogs& answerPickCatalog(const QString& path);
    // The error report is answered by closing it.
    ScriptedDialogs& expectErrorReport();
    // `drive` runs while the window is open and returns its result; the window is shown
    // first so that it is laid out and can take focus.
    ScriptedDialogs& driveModal(const QString& objectName, std::function<int(QDialog&)> drive);

    // What was asked, in order.
    const QList<Question>& asked() const { return asked_; }
    const Question& last() const;
    int count(Kind kind) const;
    // Answers scripted but not asked for.
    int pending() const { return script_.size(); }
    void clear();
    // Failures seen so far (unscripted or mismatched questions).
    const QStringList& failures() const { return failures_; }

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
    std::optional<Answer> take(Kind kind, const Question& question);
    void fail(const QString& why);

    QList<Answer> script_;
    QList<Question> asked_;
    QStringList failures_;
};

const char* KindName(ScriptedDialogs::Kind kind);
