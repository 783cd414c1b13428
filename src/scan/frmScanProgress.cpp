/*
 * Starts the work on a thread at the first showing and lets a timer copy its state from the shared
 * WorkProgress into the widgets. Cancel, Escape and the close box meet in cmdCancel_Click, which
 * only sets the flag while the work runs. The thread's end leads to WorkDone, which closes the
 * window as accepted or rejected.
 */
#include "scan/frmScanProgress.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "scan/FolderWork.h"

frmScanProgress::frmScanProgress(const QString& title, WorkProgress& progress,
                                 std::function<void()> work, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      progress_(progress),
      work_(std::move(work)) {
    setObjectName(QStringLiteral("frmScanProgress"));
    setWindowTitle(title);
    setModal(true);

    lblCurrent = new QLabel(this);
    lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    lblCurrent->setMinimumWidth(420);
    prgProgress = new QProgressBar(this);
    prgProgress->setObjectName(QStringLiteral("prgProgress"));
    prgProgress->setRange(0, 0);  // busy until the work knows how much there is
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdCancel, &QPushButton::clicked, this, &frmScanProgress::cmdCancel_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblCurrent);
    layout->addWidget(prgProgress);
    layout->addLayout(buttons);

    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &frmScanProgress::ShowProgress);
}

frmScanProgress::~frmScanProgress() {
    // A QThread must not be deleted while it runs, so this blocks until the work has seen the flag
    // and returned.
    if (thread_) {
        progress_.cancel();
        thread_->wait();
        delete thread_;
    }
}

void frmScanProgress::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later showing must not start the work again.
    if (thread_)
        return;
    thread_ = QThread::create(work_);
    // Queued, so that WorkDone runs on the window's thread, where widgets may be touched.
    connect(thread_, &QThread::finished, this, &frmScanProgress::WorkDone, Qt::QueuedConnection);
    thread_->start();
    timer_->start();
}

void frmScanProgress::ShowProgress() {
    const int total = progress_.total();
    if (total > 0) {
        prgProgress->setRange(0, total);
        prgProgress->setValue(progress_.done());
    }
    // Once cancelled, the label keeps "Cancelling..." instead of being overwritten at the next
    // tick.
    if (!progress_.cancelled()) {
        const QFontMetrics metrics(lblCurrent->font());
        lblCurrent->setText(
            metrics.elidedText(progress_.current(), Qt::ElideMiddle, lblCurrent->width()));
    }
}

void frmScanProgress::WorkDone() {
    finished_ = true;
    timer_->stop();
    // Shows what the work reported after the last tick.
    ShowProgress();
    if (progress_.cancelled())
        QDialog::reject();
    else
        accept();
}

void frmScanProgress::cmdCancel_Click() {
    if (finished_) {
        // Names the base class, since this class's own reject() leads back here.
        QDialog::reject();
        return;
    }
    progress_.cancel();
    cmdCancel->setEnabled(false);
    lblCurrent->setText(QStringLiteral("Cancelling..."));
}

// Escape and the window's close box cancel the work; the window closes once it has stopped.
void frmScanProgress::reject() {
    cmdCancel_Click();
}

void frmScanProgress::closeEvent(QCloseEvent* event) {
    // The window has to outlast the work; WorkDone closes it later.
    if (!finished_) {
        cmdCancel_Click();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
