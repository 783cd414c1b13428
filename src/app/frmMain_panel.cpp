/*
 * Builds the panel that shows one catalog listing, fills it from the listing's XML element and
 * writes the user's changes back to that element as they are made. BuildPanel has to run before
 * ConnectPanel, which hooks signals to the widgets it created. Choosing a tree node leads to
 * trv_NodeClick and, for a listing, to FillPanel, which sets CurrentItem and the three text
 * elements that the handlers write to. PanelFilling is raised during a fill, so the signals it
 * causes are not taken for edits.
 */
#include "app/frmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include "tree/CatalogTree.h"

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "session/CatalogSession.h"
#include "support/Clock.h"
#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"
#include "support/modComboTypeAhead.h"
#include "support/modGlobal.h"
#include "support/modGlobalUi.h"

namespace {
const char* const kModule = "frm";
// Thrown by FillPanel when a listing's format has no entry in icbFormat.
constexpr int kElementNotFound = 35601;
// The frame's designed width, 6255 twips.
constexpr int kPanelWidth = 417;
// FillPanel puts the listing's ID after this text, as in "Recording Information for ID 12".
const QString kFrameCaption = QStringLiteral("Recording Information");

// Returns the widget it was given, so that creating, naming and assigning fit in one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The panel's own key and focus handling, kept apart from the window's event filter.
class PanelEvents : public QObject {
  public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    // A handler that returns true stops the event before the watched widget sees it; false lets it
    // through.
    PanelEvents(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return handler_(watched, event); }

