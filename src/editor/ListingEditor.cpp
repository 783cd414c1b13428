/*
 * Shows one listing of the catalog, an XML node, in a panel of boxes and writes the user's changes
 * straight back to it. showListing() keeps the node in item_ and fill() copies its attributes and
 * child texts into the boxes while filling_ is raised, so that the handlers from connectControls()
 * do not take the fill for edits. A handler writes its value to the node, hands the change to
 * record() for the undo history and emits a signal for the rest of the program. formats_ must be
 * set before a format is shown or an image key asked for; without history_ edits are still
 * written, but leave no step.
 */
#include "editor/ListingEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "formats/ImageList.h"
#include "lists/ListCategory.h"
#include "session/CatalogHistory.h"
#include "session/CatalogSteps.h"
#include "support/AppError.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/MainLayout.h"
#include "support/modComboTypeAhead.h"
#include "support/modGlobal.h"
#include "support/modGlobalUi.h"

namespace {
const char* const kModule = "frm";
// The frame's designed width, 6255 twips.
constexpr int kPanelWidth = 417;
const QString kFrameCaption = QStringLiteral("Recording Information");

// Returns the pointer with its own type, so that a control is made, named and stored in its member
// in one statement.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The panel's own key and focus handling, kept apart from the window's event filter.
class PanelEvents : public QObject {
  public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    PanelEvents(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}
    // The handler's answer goes to Qt as it is: true ends the event here, false lets the watched
    // box have it.
    bool eventFilter(QObject* watched, QEvent* event) override { return handler_(watched, event); }

