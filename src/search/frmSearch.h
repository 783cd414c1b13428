#pragma once

#include <QDate>
#include <QDialog>

class Dialogs;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The search dialog: collects the criteria of a catalog search into LastSearchCriteria()
// and opens with the criteria of the previous search. It does not search; the Search
// command reads `Cancelled` and the criteria once the dialog has closed. Each opening is a
// new dialog.
class frmSearch : public QDialog {
    Q_OBJECT
  public:
    // Takes the owner's icon, the entries of its Type box and the items (key and text) of its
    // format picker; `today` fills the year list.
    frmSearch(QWidget* owner, const QComboBox& ownerType, const QComboBox& ownerFormat,
              const QDate& today, Dialogs& dialogs);
    ~frmSearch() override;

    // False only when the dialog was closed with OK.
    bool Cancelled() const { return Cancelled_; }

    void UpdateOKButton();
    void SaveCriteria();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdReset_Click();

    QLabel* lblType = nullptr;
    QComboBox* cboType = nullptr;
    QLabel* lblYear = nullptr;
    QComboBox* cboYear = nullptr;
    QLabel* lblMonth = nullptr;
    QComboBox* cboMonth = nullptr;
    QLabel* lblDay = nullptr;
    QComboBox* cboDay = nullptr;
    QLabel* lblVenue = nullptr;
    QLineEdit* txtVenue = nullptr;
    QLabel* lblShow = nullptr;
    QLineEdit* txtShow = nullptr;
    QLabel* lblLength = nullptr;
    QLineEdit* txtLength = nullptr;
    QLabel* lblSource = nullptr;
    QLineEdit* txtSource = nullptr;
    QLabel* lblGrade = nullptr;
    QLineEdit* txtGrade = nullptr;
    QLabel* lblFormat = nullptr;
    QComboBox* icbFormat = nullptr;
    QLabel* lblSeeder = nullptr;
    QLineEdit* txtSeeder = nullptr;
    QLabel* lblStoredIn = nullptr;
    QLineEdit* txtStoredIn = nullptr;
    QLabel* lblSetList = nullptr;
    QLineEdit* txtSetList = nullptr;
    QLabel* lblSetNotes = nullptr;
    QLineEdit* txtSetNotes = nullptr;
    QLabel* lblComments = nullptr;
    QLineEdit* txtComment = nullptr;
    QGroupBox* fra = nullptr;
    QRadioButton* optSearchType[2] = {nullptr, nullptr};
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildControls();
    void ArrangeControls();
    void SetTabOrder();
    void ConnectControls();
    void Form_Load(const QWidget* owner, const QComboBox& ownerType, const QComboBox& ownerFormat,
                   const QDate& today);
    void RestoreCriteria();
    // True when the key is to be dropped.
    bool txtLength_KeyPress(const QString& typed) const;
    // The format box's first-letter keys; true when the key is used up.
    bool icbFormat_KeyDown(const QKeyEvent& key);
    QList<QLineEdit*> TextBoxes() const;
    QList<QComboBox*> DateBoxes() const;
    // A designed length in pixels, scaled to the dialog's font.
    int Twips(int twips) const;

    Dialogs& dialogs_;
    bool Cancelled_ = true;
};
