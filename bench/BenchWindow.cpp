/*
 * Drives the real main window without a user. BenchWindow hands frmMain a SilentDialogs whose
 * handlers a measurement may set; a dialog whose handler is not set gets a default answer and adds
 * to the questions count, as does a menu entry that is not found. The count dies with its window,
 * so it has to be passed to the BenchContext first; a total above zero makes the report fail.
 */
#include "BenchWindow.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <cstdio>

#include "Bench.h"
#include "app/frmMain.h"
#include "session/CatalogSession.h"
#include "tree/CatalogTree.h"

MsgAnswer SilentDialogs::message(const QString& text, const QString&, MsgButtons buttons, MsgIcon) {
    // A handler that is set may still return nothing for a text it does not expect; the message
    // then falls through and is counted.
    if (answer)
        if (const std::optional<MsgAnswer> expected = answer(text))
            return *expected;
    ++questions;
    std::fprintf(stderr, "unexpected question: %s\n", qPrintable(text));
    // A box with only an OK button gets OK, and one that offers a choice gets No.
    return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::No;
}

std::optional<QString> SilentDialogs::prompt(const QString&, const QString& title, const QString&) {
    if (type)
        if (std::optional<QString> typed = type(title))
            return typed;
    ++questions;
    return std::nullopt;
}

QString SilentDialogs::saveFile(FileDialogRequest& request) {
    if (save)
        return save(request);
    ++questions;
    return {};
}

QString SilentDialogs::openFile(FileDialogRequest& request) {
    if (open)
        return open(request);
    ++questions;
    return {};
}

// The start-up picker is declined: each measurement opens its catalog itself.
QString SilentDialogs::pickCatalog(const QString&) {
    return {};
}

void SilentDialogs::errorReport(const QString&, const QString& information,
                                const QString& details) {
    ++questions;
    std::fprintf(stderr, "error report: %s %s\n", qPrintable(information), qPrintable(details));
}

int SilentDialogs::runModal(QDialog& dialog) {
    if (modal)
        return modal(dialog);
    ++questions;
    std::fprintf(stderr, "unexpected window: %s\n", qPrintable(dialog.objectName()));
    return 0;
}

BenchWindow::BenchWindow(const QString& folder) {
    // main_ is the last member, so it is destroyed before the dialogs, shell and clock handed to
    // it here.
    main_ = std::make_unique<frmMain>(
        MainServices{dialogs, shell, clock_, folder, QStringLiteral("tapeshelf"), QString()});
    main_->Form_Load(QString());
    // One fixed size, so that each window has the same area to lay out and paint.
    main_->resize(900, 700);
    main_->show();
    Settle();
}

BenchWindow::~BenchWindow() = default;

void BenchWindow::open(const QString& catalog) {
    main_->OpenCatalog(catalog);
}

void BenchWindow::trigger(const QString& objectName) {
    auto* action = main_->findChild<QAction*>(objectName);
    if (!action) {
        std::fprintf(stderr, "no menu entry %s\n", qPrintable(objectName));
        // Counted like a question, so that a renamed entry fails the report instead of passing as
        // a very fast step.
        ++dialogs.questions;
        return;
    }
    action->trigger();
}

int BenchWindow::shownCount() const {
    return main_->shownCount();
}

CatalogTree& BenchWindow::tree() const {
    return *main_->findChild<CatalogTree*>(QStringLiteral("trv"));
}

QLineEdit* BenchWindow::showListing(const QString& key) {
    TreeNode* node = findNode(key);
    if (!node)
        return nullptr;
    tree().setCurrentNode(node);
    Settle();
    return main_->findChild<QLineEdit*>(QStringLiteral("txtVenue"));
}

TreeNode* BenchWindow::findNode(const QString& key) const {
    return tree().nodes().findNode(key);
}

void BenchWindow::markChanged() {
    main_->session().setModified(true);
}

// Opening `path` in a window that has just started, as from the recent files: until the tree
// and its caption are shown. Each repeat gets a new window, made before the timing.
double MeasureOpenInNewWindow(BenchContext& context, const QString& path) {
    std::unique_ptr<BenchWindow> window;
    const double median = Measure(
        context.repeat,
        [&] {
            // The old window's count has to be read before reset() destroys it.
            if (window)
                context.addQuestions(window->dialogs.questions);
            // Destroyed before the next one is made; a plain assignment would keep both alive
            // while the new one starts.
            window.reset();
            window = context.newWindow();
        },
        [&] { window->open(path); });
    // The setup adds only the windows it replaces, so the last one is added here. It exists only
    // when repeat is at least 1.
    context.addQuestions(window->dialogs.questions);
    return median;
}