  private:
    Handler handler_;
};

// The catalog keeps line breaks as CR LF (that is what its escapes stand for); the text
// boxes work with LF.
QString ToBoxLines(const QString& text) {
    // replace() changes the string it is called on, so it works on a copy.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
QString FromBoxLines(const QString& text) {
    // Folding to LF first keeps a CR LF already in the text from turning into CR CR LF: "a\r\nb"
    // becomes "a\nb" and then "a\r\nb" again.
    return ToBoxLines(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The Length box takes digits and a single full stop; editing keys pass.
bool LengthKeyPasses(const QLineEdit* box, const QKeyEvent* key) {
    const QString typed = key->text();
    // Arrows, function keys and the like carry no text. Select All does carry a control character
    // on some platforms, so it is let through by name.
    if (typed.isEmpty() || key->matches(QKeySequence::SelectAll))
        return true;
    const QChar c = typed.at(0);
    // The control characters of Backspace, Tab, Enter and Escape.
    if (c.unicode() == 8 || c.unicode() == 9 || c.unicode() == 13 || c.unicode() == 27)
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    // In "12" a full stop passes; in "12.5" another one is refused.
    return c == QLatin1Char('.') && !box->text().contains(QLatin1Char('.'));
}

// Sets while alive: a fill is under way whatever way it ends.
struct FillingMark {
    // The destructor sets the flag to false, not back to what it was, so two marks on one flag
    // must not be nested: the inner one would end the outer fill early.
    explicit FillingMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~FillingMark() { flag_ = false; }
    bool& flag_;
};

// The fill sets a box only when its text is another: a box set draws itself again (and the
// frame around it), even to the same text, and an undo refills the panel for one field.
void SetComboText(QComboBox* box, const QString& text) {
    // A text that is not in the list gives index -1, and setEditText() then shows it all the same,
    // so a year outside the list is not lost from view.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (box->currentText() != text)
        box->setEditText(text);
}

void SetBoxText(QLineEdit* box, const QString& text) {
    if (box->text() != text)
        box->setText(text);
}

// Unlike the textEdited signal used for the one-line boxes, textChanged is also sent for a text
// set by code. Here it is filling_ that keeps the shown text from being written back.
void SetBoxText(QPlainTextEdit* box, const QString& text) {
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

}  // namespace

// The controls must exist before they are arranged and connected. The date boxes are filled after
// connecting, yet nothing is written: item_ is still empty, so takesEdits() refuses what they
// signal.
ListingEditor::ListingEditor(Dialogs& dialogs, const Clock& clock, QWidget* parent)
    : QGroupBox(kFrameCaption, parent), dialogs_(dialogs), clock_(clock) {
    setObjectName(QStringLiteral("fra"));
    buildControls();
    arrangeControls();
    connectControls();
    FillDateBoxes(cboYear, cboMonth, cboDay, clock_.today());
    MakeUpperCase(txtGrade);
}

ListingEditor::~ListingEditor() {
    // The boxes are destroyed after the panel, and their last events would reach filters
    // that call into it: the filters go first.
    delete boxEvents_;
    delete historyEvents_;
}

// ---- Building ----

void ListingEditor::buildControls() {
    // In tab order.
    lblType = Named(new QLabel(QStringLiteral("&Type:"), this), "lblType");
    cboType = Named(new QComboBox(this), "cboType");
    // A string list model lets setTypes() swap the whole list in one reset instead of adding the
    // names item by item.
    typeNames_ = new QStringListModel(cboType);
    cboType->setModel(typeNames_);
    // Its entries are one line each in one font: the list need not measure each of what may
    // be a million of them to lay out its popup.
    if (auto* list = qobject_cast<QListView*>(cboType->view()))
        list->setUniformItemSizes(true);
    lblYear = Named(new QLabel(QStringLiteral("&Year:"), this), "lblYear");
    cboYear = Named(new QComboBox(this), "cboYear");
    lblMonth = Named(new QLabel(QStringLiteral("Month:"), this), "lblMonth");
    cboMonth = Named(new QComboBox(this), "cboMonth");
    lblDay = Named(new QLabel(QStringLiteral("Day:"), this), "lblDay");
    cboDay = Named(new QComboBox(this), "cboDay");
    // NoInsert keeps a typed date from becoming an entry of the list when Enter is pressed. Qt's
    // own completer is taken off because InstallComboTypeAhead() does the completing; two of them
    // would both change the text being typed.
    for (QComboBox* date : {cboYear, cboMonth, cboDay}) {
        date->setEditable(true);
        date->setInsertPolicy(QComboBox::NoInsert);
        date->setCompleter(nullptr);
    }
    lblVenue = Named(new QLabel(QStringLiteral("Ven&ue"), this), "lblVenue");
    txtVenue = Named(new QLineEdit(this), "txtVenue");
    lblShow = Named(new QLabel(QStringLiteral("&Concert:"), this), "lblShow");
    txtShow = Named(new QLineEdit(this), "txtShow");
    lblLength = Named(new QLabel(QStringLiteral("&Length:"), this), "lblLength");
    txtLength = Named(new QLineEdit(this), "txtLength");
    txtLength->setMaxLength(6);
    txtLength->setFixedWidth(txtLength->fontMetrics().horizontalAdvance(QStringLiteral("8888.88")) +
                             12);
    lblSource = Named(new QLabel(QStringLiteral("Sou&rce:"), this), "lblSource");
    txtSource = Named(new QLineEdit(this), "txtSource");
    lblGrade = Named(new QLabel(QStringLiteral("&Grade:"), this), "lblGrade");
    txtGrade = Named(new QLineEdit(this), "txtGrade");
    chkWrongDate = Named(new QCheckBox(QStringLiteral("Wrong Date"), this), "chkWrongDate");
    lblFormat = Named(new QLabel(QStringLiteral("For&mat:"), this), "lblFormat");
    icbFormat = Named(new QComboBox(this), "icbFormat");
    lblSeeder = Named(new QLabel(QStringLiteral("&Seeder:"), this), "lblSeeder");
    txtSeeder = Named(new QLineEdit(this), "txtSeeder");
    lblStoredIn = Named(new QLabel(QStringLiteral("Stored &in:"), this), "lblStoredIn");
    txtStoredIn = Named(new QLineEdit(this), "txtStoredIn");
    lblDateLabel = Named(new QLabel(QStringLiteral("Date Added:"), this), "lblDateLabel");
    lblDateAdded = Named(new QLabel(this), "lblDateAdded");
    // Room for a full date is held even while the label is empty, so the row does not shift when a
    // date is set or cleared.
    lblDateAdded->setMinimumWidth(
        lblDateAdded->fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88")) + 4);
    lblVerifiedLabel = Named(new QLabel(QStringLiteral("Verified:"), this), "lblVerifiedLabel");
    lblVerified = Named(new QLabel(this), "lblVerified");
    lblVerified->setMinimumWidth(lblDateAdded->minimumWidth());
    cmdClearDate = Named(new QToolButton(this), "cmdClearDate");
    cmdClearDate->setToolTip(QStringLiteral("Clear date added."));
    cmdClearDate->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    cmdClearDate->setAutoRaise(true);
    lblSetList = Named(new QLabel(QStringLiteral("&Track list"), this), "lblSetList");
    txtSetList = Named(new QPlainTextEdit(this), "txtSetList");
    lblSetNotes = Named(new QLabel(QStringLiteral("Set/Show &Notes"), this), "lblSetNotes");
    txtSetNotes = Named(new QPlainTextEdit(this), "txtSetNotes");
    lblComments = Named(new QLabel(QStringLiteral("Recording &Comments:"), this), "lblComments");
    txtComment = Named(new QPlainTextEdit(this), "txtComment");
    for (QPlainTextEdit* box : {txtSetList, txtSetNotes, txtComment}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of putting a tab character into the text.
        box->setTabChangesFocus(true);
        // Every change is a step of the catalog's history: the box keeps none of its own.
        box->setUndoRedoEnabled(false);
    }
}

void ListingEditor::arrangeControls() {
    // The buddy makes a label's access key work: Alt+L, from "&Length:", puts the cursor into
    // txtLength.
    const std::initializer_list<std::pair<QLabel*, QWidget*>> buddies{
        {lblType, cboType},       {lblYear, cboYear},         {lblMonth, cboMonth},
        {lblDay, cboDay},         {lblVenue, txtVenue},       {lblShow, txtShow},
        {lblLength, txtLength},   {lblSource, txtSource},     {lblGrade, txtGrade},
        {lblFormat, icbFormat},   {lblSeeder, txtSeeder},     {lblStoredIn, txtStoredIn},
        {lblSetList, txtSetList}, {lblSetNotes, txtSetNotes}, {lblComments, txtComment}};
    for (const auto& [label, field] : buddies)
        label->setBuddy(field);

    // The designed arrangement: rows of label and box pairs, then the three texts, which
    // share the height that is left.
    auto* rows = new QVBoxLayout(this);
    // Adds one line to the panel. A stretch of 0 keeps a widget at its own width; the others share
    // what is left in proportion, so in the Length row Source (2) gets twice the share of Grade
    // (1).
    auto row = [rows](std::initializer_list<std::pair<QWidget*, int>> widgets) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        for (const auto& [widget, stretch] : widgets)
            line->addWidget(widget, stretch);
        rows->addLayout(line);
    };
    row({{lblType, 0},
         {cboType, 1},
         {lblYear, 0},
         {cboYear, 0},
         {lblMonth, 0},
         {cboMonth, 0},
         {lblDay, 0},
         {cboDay, 0}});
    row({{lblVenue, 0}, {txtVenue, 1}});
    row({{lblShow, 0}, {txtShow, 1}});
    row({{lblLength, 0},
         {txtLength, 0},
         {lblSource, 0},
         {txtSource, 2},
         {lblGrade, 0},
         {txtGrade, 1},
         {chkWrongDate, 0}});
    row({{lblFormat, 0},
         {icbFormat, 1},
         {lblSeeder, 0},
         {txtSeeder, 1},
         {lblVerifiedLabel, 0},
         {lblVerified, 0}});
    row({{lblStoredIn, 0},
         {txtStoredIn, 1},
         {lblDateLabel, 0},
         {lblDateAdded, 0},
         {cmdClearDate, 0}});
    for (auto [label, box] : {std::pair<QLabel*, QPlainTextEdit*>{lblSetList, txtSetList},
                              {lblSetNotes, txtSetNotes},
                              {lblComments, txtComment}}) {
        rows->addWidget(label);
        rows->addWidget(box, 1);
    }
    // The combos size to a few characters, so that the rows fit the designed width.
    for (auto [box, characters] : {std::pair<QComboBox*, int>{cboType, 9},
                                   {cboYear, 4},
                                   {cboMonth, 2},
                                   {cboDay, 2},
                                   {icbFormat, 6}}) {
        // The width hint comes from the character count and not from the longest entry, so a long
        // type name added later cannot push the row wider.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(characters);
    }
    // The date boxes hold four and two digits and leave the rest of the row to the type.
    cboYear->setFixedWidth(cboYear->fontMetrics().horizontalAdvance(QStringLiteral("8888")) + 26);
    for (QComboBox* box : {cboMonth, cboDay})
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("88")) + 26);
    // The design's width is the least; beside a splitter the panel and its fields grow wider.
    setMinimumWidth(kPanelWidth);
}

// ---- Write-backs ----
// A fill sets the boxes with filling_ raised; the handlers below write only what the user
// changed, and only while a listing is shown.

bool ListingEditor::takesEdits() const {
    // item_ alone is not enough: showNothing() hides and disables the panel but keeps the node,
    // and a change must not reach a listing that is no longer on screen.
    return !filling_ && item_ && isEnabled();
}

void ListingEditor::connectControls() {
    // textEdited is sent for the user's typing and not for setText(). The lambda keeps the bare
    // `attribute` pointer for as long as the connection lasts, so pass string literals here.
    auto writesAttribute = [this](QLineEdit* box, const char* attribute) {
        connect(box, &QLineEdit::textEdited, this, [this, attribute](const QString& text) {
            if (!takesEdits())
                return;
            setAttribute(attribute, text, true);
            emit nameChanged();
        });
    };
    writesAttribute(txtVenue, "Venue");
    writesAttribute(txtShow, "Show");
    writesAttribute(txtLength, "Length");
    writesAttribute(txtSource, "Source");
    writesAttribute(txtGrade, "Grade");
    writesAttribute(txtSeeder, "Seeder");
    // Wired by itself because it emits edited() where the boxes above emit nameChanged().
    connect(txtStoredIn, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!takesEdits())
            return;
        setAttribute("Stored", text, true);
        emit edited();
    });

