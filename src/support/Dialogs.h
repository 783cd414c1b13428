#pragma once

#include <QString>
#include <optional>

// Every question the program asks a person goes through this one interface: the real one
// shows the toolkit's dialogs, the tests' one answers from a script.

inline const QString kProgramTitle = QStringLiteral("Tapeshelf");

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgAnswer { OK, Cancel, Yes, No };

// A file dialog's request. `filter` uses the "Description|pattern|Description|pattern" form;
// `filterIndex` is 1-based and carries the user's choice back.
struct FileDialogRequest {
    QString filter;
    QString title;
    QString folder;
    QString defaultExt;
    QString fileName;
    int filterIndex = 1;
    // The open dialog picks an existing folder instead of a file (the filter is not used).
    bool folderOnly = false;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A modal message box. An empty title shows the program's title.
    virtual MsgAnswer message(const QString& text, const QString& title, MsgButtons buttons,
                              MsgIcon icon) = 0;
    // A modal text prompt; nothing when cancelled.
    virtual std::optional<QString> prompt(const QString& text, const QString& title,
                                          const QString& defaultText) = 0;
    // The save dialog asks before replacing an existing file; empty text when cancelled.
    virtual QString saveFile(FileDialogRequest& request) = 0;
    // The open dialog accepts existing files only; empty text when cancelled.
    virtual QString openFile(FileDialogRequest& request) = 0;
    // The catalog picker over the program's folder: the chosen path, or empty text.
    virtual QString pickCatalog(const QString& programFolder) = 0;
    // The error report window (title, the Information and Details texts).
    virtual void errorReport(const QString& title, const QString& information,
                             const QString& details) = 0;
};
