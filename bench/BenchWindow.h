#pragma once

// The program's main window as a measurement drives it: through its menu entries (found by
// their object names, as the user finds them by their captions) and its dialog service, which
// answers nothing unless a measurement says how.
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "support/Clock.h"
#include "support/Shell.h"
#include "support/WindowDialogs.h"

class BenchContext;
class frmMain;
class QAction;
class CatalogTree;
class TreeNode;

// Any question is counted and reported: a benchmark answers none. The modal windows and save
// and open dialogs a measurement expects are answered by `modal`, `save` and `open`.
class SilentDialogs : public WindowDialogs {
  public:
    int questions = 0;
    std::function<int(QDialog&)> modal;
    std::function<QString(FileDialogRequest&)> save;
    std::function<QString(FileDialogRequest&)> open;
    // Answers a message a measurement expects (by its text); no answer: the message counts.
    std::function<std::optional<MsgAnswer>(const QString& text)> answer;
    // Types the answer to a prompt a measurement expects (by its title); none: it counts.
    std::function<std::optional<QString>(const QString& title)> type;

    MsgAnswer message(const QString& text, const QString&, MsgButtons buttons, MsgIcon) override;
    std::optional<QString> prompt(const QString&, const QString&, const QString&) override;
    QString saveFile(FileDialogRequest& request) override;
    QString openFile(FileDialogRequest&) override;
    QString pickCatalog(const QString&) override;
    void errorReport(const QString&, const QString& information, const QString& details) override;
    int runModal(QDialog& dialog) override;
};

class QuietShell : public Shell {
  public:
    int opened = 0;  // files and addresses the program asked to open
    void openFile(const QString&, const QString&) override { ++opened; }
    void openAddress(const QString&) override { ++opened; }
    ShortcutResult createShortcut(const QString&, const QString&, const QStringList&,
                                  bool) override {
        return ShortcutResult::Created;
    }
    void showHelp(const QString&, int) override {}
};

class QLineEdit;

class BenchWindow {
  public:
    // Started in `folder` (its formats.ini and settings) and shown, with no catalog.
    explicit BenchWindow(const QString& folder);
    ~BenchWindow();

    void open(const QString& catalog);
    // Chooses the menu entry of that object name, as a click on it does.
    void trigger(const QString& objectName);
    // The listings the tree shows, as the caption counts them.
    int shownCount() const;

    // The tree, and a listing's node by its key ("s" and the ID).
    CatalogTree& tree() const;
    TreeNode* findNode(const QString& key) const;
    // Marks the catalog changed, as an edit does, so that Save writes it.
    void markChanged();
    // Selects the listing of that key and shows it in the panel: its venue box, or null when
    // there is no such listing.
    QLineEdit* showListing(const QString& key);

    frmMain& main() const { return *main_; }
    SilentDialogs dialogs;
    QuietShell shell;

  private:
    Clock clock_;
    std::unique_ptr<frmMain> main_;
};

// Opening `path` in a window that has just started, as from the recent files: until the tree
// and its caption are shown. Each repeat gets a new window, made before the timing.
double MeasureOpenInNewWindow(BenchContext& context, const QString& path);