  private:
    Handler handler_;
};

// The catalog keeps line breaks as CR LF (that is what its escapes stand for); the text
// boxes work with LF.
QString ToBoxLines(const QString& text) {
    // Works on a copy, because QString::replace changes the string it is called on.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Goes through LF first so that a CR LF already in the text is not given a second CR: "a", CR LF,
// "b" becomes "a", LF, "b" and then "a", CR LF, "b" again.
QString FromBoxLines(const QString& text) {
    return ToBoxLines(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The Length box takes digits and a single full stop; editing keys pass.
bool LengthKeyPasses(const QLineEdit* box, const QKeyEvent* key) {
    const QString typed = key->text();
    // Keys that produce no text, such as the arrows, have nothing to check. Select All is tested
    // by itself because Ctrl+A can carry a control character as its text, which the tests below
    // would refuse.
    if (typed.isEmpty() || key->matches(QKeySequence::SelectAll))
        return true;
    const QChar c = typed.at(0);
    // Backspace, Tab, Enter and Escape arrive as these control characters.
    if (c.unicode() == 8 || c.unicode() == 9 || c.unicode() == 13 || c.unicode() == 27)
        return true;
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    // With "12.5" in the box another full stop is refused, wherever the cursor stands.
    return c == QLatin1Char('.') && !box->text().contains(QLatin1Char('.'));
}

// Sets while alive: a fill is under way whatever way it ends.
struct FillingMark {
    // The destructor sets the flag to false, not to its earlier value, so two marks on one flag
    // must not be nested: the inner one would end the fill too early. The flag has to outlive the
    // mark.
    explicit FillingMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~FillingMark() { flag_ = false; }
    bool& flag_;
};

// The index goes first because setCurrentIndex replaces the edit text. A value that is not in the
// list gives index -1, which empties the box, and setEditText then shows the value all the same.
void SetComboText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    box->setEditText(text);
}

}  // namespace

// ---- Building ----

void frmMain::BuildPanel() {
    // Qt's default tab order follows the order in which the widgets are created, so moving a line
    // below also moves that box in the keyboard path.
    fra = Named(new QGroupBox(kFrameCaption, this), "fra");
    // In tab order.
    lblType = Named(new QLabel(QStringLiteral("&Type:"), fra), "lblType");
    cboType = Named(new QComboBox(fra), "cboType");
    lblYear = Named(new QLabel(QStringLiteral("&Year:"), fra), "lblYear");
    cboYear = Named(new QComboBox(fra), "cboYear");
    lblMonth = Named(new QLabel(QStringLiteral("Month:"), fra), "lblMonth");
    cboMonth = Named(new QComboBox(fra), "cboMonth");
    lblDay = Named(new QLabel(QStringLiteral("Day:"), fra), "lblDay");
    cboDay = Named(new QComboBox(fra), "cboDay");
    for (QComboBox* date : {cboYear, cboMonth, cboDay}) {
        date->setEditable(true);
        // Typed dates stay out of the list, and Qt's own completer is removed because
        // InstallComboTypeAhead does the completing in ConnectPanel.
        date->setInsertPolicy(QComboBox::NoInsert);
        date->setCompleter(nullptr);
    }
    lblVenue = Named(new QLabel(QStringLiteral("Ven&ue"), fra), "lblVenue");
    txtVenue = Named(new QLineEdit(fra), "txtVenue");
    lblShow = Named(new QLabel(QStringLiteral("&Concert:"), fra), "lblShow");
    txtShow = Named(new QLineEdit(fra), "txtShow");
    lblLength = Named(new QLabel(QStringLiteral("&Length:"), fra), "lblLength");
    txtLength = Named(new QLineEdit(fra), "txtLength");
    // Six characters hold a length such as "123.45"; which characters may be typed is decided by
    // LengthKeyPasses.
    txtLength->setMaxLength(6);
    txtLength->setFixedWidth(txtLength->fontMetrics().horizontalAdvance(QStringLiteral("8888.88")) +
                             12);
    lblSource = Named(new QLabel(QStringLiteral("Sou&rce:"), fra), "lblSource");
    txtSource = Named(new QLineEdit(fra), "txtSource");
    lblGrade = Named(new QLabel(QStringLiteral("&Grade:"), fra), "lblGrade");
    txtGrade = Named(new QLineEdit(fra), "txtGrade");
    chkWrongDate = Named(new QCheckBox(QStringLiteral("Wrong Date"), fra), "chkWrongDate");
    lblFormat = Named(new QLabel(QStringLiteral("For&mat:"), fra), "lblFormat");
    icbFormat = Named(new QComboBox(fra), "icbFormat");
    lblSeeder = Named(new QLabel(QStringLiteral("&Seeder:"), fra), "lblSeeder");
    txtSeeder = Named(new QLineEdit(fra), "txtSeeder");
    lblStoredIn = Named(new QLabel(QStringLiteral("Stored &in:"), fra), "lblStoredIn");
    txtStoredIn = Named(new QLineEdit(fra), "txtStoredIn");
    lblDateLabel = Named(new QLabel(QStringLiteral("Date Added:"), fra), "lblDateLabel");
    lblDateAdded = Named(new QLabel(fra), "lblDateAdded");
    // Keeps room for a full date while the label is empty, so that the row does not shift when a
    // date appears.
    lblDateAdded->setMinimumWidth(
        lblDateAdded->fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88")) + 4);
    cmdClearDate = Named(new QToolButton(fra), "cmdClearDate");
    cmdClearDate->setToolTip(QStringLiteral("Clear date added."));
    cmdClearDate->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    cmdClearDate->setAutoRaise(true);
    lblSetList = Named(new QLabel(QStringLiteral("&Track list"), fra), "lblSetList");
    txtSetList = Named(new QPlainTextEdit(fra), "txtSetList");
    lblSetNotes = Named(new QLabel(QStringLiteral("Set/Show &Notes"), fra), "lblSetNotes");
    txtSetNotes = Named(new QPlainTextEdit(fra), "txtSetNotes");
    lblComments = Named(new QLabel(QStringLiteral("Recording &Comments:"), fra), "lblComments");
    txtComment = Named(new QPlainTextEdit(fra), "txtComment");
    for (QPlainTextEdit* box : {txtSetList, txtSetNotes, txtComment}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of putting a tab character into the text.
        box->setTabChangesFocus(true);
    }

    // The letter after an ampersand in a label works only through its buddy: Alt+Y goes to cboYear
    // because lblYear points to it. The link stays when FillPanel changes the text of lblVenue.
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
    auto* rows = new QVBoxLayout(fra);
    // The number beside each widget is its stretch: 0 takes no share of the spare width, and the
    // others divide it in proportion. In the row with the length, txtSource gets two parts and
    // txtGrade one.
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
    row({{lblFormat, 0}, {icbFormat, 1}, {lblSeeder, 0}, {txtSeeder, 1}});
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
        // The width hint then comes from the character count set below and not from the longest
        // entry, so a long entry cannot push the row wider.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(characters);
    }
    // The date boxes hold four and two digits and leave the rest of the row to the type.
    cboYear->setFixedWidth(cboYear->fontMetrics().horizontalAdvance(QStringLiteral("8888")) + 26);
    for (QComboBox* box : {cboMonth, cboDay})
        box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("88")) + 26);
    // At 15 twips to the pixel, 6255 twips come to 417 pixels.
    fra->setFixedWidth(kPanelWidth);

