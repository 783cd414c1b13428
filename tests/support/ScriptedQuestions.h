#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "support/Dialogs.h"

class QDialog;

// The tests' dialog service without windows: every question is answered from a script, and
// recorded. A question nobody scripted fails the test (and answers Cancel, or the closest to
// it). ScriptedDialogs adds the program's own modal windows.
class ScriptedQuestions : public virtual Dialogs {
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

    ~ScriptedQuestions() override;

    // Scripting the next answers, in order.
    ScriptedQuestions& answerMessage(MsgAnswer answer);
    ScriptedQuestions& answerPrompt(std::optional<QString> text);
    ScriptedQuestions& answerSaveFile(const QString& path, int filterIndex = 1);
    ScriptedQuestions& answerOpenFile(const QString& path, int filterIndex = 1);
    ScriptedQuestions& answerPickCatalog(const QString& path);
    // The error report is answered by closing it.
    ScriptedQuestions& expectErrorReport();
    // `drive` runs while the window is open and returns its result; the window is shown
    // first so that it is laid out and can take focus.
    ScriptedQuestions& driveModal(const QString& objectName, std::function<int(QDialog&)> drive);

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

  protected:
    std::optional<Answer> take(Kind kind, const Question& question);
    void fail(const QString& why);

    QList<Answer> script_;
    QList<Question> asked_;
    QStringList failures_;
};

const char* KindName(ScriptedQuestions::Kind kind);