    // The date boxes change by typing, by the list and by the type-ahead, which sets the
    // text itself: every change outside a fill is the user's.
    auto writesDate = [this](QComboBox* box, const char* attribute) {
        connect(box, &QComboBox::editTextChanged, this, [this, attribute](const QString& text) {
            if (!takesEdits())
                return;
            setAttribute(attribute, text, true);
            emit nameChanged();
        });
    };
    writesDate(cboYear, "Year");
    writesDate(cboMonth, "Month");
    writesDate(cboDay, "Day");

    connect(cboType, &QComboBox::activated, this, [this](int) {
        if (!takesEdits())
            return;
        // The new type must be in the node before fill() runs, since fill() reads it back to pick
        // the labels and to show or hide the Concert box. If that fill fails, clearListing() drops
        // the node rather than leave a half-filled panel open to edits.
        setAttribute("Type", cboType->currentText());
        emit nameChanged();
        // The labels follow the new type.
        if (!Guarded(dialogs_, kModule, "trv_NodeClick", false, [&] {
                fill();
                return true;
            }))
            clearListing();
    });

    // Takes a pointer to the member, not the node itself: fill() puts other nodes into setList_,
    // notes_ and comment_ for each listing, and a node captured here would go on receiving the
    // texts of later ones.
    auto writesText = [this](QPlainTextEdit* box, pugi::xml_node ListingEditor::*element) {
        connect(box, &QPlainTextEdit::textChanged, this, [this, box, element] {
            // The element is empty after releaseTexts() or a fill that broke off; the box then
            // writes nothing.
            if (!takesEdits() || !(this->*element))
                return;
            const QString text = EscapeText(FromBoxLines(box->toPlainText()));
            // The change is made before the write, while the node still holds the old text that
            // undo has to bring back.
            const FieldChange change = FieldChange::text(item_, (this->*element).name(), text);
            SetElementText(this->*element, text);
            record(change, true);
            emit edited();
        });
    };
    writesText(txtSetList, &ListingEditor::setList_);
    writesText(txtSetNotes, &ListingEditor::notes_);
    writesText(txtComment, &ListingEditor::comment_);

