/*
 * Builds a small dialog that lets the user pick the optional parts of an exported catalog page,
 * then saves the page and opens it. One table of captions and defaults drives the check boxes,
 * their settings keys and their starting states. Stored states are loaded once the boxes exist,
 * and each click on a box passes its new state to the settings. The View button asks for a path,
 * writes the page behind a progress window and opens the result only if the writing finished.
 */
#include "export/frmViewAsWebpage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "scan/WriteBehindProgress.h"
#include "support/AppError.h"
#include "support/DialogSize.h"
#include "support/ErrorReport.h"
#include "support/FileReplace.h"
#include "support/Shell.h"
#include "support/WindowDialogs.h"
#include "support/clsINI.h"

namespace {

const QString kSection = QStringLiteral("WebPage");

struct Column {
    const char* caption;
    bool on;  // the design state
};
// The position in this table is the index used for chkCol, for the settings and in Options(), so
// reordering the rows means changing Options() too.
const Column kColumns[4] = {{"Recording &Format", true},
                            {"&Set List", false},
                            {"Set &Comments", false},
                            {"Recording &Notes", false}};

// A box's settings key: its caption without "&" and blanks.
QString SettingsKey(int index) {
    // "Recording &Format" becomes "RecordingFormat". Rewording a caption therefore changes the
    // key, and the state stored under the old one is no longer found.
    QString key = QString::fromLatin1(kColumns[index].caption);
    key.remove(QLatin1Char('&'));
    key.remove(QLatin1Char(' '));
    return key;
}

// Gives 1 for checked, 2 for greyed and 0 for unchecked. Qt's own enum has 1 and 2 the other way
// round, so a plain cast would swap them.
int StateNumber(Qt::CheckState state) {
    return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0;
}

}  // namespace

frmViewAsWebpage::frmViewAsWebpage(WindowDialogs& dialogs, Shell& shell, clsINI& settings,
                                   WebPageSource source, QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      shell_(shell),
      settings_(settings),
      source_(std::move(source)) {
    setObjectName(QStringLiteral("frmViewAsWebpage"));
    setWindowTitle(QStringLiteral("View as Webpage"));
    if (parent)
        setWindowIcon(parent->windowIcon());

    fraColumns = new QGroupBox(QStringLiteral("Also Include:"), this);
    fraColumns->setObjectName(QStringLiteral("fraColumns"));
    auto* boxes = new QVBoxLayout(fraColumns);
    for (int i = 0; i < 4; ++i) {
        chkCol[i] = new QCheckBox(QString::fromLatin1(kColumns[i].caption), fraColumns);
        chkCol[i]->setObjectName(QStringLiteral("chkCol%1").arg(i));
        chkCol[i]->setChecked(kColumns[i].on);
        boxes->addWidget(chkCol[i], 0, Qt::AlignLeft);  // as wide as its caption
        // clicked is emitted for the user's clicks but not for setCheckState, so loading the
        // states in Form_Load writes nothing back.
        connect(chkCol[i], &QCheckBox::clicked, this, [this, i] { chkCol_Click(i); });
    }
    cmdView = new QPushButton(QStringLiteral("&View"), this);
    cmdView->setObjectName(QStringLiteral("cmdView"));
    cmdView->setDefault(true);
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraColumns);
    layout->addWidget(cmdView, 0, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitToContentAndTitle(this);

    Form_Load();
}

void frmViewAsWebpage::Form_Load() {
    for (int i = 0; i < 4; ++i) {
        // The box still has its design state here, which serves as the default: 1 for the format
        // column, 0 for the others.
        const int state =
            settings_.ReadLong(kSection, SettingsKey(i), StateNumber(chkCol[i]->checkState()));
        if (state == 2) {
            chkCol[i]->setTristate(true);
            chkCol[i]->setCheckState(Qt::PartiallyChecked);
        } else {
            // Any number other than 1 or 2 leaves the box unchecked.
            chkCol[i]->setCheckState(state == 1 ? Qt::Checked : Qt::Unchecked);
        }
    }
}

// Clicking a greyed box moves it on to checked, so tristate is switched off and 1 is stored.
void frmViewAsWebpage::chkCol_Click(int index) {
    // A box that came greyed from the settings is an ordinary two-state box once clicked.
    if (chkCol[index]->checkState() != Qt::PartiallyChecked)
        chkCol[index]->setTristate(false);
    settings_.WriteValue(kSection, SettingsKey(index),
                         QString::number(StateNumber(chkCol[index]->checkState())));
}

// The page is written behind a progress window; false when the user cancelled.
bool frmViewAsWebpage::writePage(const QString& path) {
    // The listings are fetched when the page is written, not when the dialog opens. The lambda
    // below borrows these locals by reference, so they must outlive the writing.
    const QVector<WebPageListing> listings = source_.listings();
    const QString title = WebPageTitle(source_.catalogName);
    const WebPageOptions options = Options();
    WriteFailure failure;
    const ProgressWrite written = WriteBehindProgress(
        dialogs_, this, windowTitle(), path, int(listings.size()),
        [&](QIODevice& out, const ExportWatch& watch) {
            return WriteWebPageFile(out, title, listings, options, watch);
        },
        &failure);
    // A failure throws, which skips both accept() and reject() in cmdView_Click; a cancelled write
    // returns false instead.
    if (written == ProgressWrite::Failed)
        throw AppError(ErrorNumber::PathFileAccess,
                       FailedWriteMessage(QStringLiteral("The web page could not be written."),
                                          path, FailureReason(failure, QStringLiteral("file"))));
    return written == ProgressWrite::Written;
}

WebPageOptions frmViewAsWebpage::Options() const {
    WebPageOptions options;
    options.formatColumn = chkCol[0]->checkState() == Qt::Checked;
    options.setList = chkCol[1]->checkState() == Qt::Checked;
    options.comments = chkCol[2]->checkState() == Qt::Checked;
    options.notes = chkCol[3]->checkState() == Qt::Checked;
    return options;
}

void frmViewAsWebpage::cmdView_Click() {
    Guarded(dialogs_, "frmViewAsWebpage", "mnuViewAsWebPage_Click", [&] {
        FileDialogRequest request;
        request.filter =
            QStringLiteral("HTML files (*.html;*.htm)|*.html;*.htm|All files (*.*)|*.*");
        request.title = QStringLiteral("Save as HTML file...");
        request.folder = source_.programFolder;
        request.defaultExt = QStringLiteral("html");
        request.fileName = SuggestedWebPageName(source_.catalogName);
        const QString path = dialogs_.saveFile(request);
        // An empty path means no file was chosen, and the dialog closes as rejected.
        if (path.isEmpty()) {
            reject();
            return;
        }
        if (!writePage(path)) {
            reject();
            return;
        }
        shell_.openFile(path, QString());
        accept();
    });
}
