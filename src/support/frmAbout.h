#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The about box: the program's icon, title, version and description, and its legal notice.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

    // A line below the description, for instance the program folder in use; hidden while
    // empty.
    void setFolderLine(const QString& text);

    QLabel* imgIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblFolder = nullptr;
    QFrame* lin[2] = {nullptr, nullptr};
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Form_Load();
    void ArrangeControls();
};

// "Version " and the program's three version numbers, for example "Version 1.2.0".
QString ProgramVersionText();