    // The icon click and the popup of the tree change these two by code: they write too.
    connect(chkWrongDate, &QCheckBox::toggled, this, [this] { chkWrongDate_Click(); });
    connect(icbFormat, &QComboBox::currentIndexChanged, this, [this] { icbFormat_Click(); });
    connect(cmdClearDate, &QToolButton::clicked, this, [this] { cmdClearDate_Click(); });

    // Arriving in a one-line box selects its whole text; after a mouse click too, so the
    // selection is made once the click has placed the cursor.
    const QList<QWidget*> selectsAll{cboYear,   cboMonth,  cboDay,   txtVenue,  txtShow,
                                     txtLength, txtSource, txtGrade, txtSeeder, txtStoredIn};
    // Undo and redo keys are tried first, ahead of the Length box's own test, so that they are
    // held back in the same way in all the boxes watched.
    auto* events = new PanelEvents(this, [this](QObject* watched, QEvent* event) {
        if (historyKeys(watched, event))
            return true;
        if (event->type() == QEvent::FocusIn) {
            // An editable combo takes the focus itself and hands it on to its text.
            auto* combo = qobject_cast<QComboBox*>(watched);
            // The plain cast holds because selectsAll contains nothing but combos and line edits.
            // Another kind of widget added to that list would need its own case here.
            QLineEdit* box = combo ? combo->lineEdit() : static_cast<QLineEdit*>(watched);
            // Passing the box as the context drops the call if the box is destroyed before the
            // timer fires.
            QTimer::singleShot(0, box, [box] { box->setSelection(0, box->text().size()); });
        } else if (event->type() == QEvent::KeyPress && watched == txtLength) {
            return !LengthKeyPasses(txtLength, static_cast<QKeyEvent*>(event));
        }
        return false;
    });
    for (QWidget* box : selectsAll)
        box->installEventFilter(events);
    boxEvents_ = events;
    auto* history = new PanelEvents(
        this, [this](QObject* watched, QEvent* event) { return historyKeys(watched, event); });
    historyEvents_ = history;
    // The controls that need neither the select-all nor the Length rule. The line edits inside the
    // date combos are watched as well as the combos themselves, so the history keys are held back
    // at whichever of the two receives them.
    for (QWidget* box : std::initializer_list<QWidget*>{
             cboType, icbFormat, chkWrongDate, cmdClearDate, txtSetList, txtSetNotes, txtComment,
             cboYear->lineEdit(), cboMonth->lineEdit(), cboDay->lineEdit()})
        box->installEventFilter(history);