    BuildMainLayout();
}

// The leading colons pick the free function; without them the name would be looked up as this
// method, which takes no arguments.
void frmMain::FillDateBoxes() {
    ::FillDateBoxes(cboYear, cboMonth, cboDay, services_.clock.today());
}

void frmMain::MakeGradeUpperCase() {
    MakeUpperCase(txtGrade);
}

// ---- Write-backs ----
// A fill sets the boxes with PanelFilling raised; the handlers below write only what the
// user changed, and only while a listing is shown.

bool frmMain::PanelTakesEdits() const {
    // All three tests are needed. The frame's state matters because trv_NodeClick leaves
    // CurrentItem set when a group node is chosen and only disables the frame; without that test a
    // change could still reach the listing shown before.
    return !PanelFilling && CurrentItem && fra->isEnabled();
}

void frmMain::ConnectPanel() {
    auto writesAttribute = [this](QLineEdit* box, const char* attribute) {
        // textEdited is sent for the user's editing but not for setText, so filling these boxes
        // does not come through here.
        connect(box, &QLineEdit::textEdited, this, [this, attribute](const QString& text) {
            if (!PanelTakesEdits())
                return;
            SetItemAttribute(attribute, text);
            UpdateListName();
        });
    };
    writesAttribute(txtVenue, "Venue");
    writesAttribute(txtShow, "Show");
    writesAttribute(txtLength, "Length");
    writesAttribute(txtSource, "Source");
    writesAttribute(txtGrade, "Grade");
    writesAttribute(txtSeeder, "Seeder");
    connect(txtStoredIn, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!PanelTakesEdits())
            return;
        // Unlike the boxes above, this one does not call UpdateListName and marks the session as
        // modified itself.
        SetItemAttribute("Stored", text);
        session_->setModified(true);
    });

    // The date boxes change by typing, by the list and by the type-ahead, which sets the
    // text itself: every change outside a fill is the user's.
    auto writesDate = [this](QComboBox* box, const char* attribute) {
        connect(box, &QComboBox::editTextChanged, this, [this, attribute](const QString& text) {
            if (!PanelTakesEdits())
                return;
            SetItemAttribute(attribute, text);
            UpdateListName();
        });
    };
    writesDate(cboYear, "Year");
    writesDate(cboMonth, "Month");
    writesDate(cboDay, "Day");

    // activated is sent when the user picks an entry, not when FillPanel sets the index.
    connect(cboType, &QComboBox::activated, this, [this](int) {
        if (!PanelTakesEdits())
            return;
        // The type has to be written before trv_NodeClick runs below, since that fills the whole
        // panel from the listing again and would otherwise bring back the old type.
        SetItemAttribute("Type", cboType->currentText());
        UpdateListName();
        trv_NodeClick(trv->currentNode());  // the labels follow the new type
    });

    // Takes a pointer to the member and not the element itself, so that each edit goes to the
    // element that is current at that moment. A node copied here would stay the one held when the
    // signals were connected.
    auto writesText = [this](QPlainTextEdit* box, pugi::xml_node frmMain::*element) {
        connect(box, &QPlainTextEdit::textChanged, this, [this, box, element] {
            // textChanged is also sent for setPlainText, so this test is what keeps a fill from
            // writing its own text back.
            if (!PanelTakesEdits() || !(this->*element))
                return;
            // The steps of FillPanel in reverse: line breaks become CR LF before EscapeText runs,
            // because its escapes stand for that pair.
            SetElementText(this->*element, EscapeText(FromBoxLines(box->toPlainText())));
            session_->setModified(true);
        });
    };
    writesText(txtSetList, &frmMain::CurrentSetList);
    writesText(txtSetNotes, &frmMain::CurrentNotes);
    writesText(txtComment, &frmMain::CurrentComment);

    // The icon click and the popup of the tree change these two by code: they write too.
    connect(chkWrongDate, &QCheckBox::toggled, this, [this] { chkWrongDate_Click(); });
    connect(icbFormat, &QComboBox::currentIndexChanged, this, [this] { icbFormat_Click(); });
    connect(cmdClearDate, &QToolButton::clicked, this, [this] { cmdClearDate_Click(); });

    connect(trv, &CatalogTree::currentNodeChanged, this,
            [this](TreeNode* current) { trv_NodeClick(current); });
    connect(trv, &CatalogTree::nodeExpanded, this, [this](TreeNode* node) { trv_Expand(node); });
    connect(trv, &CatalogTree::nodeCollapsed, this, [this](TreeNode* node) { trv_Collapse(node); });

    // Arriving in a one-line box selects its whole text; after a mouse click too, so the
    // selection is made once the click has placed the cursor.
    const QList<QWidget*> selectsAll{cboYear,   cboMonth,  cboDay,   txtVenue,  txtShow,
                                     txtLength, txtSource, txtGrade, txtSeeder, txtStoredIn};
    // One filter object serves all the boxes, and the window owns it as its parent.
    auto* events = new PanelEvents(this, [this](QObject* watched, QEvent* event) {
        if (event->type() == QEvent::FocusIn) {
            // An editable combo takes the focus itself and hands it on to its text.
            auto* combo = qobject_cast<QComboBox*>(watched);
            // The cast holds because selectsAll contains only combos and line edits; a widget of
            // another kind must not be added to that list without changing this.
            QLineEdit* box = combo ? combo->lineEdit() : static_cast<QLineEdit*>(watched);
            // Passing the box as context drops the call if the box is destroyed before the timer
            // fires.
            QTimer::singleShot(0, box, [box] { box->setSelection(0, box->text().size()); });
        } else if (event->type() == QEvent::KeyPress && watched == txtLength) {
            // The result is turned round because a filter returns true to swallow a key, while
            // LengthKeyPasses returns true to let it in.
            return !LengthKeyPasses(txtLength, static_cast<QKeyEvent*>(event));
        }
        return false;
    });
    for (QWidget* box : selectsAll)
        box->installEventFilter(events);

    // Typing completes a date from the list; first letters pick a format.
    for (QComboBox* date : {cboYear, cboMonth, cboDay})
        InstallComboTypeAhead(date);
    InstallImageComboKeyDown(icbFormat);
}

