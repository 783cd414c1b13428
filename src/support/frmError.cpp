/*
 * Shows an error report and can write it to a log file. The two setters each keep the text as
 * given for the file and show a converted copy on screen. Saving asks for a path, starting from a
 * name that is still free in the program folder, and reports success or failure in a message. It
 * does not close the box; the OK button does.
 */
#include "support/frmError.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "support/DialogSize.h"
#include "support/Dialogs.h"
#include "support/modGlobal.h"

namespace {
QLabel* BoldLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
}  // namespace

// The reference to `dialogs` is kept for saving later, so that object must outlive this box.
frmError::frmError(Dialogs& dialogs, QString programFolder, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("frmError"));
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    lbl[0] = BoldLabel(QStringLiteral("A fatal error has occurred"), QStringLiteral("lbl0"), this);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl[1] = BoldLabel(QStringLiteral("Details"), QStringLiteral("lbl1"), this);
    txtDetails = new QPlainTextEdit(this);
    txtDetails->setObjectName(QStringLiteral("txtDetails"));
    txtDetails->setReadOnly(true);
    cmdSave = new QPushButton(QStringLiteral("&Save Report"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    // The icon spans the heading and the information line, so a longer information text does not
    // push the heading away from it.
    grid->addWidget(imgIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lbl[0], 0, 1);
    grid->addWidget(lblInfo, 1, 1);
    grid->addWidget(lbl[1], 2, 0, 1, 2);
    grid->addWidget(txtDetails, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    grid->addLayout(buttons, 4, 0, 1, 2);
    // The icon keeps its own width; the texts beside it take the rest.
    grid->setColumnStretch(1, 1);
    // Extra height goes to the details; the other rows keep the height they need.
    grid->setRowStretch(3, 1);
    resize(480, 360);
    // Called after the layout is filled, since the content can only be measured then.
    FitToContentAndTitle(this);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSave, &QPushButton::clicked, this, &frmError::cmdSave_Click);
}

void frmError::setInformation(const QString& newInfo) {
    information_ = newInfo;
    // replace() changes the string in place, so it works on a copy; information_ keeps its CR LF
    // line ends for the log file. Trimming also affects only the label.
    QString shown = newInfo;
    lblInfo->setText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed());
}

void frmError::setDetails(const QString& newDetails) {
    details_ = newDetails;
    // As in setInformation, only the shown copy loses its carriage returns, and here outer blanks
    // stay.
    QString shown = newDetails;
    txtDetails->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString frmError::SuggestedLogName() const {
    if (!QFileInfo::exists(InFolder(programFolder_, QStringLiteral("Error.log"))))
        return QStringLiteral("Error.log");
    // Counts up until a name is free: with Error.log and Error-001.log present, the result is
    // Error-002.log. Nothing is created here, so the name is only a suggestion and is not
    // reserved.
    for (int counter = 1;; ++counter) {
        const QString name =
            QStringLiteral("Error-") + ZeroPad(counter, 3) + QStringLiteral(".log");
        if (!QFileInfo::exists(InFolder(programFolder_, name)))
            return name;
    }
}

void frmError::cmdSave_Click() {
    FileDialogRequest request;
    request.filter = QStringLiteral("Log files (*.log)|*.log|All files (*.*)|*.*");
    request.title = QStringLiteral("Save error log");
    request.folder = programFolder_;
    request.defaultExt = QStringLiteral("log");
    request.fileName = SuggestedLogName();
    const QString path = dialogs_.saveFile(request);
    // An empty path means no file was chosen, so the save ends without a message.
    if (path.isEmpty())
        return;
    // The stored texts are used, not the shown ones; the empty item sets the title apart from the
    // information.
    const QString text = JoinCrLf({windowTitle(), QString(), information_, details_});
    WriteFailure failure;
    if (!WriteTextFile(path, text, &failure)) {
        dialogs_.message(
            FailedWriteMessage(QStringLiteral("The error report could not be saved."), path,
                               FailureReason(failure, QStringLiteral("error report"))),
            QStringLiteral("Error report not saved"), MsgButtons::OK, MsgIcon::Critical);
        // The report stays open with its texts intact, so the user can try another path.
        return;
    }
    dialogs_.message(QStringLiteral("Error report saved as: ") + path,
                     QStringLiteral("Error report saved"), MsgButtons::OK, MsgIcon::Information);
}