    // Typing completes a date from the list; first letters pick a format.
    for (QComboBox* date : {cboYear, cboMonth, cboDay})
        InstallComboTypeAhead(date);
    InstallImageComboKeyDown(icbFormat);
}

// Writes one attribute of the listing and records it. `typed` marks a change made by keystrokes,
// which record() files under the current typing round.
void ListingEditor::setAttribute(const char* name, const QString& value, bool typed) {
    if (filling_ || !item_)
        return;
    // Must come before SetAttributeText(): the value to go back to is read from the node, which
    // the next line overwrites.
    const FieldChange change = FieldChange::attribute(item_, name, value);
    SetAttributeText(item_, name, value);
    record(change, typed);
}

void ListingEditor::record(const FieldChange& change, bool typed) {
    // A change that ends where it began, such as choosing the same type again, would give an undo
    // that does nothing visible, so it leaves no step.
    if (!history_ || change.before == change.after)
        return;
    // Inside asOneStep() the change is only gathered; the step is pushed there once the whole body
    // has run.
    if (collecting_) {
        collecting_->append(change);
        return;
    }
    // Typed changes carry the number of the running typing round, which historyKeys() ends when a
    // box loses the focus; all others carry -1.
    history_->push(new ListingFieldsStep(*history_, item_, stepName(change.name), {change}, true,
                                         typed ? history_->typingRound() : -1));
}

// Runs `body` with collecting_ pointing at a local list, so that what record() receives meanwhile
// becomes one step. Picking a format for a listing without a date changes DateAdded and Format,
// and one undo takes both back. Calls must not be nested: the inner one clears collecting_, and
// the outer one's later changes would become steps of their own.
template <typename Body>
void ListingEditor::asOneStep(const QString& caption, Body&& body) {
    QVector<FieldChange> changes;
    collecting_ = &changes;
    // If body() throws, this still resets the pointer, which would otherwise outlive the local
    // list it points to.
    struct Done {
        QVector<FieldChange>*& collecting;
        ~Done() { collecting = nullptr; }
    } done{collecting_};
    body();
    // Reset before the push, so that a change recorded while the step is being pushed does not
    // land in the list being moved away.
    collecting_ = nullptr;
    if (history_ && !changes.isEmpty())
        history_->push(new ListingFieldsStep(*history_, item_, caption, std::move(changes), true));
}