// Does nothing during a fill or without a listing. FillPanel must therefore use SetAttributeText
// when it has something to store itself.
void frmMain::SetItemAttribute(const char* name, const QString& value) {
    if (PanelFilling || !CurrentItem)
        return;
    SetAttributeText(CurrentItem, name, value);
}

void frmMain::chkWrongDate_Click() {
    if (!PanelTakesEdits())
        return;
    Guarded(services_.dialogs, kModule, "chkWrongDate_Click", [&] {
        // A ticked box is stored as "1" and an unticked one as empty text.
        SetItemAttribute("WrongDate", chkWrongDate->isChecked() ? QStringLiteral("1") : QString());
        RefreshListingImage();
        UpdateListName();
    });
}

void frmMain::icbFormat_Click() {
    if (!PanelTakesEdits())
        return;
    Guarded(services_.dialogs, kModule, "icbFormat_Click", [&] {
        // With no entry selected the combo falls back to entry 0, the one FillPanel uses for a
        // listing without a format. The blocker keeps that change from calling this handler again
        // through currentIndexChanged.
        if (icbFormat->currentIndex() < 0) {
            const QSignalBlocker quiet(icbFormat);
            icbFormat->setCurrentIndex(0);
        }
        // Choosing a format stamps today's date only if there is none yet. Going from entry 0 to 3
        // sets the date, going from 3 to 5 keeps it, and going back to 0 clears it.
        if (icbFormat->currentIndex() > 0) {
            if (lblDateAdded->text().isEmpty()) {
                const QString today =
                    services_.clock.today().toString(QStringLiteral("yyyy-MM-dd"));
                lblDateAdded->setText(today);
                SetItemAttribute("DateAdded", today);
                cmdClearDate->setEnabled(true);
            }
        } else {
            cmdClearDate_Click();
        }
        // What is stored is the entry's data, not its visible text, because FillPanel finds the
        // entry again with findData.
        SetItemAttribute("Format", icbFormat->currentData().toString());
        session_->setModified(true);
        RefreshListingImage();
        if (TreeNode* node = trv->currentNode(); node && node->parent())
            AddYearCount(node->parent());
    });
}

