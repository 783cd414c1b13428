#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <pugixml.hpp>

class CatalogHistory;
class Clock;
class Dialogs;
struct FieldChange;
class FormatRegistry;
class ImageList;
struct FormatEntry;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;
class QToolButton;
struct MainLayoutInput;
struct MainLayoutResult;

// The editor panel: the frame `fra` with a box for each value of one listing. It is told
// which listing to show, fills its boxes from it and writes each change the user makes
// straight back to the listing's element, then says what changed. Showing a listing writes
// nothing but what makes it complete (a default type and its three text elements).
class ListingEditor : public QGroupBox {
    Q_OBJECT
  public:
    ListingEditor(Dialogs& dialogs, const Clock& clock, QWidget* parent = nullptr);
    ~ListingEditor() override;

    // The history each change the user makes is recorded in, as a step of its own (typing
    // in one box is one step until the focus leaves it).
    void setHistory(CatalogHistory* history) { history_ = history; }
    // The registry the format box offers; set before the first listing is shown.
    void setFormats(FormatRegistry* formats) { formats_ = formats; }
    // The format box: "<Don't Have>" (no format) first, then the registry's formats.
    void clearFormats();
    void addFormat(const FormatEntry& format, const ImageList& images);
    const QComboBox& formatBox() const { return *icbFormat; }
    // The types a listing can be given: those shown in the tree. A catalog may define a
    // million of them: the box takes them as one list.
    void setTypes(const QStringList& typeNames);
    void addType(const QString& typeName);
    const QComboBox& typeBox() const { return *cboType; }

    // Shows the listing and takes the user's edits for it. AppError ObjectRequired for no
    // listing, ElementNotFound for a format the registry does not know; the panel is then
    // not to be trusted with edits (clearListing).
    void showListing(pugi::xml_node item);
    // Hides the boxes: no edits are taken until a listing is shown again.
    void showNothing();
    // Hides the boxes and lets go of the listing.
    void clearListing();
    // Lets go of the listing's text elements (a save's cleaning may remove them); the next
    // showListing takes them again.
    void releaseTexts();
    // The listing shown (or last shown, while hidden); null when none.
    pugi::xml_node listing() const { return item_; }
    // True while a listing is shown and not being filled: a box's change is the user's.
    bool takesEdits() const;
    // The tree's image for the listing as the boxes stand.
    QString imageKey() const;

    // The commands of the tree's icon and popup, and of Copy.
    bool wrongDate() const;
    void clearWrongDate();
    int formatIndex() const;
    int formatCount() const;
    void chooseFormat(int index);
    // Puts the focus in the Type box when it is shown (after a listing was added).
    void focusType();

    // The window's layout of the three text boxes, for a frame without a layout manager
    // (one arranged by a layout sizes its boxes itself): where they stand now, and where
    // the layout puts them.
    void measureTexts(MainLayoutInput& layout) const;
    void placeTexts(const MainLayoutResult& layout);

  signals:
    // The listing changed in the document.
    void edited();
    // A value changed that the listing's tree entry is made of (its name, its group); the
    // document changed too.
    void nameChanged();
    // The listing's tree image changed.
    void imageChanged(const QString& imageKey);
    // The format changed (the year totals count formats).
    void formatChosen();

  private:
    // The panel's event filters on its boxes, which call into the panel.
    QObject* boxEvents_ = nullptr;
    QObject* historyEvents_ = nullptr;

    void buildControls();
    void arrangeControls();
    void connectControls();
    QList<QWidget*> controls() const;
    void setControlsShown(bool shown, bool withShow = true);
    void fill();
    // Writes the listing's attribute and records the change; `typed`: a change of a box
    // being typed in, which merges with the one before.
    void setAttribute(const char* name, const QString& value, bool typed = false);
    void record(const FieldChange& change, bool typed);
    // The changes `body` records go into one step named `caption`.
    template <typename Body>
    void asOneStep(const QString& caption, Body&& body);
    // "Venue change": the step of a field, named by its label.
    QString stepName(const QByteArray& field) const;
    // Keeps the boxes' own undo out of the way: Ctrl+Z and the redo keys go to the
    // catalog's history, also while a box has the focus; leaving a box ends its typing.
    bool historyKeys(QObject* watched, QEvent* event);
    void chkWrongDate_Click();
    void icbFormat_Click();
    void cmdClearDate_Click();

    Dialogs& dialogs_;
    const Clock& clock_;
    FormatRegistry* formats_ = nullptr;
    pugi::xml_node item_;
    pugi::xml_node setList_;
    pugi::xml_node notes_;
    pugi::xml_node comment_;
    bool filling_ = false;
    CatalogHistory* history_ = nullptr;
    QVector<FieldChange>* collecting_ = nullptr;  // while asOneStep runs
    QString collectingName_;

    QLabel* lblType = nullptr;
    QComboBox* cboType = nullptr;
    QStringListModel* typeNames_ = nullptr;  // the Type box's entries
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
    QCheckBox* chkWrongDate = nullptr;
    QLabel* lblFormat = nullptr;
    QComboBox* icbFormat = nullptr;
    QLabel* lblSeeder = nullptr;
    QLineEdit* txtSeeder = nullptr;
    QLabel* lblStoredIn = nullptr;
    QLineEdit* txtStoredIn = nullptr;
    QLabel* lblDateLabel = nullptr;
    QLabel* lblDateAdded = nullptr;
    QToolButton* cmdClearDate = nullptr;
    QLabel* lblVerifiedLabel = nullptr;
    QLabel* lblVerified = nullptr;  // the day the listing's files last passed their checksums
    QLabel* lblSetList = nullptr;
    QPlainTextEdit* txtSetList = nullptr;
    QLabel* lblSetNotes = nullptr;
    QPlainTextEdit* txtSetNotes = nullptr;
    QLabel* lblComments = nullptr;
    QPlainTextEdit* txtComment = nullptr;
};