// Takes the caption from the label the user sees: "Stored" finds "Stored &in:" and gives "Stored
// in change". Since fill() relabels the venue box, the same Venue attribute gives "Title change"
// for an album. A field with no label here keeps its attribute name.
QString ListingEditor::stepName(const QByteArray& field) const {
    const std::initializer_list<std::pair<const char*, QWidget*>> labels{
        {"Type", lblType},           {"Year", lblYear},
        {"Month", lblMonth},         {"Day", lblDay},
        {"Venue", lblVenue},         {"Show", lblShow},
        {"Length", lblLength},       {"Source", lblSource},
        {"Grade", lblGrade},         {"Format", lblFormat},
        {"Seeder", lblSeeder},       {"Stored", lblStoredIn},
        {"DateAdded", lblDateLabel}, {"SetList", lblSetList},
        {"Notes", lblSetNotes},      {"Comment", lblComments}};
    QString name = QString::fromUtf8(field);
    if (field == "WrongDate")
        name = chkWrongDate->text();
    for (const auto& [attribute, label] : labels)
        if (field == attribute)
            name = static_cast<QLabel*>(label)->text();
    name = WithoutAccessKeys(name);
    while (name.endsWith(QLatin1Char(':')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name + QStringLiteral(" change");
}

// Shared by both event filters; true means the box does not get the event.
bool ListingEditor::historyKeys(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Leaving a box ends the typing round, so what is typed next belongs to a new one. The
        // answer is still false, because the box needs its FocusOut.
        if (history_)
            history_->endTyping();
        return false;
    }
    // Qt offers a key as ShortcutOverride before shortcuts are tried, and a text box that accepts
    // it there keeps it from the window. Both events therefore have to be held back.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Y and Ctrl+Shift+Z are tested by name because which of them counts as the standard Redo
    // key depends on the platform.
    const bool historyKey =
        key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
        key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y) ||
        key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    // Not taken by the box, the key reaches the window's Undo or Redo.
    return historyKey;
}

void ListingEditor::chkWrongDate_Click() {
    if (!takesEdits())
        return;
    Guarded(dialogs_, kModule, "chkWrongDate_Click", [&] {
        // An unticked box is stored as an empty value, not as "0".
        setAttribute("WrongDate", chkWrongDate->isChecked() ? QStringLiteral("1") : QString());
        emit imageChanged(imageKey());
        emit nameChanged();
    });
}

// Keeps the format and the date added in step: a first format stamps today's date, the blank entry
// clears it. The signals wait until the step is complete, so listeners find both attributes
// written.
void ListingEditor::icbFormat_Click() {
    if (!takesEdits())
        return;
    Guarded(dialogs_, kModule, "icbFormat_Click", [&] {
        asOneStep(stepName("Format"), [&] {
            if (icbFormat->currentIndex() < 0) {
                // Going from -1 to the blank entry would send currentIndexChanged and run this
                // handler a second time inside itself; the blocker prevents that.
                const QSignalBlocker quiet(icbFormat);
                icbFormat->setCurrentIndex(0);
            }
            if (icbFormat->currentIndex() > 0) {
                // A date already there stays, so changing from one format to another does not make
                // the listing look newly added.
                if (lblDateAdded->text().isEmpty()) {
                    const QString today = clock_.today().toString(QStringLiteral("yyyy-MM-dd"));
                    lblDateAdded->setText(today);
                    setAttribute("DateAdded", today);
                    cmdClearDate->setEnabled(true);
                }
            } else {
                cmdClearDate_Click();
            }
            setAttribute("Format", icbFormat->currentData().toString());
        });
        emit edited();
        emit imageChanged(imageKey());
        emit formatChosen();
    });
}

// Serves the button and also icbFormat_Click(), where collecting_ is set and the cleared date
// joins the format's step instead of making its own.
void ListingEditor::cmdClearDate_Click() {
    if (!item_ || !isEnabled())
        return;
    lblDateAdded->setText(QString());
    const FieldChange change = FieldChange::attribute(item_, "DateAdded", QString());
    SetAttributeText(item_, "DateAdded", QString());
    record(change, false);
    cmdClearDate->setEnabled(false);
    emit edited();
}

// Built from the boxes, not the node, so it matches what is on screen.
QString ListingEditor::imageKey() const {
    return formats_->GetListingImageKey(icbFormat->currentData().toString(),
                                        chkWrongDate->isChecked());
}

// ---- The format and type boxes ----

void ListingEditor::clearFormats() {
    // Entry 0 must be the blank one, meaning no format: fill() selects index 0 for a listing
    // without a format, and icbFormat_Click() takes every index above 0 for a real one.
    icbFormat->clear();
    icbFormat->addItem(QIcon(), QString(), QString());
}