// Runs for the button and also from icbFormat_Click when entry 0 is chosen. The label has to be
// emptied along with the attribute, since icbFormat_Click looks at the label to decide whether a
// date is still to be set.
void frmMain::cmdClearDate_Click() {
    if (!CurrentItem || !fra->isEnabled())
        return;
    lblDateAdded->setText(QString());
    SetAttributeText(CurrentItem, "DateAdded", QString());
    cmdClearDate->setEnabled(false);
    session_->setModified(true);
}

// The picture is worked out from the format and wrong-date boxes, not from the XML, so the panel
// must be showing the listing of the current node when this is called.
void frmMain::RefreshListingImage() {
    TreeNode* node = trv->currentNode();
    if (!node)
        return;
    SetNodeImage(node, Formats().GetListingImageKey(icbFormat->currentData().toString(),
                                                    chkWrongDate->isChecked()));
}

// ---- Showing and filling ----

QList<QWidget*> frmMain::PanelControls() const {
    // A new control has to be added here as well, or it stays visible when ShowHideInfoFrame hides
    // the others.
    return {lblType,      cboType,      lblYear,      cboYear,      lblMonth,   cboMonth,
            lblDay,       cboDay,       lblVenue,     txtVenue,     lblShow,    txtShow,
            lblLength,    txtLength,    lblSource,    txtSource,    lblGrade,   txtGrade,
            chkWrongDate, lblFormat,    icbFormat,    lblSeeder,    txtSeeder,  lblStoredIn,
            txtStoredIn,  lblDateLabel, lblDateAdded, cmdClearDate, lblSetList, txtSetList,
            lblSetNotes,  txtSetNotes,  lblComments,  txtComment};
}

void frmMain::ShowHideInfoFrame(bool show) {
    Guarded(services_.dialogs, kModule, "ShowHideInfoFrame", [&] {
        // Disabling the frame also makes PanelTakesEdits false, so hiding the controls stops the
        // write-backs too. The frame itself stays in view.
        fra->setEnabled(show);
        for (QWidget* control : PanelControls())
            control->setVisible(show);
    });
}

void frmMain::trv_NodeClick(TreeNode* node) {
    // A listing's node key is "s" followed by its ID, so "s12" stands for listing 12. A null node
    // or another kind of key hides the controls.
    if (!node || !NodeKey(node).startsWith(QLatin1Char('s'))) {
        ShowHideInfoFrame(false);
        for (QAction* entry : {mnuEditSelectAll, mnuEditCopyListing, mnuEditDeleteListing})
            entry->setEnabled(false);
        return;
    }
    // The result stays false when FillPanel throws, which leads to the clean-up below.
    const bool filled = Guarded(services_.dialogs, kModule, "trv_NodeClick", false, [&] {
        FillPanel(NodeKey(node).mid(1));
        return true;
    });
    if (!filled) {
        // Nothing may be written to a listing the panel does not fully show.
        ShowHideInfoFrame(false);
        CurrentItem = {};
        CurrentSetList = CurrentNotes = CurrentComment = {};
        mnuEditCopyListing->setEnabled(false);
        mnuEditDeleteListing->setEnabled(false);
    }
}

