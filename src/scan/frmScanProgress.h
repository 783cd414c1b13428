#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class WorkProgress;

// Runs a long piece of work (a folder scan, a verification) on a thread of its own while it
// shows how far the work has come; the window stays responsive. Cancel asks the work to stop
// and waits for it. Accepted when the work ran to its end, rejected when it was cancelled.
class frmScanProgress : public QDialog {
    Q_OBJECT
  public:
    // `work` runs on the worker thread and reports through `progress`; it must not throw and
    // must look at the progress's cancel flag.
    frmScanProgress(const QString& title, WorkProgress& progress, std::function<void()> work,
                    QWidget* parent = nullptr);
    ~frmScanProgress() override;

    QLabel* lblCurrent = nullptr;
    QProgressBar* prgProgress = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The work's thread has been started (at the first showing) and has ended.
    bool workFinished() const { return finished_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void cmdCancel_Click();
    void ShowProgress();
    void WorkDone();

    WorkProgress& progress_;
    std::function<void()> work_;
    QThread* thread_ = nullptr;
    QTimer* timer_ = nullptr;
    bool finished_ = false;
};