void ListingEditor::addFormat(const FormatEntry& format, const ImageList& images) {
    AddFormatBoxItem(icbFormat, format, images);
}

// Refilling the Type box is not the user choosing a type for the listing shown.
void ListingEditor::setTypes(const QStringList& typeNames) {
    const QSignalBlocker quiet(cboType);
    typeNames_->setStringList(typeNames);
}

void ListingEditor::addType(const QString& typeName) {
    const QSignalBlocker quiet(cboType);
    cboType->addItem(typeName);
}

// ---- Layout ----

void ListingEditor::measureTexts(MainLayoutInput& layout) const {
    layout.setListTop = PixelsToTwips(txtSetList->y());
    layout.setNotesLabelHeight = PixelsToTwips(lblSetNotes->height());
    layout.commentsLabelHeight = PixelsToTwips(lblComments->height());
}

void ListingEditor::placeTexts(const MainLayoutResult& out) {
    // The layout set by arrangeControls() places the boxes itself, and positions given by hand
    // would last only until it next ran.
    if (this->layout())
        return;
    const auto height = [](int twips) { return std::max(0, TwipsToPixels(twips)); };
    txtSetList->resize(txtSetList->width(), height(out.setListHeight));
    lblSetNotes->move(lblSetNotes->x(), TwipsToPixels(out.setNotesLabelTop));
    txtSetNotes->setGeometry(TwipsToPixels(out.setNotesLeft), TwipsToPixels(out.setNotesTop),
                             txtSetNotes->width(), height(out.setNotesHeight));
    lblComments->move(lblComments->x(), TwipsToPixels(out.commentsLabelTop));
    txtComment->setGeometry(TwipsToPixels(out.commentLeft), TwipsToPixels(out.commentTop),
                            txtComment->width(), height(out.commentHeight));
}

// ---- Commands ----

bool ListingEditor::wrongDate() const {
    return chkWrongDate->isChecked();
}

// click() takes the same road as the user's own click: toggled is sent, and chkWrongDate_Click()
// writes, records and signals the change. Setting the state with signals blocked would leave the
// node as it was.
void ListingEditor::clearWrongDate() {
    if (chkWrongDate->isChecked())
        chkWrongDate->click();
}

int ListingEditor::formatIndex() const {
    return icbFormat->currentIndex();
}

int ListingEditor::formatCount() const {
    return icbFormat->count();
}

// A change of index reaches icbFormat_Click() just as a choice in the box does, so the format, the
// date and the undo step follow. Giving the index already current does nothing.
void ListingEditor::chooseFormat(int index) {
    icbFormat->setCurrentIndex(index);
}

void ListingEditor::focusType() {
    if (cboType->isVisible())
        cboType->setFocus();
}

// ---- Showing and filling ----

QList<QWidget*> ListingEditor::controls() const {
    // setControlsShown() works from this list, so a new control must be added here too, or it
    // stays visible when no listing is shown.
    return {lblType,      cboType,      lblYear,      cboYear,      lblMonth,         cboMonth,
            lblDay,       cboDay,       lblVenue,     txtVenue,     lblShow,          txtShow,
            lblLength,    txtLength,    lblSource,    txtSource,    lblGrade,         txtGrade,
            chkWrongDate, lblFormat,    icbFormat,    lblSeeder,    txtSeeder,        lblStoredIn,
            txtStoredIn,  lblDateLabel, lblDateAdded, cmdClearDate, lblSetList,       txtSetList,
            lblSetNotes,  txtSetNotes,  lblComments,  txtComment,   lblVerifiedLabel, lblVerified};
}

// Each control is shown or hidden once: a box shown and hidden again moves every control
// below it twice, and the panel is laid out and drawn again in full.
void ListingEditor::setControlsShown(bool shown, bool withShow) {
    // The enabled state is more than looks: takesEdits() and cmdClearDate_Click() test it to
    // refuse changes while the panel is empty.
    setEnabled(shown);
    if (!shown)  // names no listing while it shows none
        setTitle(kFrameCaption);
    for (QWidget* control : controls())
        control->setVisible(shown && (withShow || (control != lblShow && control != txtShow)));
}

void ListingEditor::showNothing() {
    setControlsShown(false);
}

// Goes further than showNothing(), which keeps the nodes: here they are let go as well, so nothing
// can be written until another listing is shown.
void ListingEditor::clearListing() {
    setControlsShown(false);
    item_ = setList_ = notes_ = comment_ = {};
}