void frmMain::FillPanel(const QString& id) {
    // Raised before the first box is touched and lowered on return as well as on an exception, so
    // a failed fill cannot leave the panel deaf to edits.
    const FillingMark filling(PanelFilling);
    // Cleared before the lookup, so that if it fails no text element of the previous listing is
    // left for an edit to reach.
    CurrentSetList = CurrentNotes = CurrentComment = {};
    ShowHideInfoFrame(true);
    mnuEditSelectAll->setEnabled(true);
    // Copying and deleting a listing are offered only while the first view filter is checked.
    const bool showingAll = mnuViewFilter[0]->isChecked();
    mnuEditCopyListing->setEnabled(showingAll);
    mnuEditDeleteListing->setEnabled(showingAll);

    // The same listing "/Catalog/Item[@ID = id]" selects, found without building the query's
    // set of every listing.
    CurrentItem = Document().findItem(id);
    if (!CurrentItem)
        throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
    // Showing a listing without a type stores "Concert" in its element. SetItemAttribute would do
    // nothing here because PanelFilling is raised.
    if (!CurrentItem.attribute("Type"))
        SetAttributeText(CurrentItem, "Type", QStringLiteral("Concert"));

    const QString type = GetAttributeText(QStringLiteral("Type"), CurrentItem);
    // A type that is not in the list gives index -1 and leaves the box without a selection; the
    // attribute keeps its value.
    cboType->setCurrentIndex(cboType->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // "Album" gets the Title label and no concert box, "Interview" keeps Venue but has no concert
    // box, and "Concert" shows both Venue and the concert box.
    const bool titled = type == QLatin1String("Album") || type == QLatin1String("Bootleg") ||
                        type == QLatin1String("Video") || type == QLatin1String("Outtakes");
    const bool withShow = !titled && type != QLatin1String("Interview");
    lblVenue->setText(titled ? QStringLiteral("T&itle") : QStringLiteral("Ven&ue"));
    // Has to come after ShowHideInfoFrame(true), which makes every control visible, these two
    // included.
    lblShow->setVisible(withShow);
    txtShow->setVisible(withShow);

    const QString format = GetAttributeText(QStringLiteral("Format"), CurrentItem);
    int formatItem = 0;
    if (!format.isEmpty()) {
        // A wrong-dated listing's format may never have been met by the tree: meet it now.
        Formats().GetListingImageKey(format, false);
        // A format without an entry ends the fill. Showing entry 0 in its place would present the
        // listing as having no format.
        formatItem = icbFormat->findData(format);
        if (formatItem < 0)
            throw AppError(kElementNotFound, QStringLiteral("Element not found"));
    }
    // This can send currentIndexChanged; without the raised PanelFilling, icbFormat_Click would
    // take it for a choice and could set or clear the date added.
    icbFormat->setCurrentIndex(formatItem);

    fra->setTitle(kFrameCaption + QStringLiteral(" for ID ") + id);

    // The date boxes show the number LeadingNumber reads from the attribute. The attribute keeps
    // its own text until the user changes the box.
    auto number = [this](const char* attribute) {
        return QString::number(
            LeadingNumber(GetAttributeText(QString::fromLatin1(attribute), CurrentItem)));
    };
    SetComboText(cboYear, number("Year"));
    SetComboText(cboMonth, number("Month"));
    SetComboText(cboDay, number("Day"));

    const std::initializer_list<std::pair<QLineEdit*, const char*>> boxes{
        {txtVenue, "Venue"}, {txtShow, "Show"},     {txtLength, "Length"},  {txtSource, "Source"},
        {txtGrade, "Grade"}, {txtSeeder, "Seeder"}, {txtStoredIn, "Stored"}};
    for (const auto& [box, attribute] : boxes)
        box->setText(GetAttributeText(QString::fromLatin1(attribute), CurrentItem));

    chkWrongDate->setChecked(
        IsWrongDateText(GetAttributeText(QStringLiteral("WrongDate"), CurrentItem)));

    lblDateAdded->setText(
        DateAddedText(GetAttributeText(QStringLiteral("DateAdded"), CurrentItem)));
    cmdClearDate->setEnabled(!lblDateAdded->text().isEmpty());

    // Creates a missing element so that writesText has somewhere to put the user's text. Showing a
    // listing can therefore add empty elements to it.
    auto child = [this](const char* name) {
        pugi::xml_node element = CurrentItem.child(name);
        return element ? element : CurrentItem.append_child(name);
    };
    CurrentSetList = child("SetList");
    CurrentNotes = child("Notes");
    CurrentComment = child("Comment");
    // UnescapeText has to come before the change to LF, since it is what brings back the CR LF
    // pairs. What ParseSetList returns is only displayed; it reaches the element when the user
    // edits the box.
    txtSetList->setPlainText(ToBoxLines(ParseSetList(UnescapeText(ElementText(CurrentSetList)))));
    txtSetNotes->setPlainText(ToBoxLines(UnescapeText(ElementText(CurrentNotes))));
    txtComment->setPlainText(ToBoxLines(UnescapeText(ElementText(CurrentComment))));
}

// ---- Group pictures ----

void frmMain::trv_Expand(TreeNode* node) {
    Guarded(services_.dialogs, kModule, "trv_Expand", [&] {
        // Only a node with the "Closed" picture is switched; one with another picture keeps it.
        if (NodeImage(node) == QLatin1String("Closed"))
            SetNodeImage(node, QStringLiteral("Open"));
    });
}

// Reverses trv_Expand, under the same condition.
void frmMain::trv_Collapse(TreeNode* node) {
    Guarded(services_.dialogs, kModule, "trv_Collapse", [&] {
        if (NodeImage(node) == QLatin1String("Open"))
            SetNodeImage(node, QStringLiteral("Closed"));
    });
}