// Lets go of the three text elements alone. Their boxes stop writing, while the attribute boxes
// still work on item_.
void ListingEditor::releaseTexts() {
    setList_ = notes_ = comment_ = {};
}

// fill() throws for an empty node or a format the box does not know, and item_ is already set by
// then; the caller has to catch that and decide what to show.
void ListingEditor::showListing(pugi::xml_node item) {
    item_ = item;
    fill();
}

void ListingEditor::fill() {
    const FillingMark filling(filling_);
    // Emptied at the start because the fill can throw before it reaches the new elements. The text
    // boxes must not be left writing into those of the listing shown before.
    setList_ = notes_ = comment_ = {};
    if (!item_) {
        setControlsShown(true);
        throw StandardError(ErrorNumber::ObjectRequired);
    }
    // A listing without a type becomes a concert in the node itself, not just on screen. This is
    // written directly, so no history step comes of it.
    if (!item_.attribute("Type"))
        SetAttributeText(item_, "Type", QStringLiteral("Concert"));

    const QString type = AttributeText(item_, "Type");
    // A concert has a show; an album, bootleg, outtakes or video a title in place of a venue.
    setControlsShown(true, IsConcertType(type));
    cboType->setCurrentIndex(cboType->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    lblVenue->setText(HasTitle(type) ? QStringLiteral("T&itle") : QStringLiteral("Ven&ue"));

    const QString format = AttributeText(item_, "Format");
    int formatItem = 0;
    if (!format.isEmpty()) {
        // A wrong-dated listing's format may never have been met by the tree: meet it now.
        formats_->GetListingImageKey(format, false);
        formatItem = icbFormat->findData(format);
        // Thrown before the remaining boxes are touched, so they still hold the texts of the
        // listing shown earlier.
        if (formatItem < 0)
            throw StandardError(ErrorNumber::ElementNotFound);
    }
    // This sends currentIndexChanged like a user's choice. Without filling_, icbFormat_Click()
    // would stamp today's date on an undated listing merely for being looked at.
    icbFormat->setCurrentIndex(formatItem);

    setTitle(kFrameCaption + QStringLiteral(" for ID ") + AttributeText(item_, "ID"));

    // The boxes show the plain number, so a month stored as "08" reads 8 and matches a list entry
    // without the zero. The attribute keeps its own spelling until the user changes the box.
    auto number = [this](const char* attribute) {
        return QString::number(LeadingNumber(AttributeText(item_, attribute)));
    };
    SetComboText(cboYear, number("Year"));
    SetComboText(cboMonth, number("Month"));
    SetComboText(cboDay, number("Day"));

    const std::initializer_list<std::pair<QLineEdit*, const char*>> boxes{
        {txtVenue, "Venue"}, {txtShow, "Show"},     {txtLength, "Length"},  {txtSource, "Source"},
        {txtGrade, "Grade"}, {txtSeeder, "Seeder"}, {txtStoredIn, "Stored"}};
    for (const auto& [box, attribute] : boxes)
        SetBoxText(box, AttributeText(item_, attribute));

    chkWrongDate->setChecked(IsWrongDateText(AttributeText(item_, "WrongDate")));

    lblDateAdded->setText(DateAddedText(AttributeText(item_, "DateAdded")));
    cmdClearDate->setEnabled(!lblDateAdded->text().isEmpty());
    lblVerified->setText(AttributeText(item_, "Verified"));

    // A missing element is added empty, so that writesText() has something to write into. As with
    // the type above, this makes no history step.
    auto child = [this](const char* name) {
        pugi::xml_node element = item_.child(name);
        return element ? element : item_.append_child(name);
    };
    setList_ = child("SetList");
    notes_ = child("Notes");
    comment_ = child("Comment");
    // The way back from what writesText() does: the escapes are undone first, which brings out the
    // CR LF pairs, and these then become LF for the box. The set list alone also passes through
    // ParseSetList(); the result is shown, and the element keeps its text until the user edits the
    // box.
    SetBoxText(txtSetList, ToBoxLines(ParseSetList(UnescapeText(ElementText(setList_)))));
    SetBoxText(txtSetNotes, ToBoxLines(UnescapeText(ElementText(notes_))));
    SetBoxText(txtComment, ToBoxLines(UnescapeText(ElementText(comment_))));
}
