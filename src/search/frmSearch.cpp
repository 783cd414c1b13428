/*
 * Lets the user enter the criteria of a search and keeps them in the process-wide record behind
 * LastSearchCriteria(). The constructor builds, arranges and connects the controls, then fills the
 * pickers from the owner's boxes and puts the stored criteria back. Changes in the boxes run
 * UpdateOKButton, which decides whether OK can be pressed, while key and focus events of the
 * watched boxes pass through eventFilter first. OK and Reset both write the record through
 * SaveCriteria; Cancel does not, so a Reset is not undone by a later Cancel.
 */
#include "search/frmSearch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "search/SearchCriteria.h"
#include "support/DialogSize.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/modComboTypeAhead.h"
#include "support/modGlobalUi.h"

namespace {

// Hands back the pointer with its own type, so that a control can be created, named and assigned
// to its member in one expression.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The key of a picker item: its data when it has one, else its text.
QString ItemKey(const QComboBox& box, int index) {
    const QVariant key = box.itemData(index);
    return key.isValid() ? key.toString() : box.itemText(index);
}

// The comparison is exact, including letter case. The first of several items with the same key
// wins, and -1 means that none has it.
int FindItemByKey(const QComboBox& box, const QString& key) {
    for (int i = 0; i < box.count(); ++i) {
        if (ItemKey(box, i) == key)
            return i;
    }
    return -1;
}

}  // namespace

frmSearch::frmSearch(QWidget* owner, const QComboBox& ownerType, const QComboBox& ownerFormat,
                     const QDate& today, Dialogs& dialogs)
    : QDialog(owner), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The order matters: the controls must exist before they are placed, and the signals must be
    // connected before Form_Load, because the criteria it puts back enable OK only through
    // UpdateOKButton.
    BuildControls();
    ArrangeControls();
    SetTabOrder();
    ConnectControls();
    Form_Load(owner, ownerType, ownerFormat, today);
}

// Closing a dialog that is still shown moves the focus out of its boxes, and a date box then
// picks its matching entry; by then the handlers of this window must be gone.
frmSearch::~frmSearch() {
    // The search for children is recursive, so it also reaches the controls inside the frame. The
    // null signal and slot match every connection from a child to this window; connections among
    // the children themselves stay.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

// Scales a designed width to the font in use. It multiplies before dividing to lose less in the
// integer division: 1335 at an average of 8 pixels gives 10680 / 90 = 118, while dividing first
// would give 14 * 8 = 112.
int frmSearch::Twips(int twips) const {
    // The design's font averages about 90 twips (6 pixels) a character.
    return twips * fontMetrics().averageCharWidth() / 90;
}

void frmSearch::BuildControls() {
    lblType = Named(new QLabel(QStringLiteral("&Type:"), this), "lblType");
    cboType = Named(new QComboBox(this), "cboType");
    lblYear = Named(new QLabel(QStringLiteral("&Year:"), this), "lblYear");
    cboYear = Named(new QComboBox(this), "cboYear");
    lblMonth = Named(new QLabel(QStringLiteral("Month:"), this), "lblMonth");
    cboMonth = Named(new QComboBox(this), "cboMonth");
    lblDay = Named(new QLabel(QStringLiteral("Day:"), this), "lblDay");
    cboDay = Named(new QComboBox(this), "cboDay");
    // DateBoxes() reads the members, so this loop must follow their creation. A box has to be
    // editable before its completer is removed, since the completer belongs to the line edit that
    // setEditable creates.
    for (QComboBox* box : DateBoxes()) {
        box->setEditable(true);
        box->setCompleter(nullptr);  // the type-ahead completes from the list
        InstallComboTypeAhead(box);
    }
    lblVenue = Named(new QLabel(QStringLiteral("Ven&ue:"), this), "lblVenue");
    txtVenue = Named(new QLineEdit(this), "txtVenue");
    lblShow = Named(new QLabel(QStringLiteral("&Concert:"), this), "lblShow");
    txtShow = Named(new QLineEdit(this), "txtShow");
    lblLength = Named(new QLabel(QStringLiteral("&Length:"), this), "lblLength");
    txtLength = Named(new QLineEdit(this), "txtLength");
    txtLength->setMaxLength(6);
    lblSource = Named(new QLabel(QStringLiteral("Sou&rce:"), this), "lblSource");
    txtSource = Named(new QLineEdit(this), "txtSource");
    lblGrade = Named(new QLabel(QStringLiteral("&Grade:"), this), "lblGrade");
    txtGrade = Named(new QLineEdit(this), "txtGrade");
    lblFormat = Named(new QLabel(QStringLiteral("For&mat:"), this), "lblFormat");
    icbFormat = Named(new QComboBox(this), "icbFormat");
    lblSeeder = Named(new QLabel(QStringLiteral("&Seeder:"), this), "lblSeeder");
    txtSeeder = Named(new QLineEdit(this), "txtSeeder");
    lblStoredIn = Named(new QLabel(QStringLiteral("Stored &in:"), this), "lblStoredIn");
    txtStoredIn = Named(new QLineEdit(this), "txtStoredIn");
    lblSetList = Named(new QLabel(QStringLiteral("&Track list"), this), "lblSetList");
    txtSetList = Named(new QLineEdit(this), "txtSetList");
    lblSetNotes = Named(new QLabel(QStringLiteral("&Notes:"), this), "lblSetNotes");
    txtSetNotes = Named(new QLineEdit(this), "txtSetNotes");
    lblComments = Named(new QLabel(QStringLiteral("&Comments:"), this), "lblComments");
    txtComment = Named(new QLineEdit(this), "txtComment");
    fra = Named(new QGroupBox(QStringLiteral("Search Type"), this), "fra");
    // The radio buttons are children of the frame and not of the dialog; buttons with the same
    // parent exclude each other, so checking one clears the other.
    optSearchType[0] = Named(new QRadioButton(QStringLiteral("AND"), fra), "optSearchType0");
    optSearchType[1] = Named(new QRadioButton(QStringLiteral("OR"), fra), "optSearchType1");
    optSearchType[0]->setChecked(true);
    cmdReset = Named(new QPushButton(QStringLiteral("Reset"), this), "cmdReset");
    cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK = Named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    // Enter presses OK (and nothing while OK is disabled); Escape presses Reset.
    cmdOK->setDefault(true);
    // Matches the empty boxes of a new dialog. UpdateOKButton runs only when a box changes, so
    // without stored criteria nothing else would disable the button.
    cmdOK->setEnabled(false);

    // Each access key selects the control that follows its label.
    const std::pair<QLabel*, QWidget*> buddies[] = {
        {lblType, cboType},       {lblYear, cboYear},         {lblMonth, cboMonth},
        {lblDay, cboDay},         {lblVenue, txtVenue},       {lblShow, txtShow},
        {lblLength, txtLength},   {lblSource, txtSource},     {lblGrade, txtGrade},
        {lblFormat, icbFormat},   {lblSeeder, txtSeeder},     {lblStoredIn, txtStoredIn},
        {lblSetList, txtSetList}, {lblSetNotes, txtSetNotes}, {lblComments, txtComment}};
    for (const auto& [label, control] : buddies)
        label->setBuddy(control);
}

// The designed rows and columns as a grid: labels in column 0; the Length, Format and
// Stored in row share their columns with Source, Seeder and Grade; the type and date boxes
// share the first row; the frame and the buttons the last two.
void frmSearch::ArrangeControls() {
    // The boxes of the designed width keep it (or what their content needs at the least);
    // the long boxes fill their row up to the common right edge.
    cboYear->setMinimumContentsLength(4);
    cboMonth->setMinimumContentsLength(2);
    cboDay->setMinimumContentsLength(2);
    const std::pair<QWidget*, int> fixedWidths[] = {
        {cboType, 1335},     {cboYear, 735},   {cboMonth, 615},   {cboDay, 615},
        {txtLength, 735},    {txtSource, 735}, {txtGrade, 735},   {icbFormat, 1815},
        {txtStoredIn, 2895}, {cmdReset, 1215}, {cmdCancel, 1215}, {cmdOK, 1215}};
    // The larger of the two widths wins, so a wide font or style does not cut off the content. The
    // pickers are still empty here, so their later items have no influence on the width.
    for (const auto& [widget, width] : fixedWidths)
        widget->setFixedWidth(std::max(Twips(width), widget->minimumSizeHint().width()));
    for (QLineEdit* box : {txtVenue, txtShow, txtSetList, txtSetNotes, txtComment})
        box->setMinimumWidth(Twips(5295));

    auto* grid = new QGridLayout(this);
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

    // A layout of its own keeps the first row's boxes side by side, independent of the grid's
    // columns, and the stretch at its end takes the spare width so that they stay at the left. The
    // grid becomes its owner in addLayout.
    auto* dates = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{cboType, lblYear, cboYear, lblMonth,
                                                           cboMonth, lblDay, cboDay})
        dates->addWidget(widget);
    dates->addStretch();
    grid->addWidget(lblType, 0, 0);
    grid->addLayout(dates, 0, 1, 1, 5);

    // The loop fills rows 1 and 2. The rows after it are written as fixed numbers, so another box
    // added here would land on the Length row unless those numbers move too.
    int row = 1;
    for (auto [label, box] :
         {std::pair<QLabel*, QLineEdit*>{lblVenue, txtVenue}, {lblShow, txtShow}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1, 1, 5);
    }
    grid->addWidget(lblLength, 3, 0);
    grid->addWidget(txtLength, 3, 1, left);
    grid->addWidget(lblSource, 3, 2);
    grid->addWidget(txtSource, 3, 3, left);
    grid->addWidget(lblGrade, 3, 4);
    grid->addWidget(txtGrade, 3, 5, Qt::AlignRight);
    grid->addWidget(lblFormat, 4, 0);
    grid->addWidget(icbFormat, 4, 1, left);
    grid->addWidget(lblSeeder, 4, 2);
    grid->addWidget(txtSeeder, 4, 3, 1, 3);
    grid->addWidget(lblStoredIn, 5, 0);
    grid->addWidget(txtStoredIn, 5, 1, 1, 3, left);
    // The three long boxes take rows 6 to 8, just above the fixed row 9 of the frame and the
    // buttons.
    row = 6;
    for (auto [label, box] : {std::pair<QLabel*, QLineEdit*>{lblSetList, txtSetList},
                              {lblSetNotes, txtSetNotes},
                              {lblComments, txtComment}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1, 1, 5);
    }

    auto* options = new QHBoxLayout(fra);
    options->addWidget(optSearchType[0]);
    options->addWidget(optSearchType[1]);
    fra->setFixedWidth(std::max(Twips(1695), fra->sizeHint().width()));
    // The frame and Reset span rows 9 and 10, so that Cancel and OK can stand one above the other
    // beside them.
    grid->addWidget(fra, 9, 0, 2, 2, left);
    grid->addWidget(cmdReset, 9, 2, 2, 2, left);
    grid->addWidget(cmdCancel, 9, 4, 1, 2, Qt::AlignRight);
    grid->addWidget(cmdOK, 10, 4, 1, 2, Qt::AlignRight);
    // The size hint is complete only now that every control is in the grid and the frame has its
    // width, so the dialog's size is fixed last.
    setFixedSize(sizeHint());
    FitToContentAndTitle(this);
}

// Links each control to the one before it, from front to back. setTabOrder puts its second widget
// right behind its first, so linking the pairs in another order could break links already made. A
// new control needs its place in this list.
void frmSearch::SetTabOrder() {
    const QList<QWidget*> order = {cboType,          cboYear,     cboMonth,   cboDay,
                                   txtVenue,         txtShow,     txtLength,  txtSource,
                                   txtGrade,         icbFormat,   txtSeeder,  txtStoredIn,
                                   txtSetList,       txtSetNotes, txtComment, optSearchType[0],
                                   optSearchType[1], cmdReset,    cmdCancel,  cmdOK};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The date boxes report both typed text and a changed selection, so one change may run
// UpdateOKButton twice, which is harmless because it starts afresh each time. The event filter is
// needed for the boxes that select their text on focus or check their keys.
void frmSearch::ConnectControls() {
    for (QLineEdit* box : TextBoxes()) {
        connect(box, &QLineEdit::textChanged, this, &frmSearch::UpdateOKButton);
        box->installEventFilter(this);
    }
    for (QComboBox* box : DateBoxes()) {
        connect(box, &QComboBox::editTextChanged, this, &frmSearch::UpdateOKButton);
        box->installEventFilter(this);
    }
    for (QComboBox* box : {cboType, cboYear, cboMonth, cboDay, icbFormat})
        connect(box, &QComboBox::currentIndexChanged, this, &frmSearch::UpdateOKButton);
    connect(icbFormat, &QComboBox::editTextChanged, this, &frmSearch::UpdateOKButton);
    icbFormat->installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, &frmSearch::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSearch::cmdCancel_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmSearch::cmdReset_Click);
}

void frmSearch::Form_Load(const QWidget* owner, const QComboBox& ownerType,
                          const QComboBox& ownerFormat, const QDate& today) {
    if (owner)
        setWindowIcon(owner->windowIcon());
    // Only cmdOK_Click clears this flag, so closing the window by its title bar counts as
    // cancelled, just as the Cancel button does.
    Cancelled_ = true;
    FillDateBoxes(cboYear, cboMonth, cboDay, today);
    // A date box counts by its text, so it must start with neither a selected entry nor any text,
    // whatever the filling left there. A stored date is put in later by RestoreCriteria.
    for (QComboBox* box : DateBoxes()) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
    MakeUpperCase(txtGrade);
    // The blank first item stands for no type. The box cannot be typed into, so without this item
    // it would have no way to show that any type will do.
    cboType->addItem(QString());
    for (int i = 0; i < ownerType.count(); ++i)
        cboType->addItem(ownerType.itemText(i));
    // Each copied item carries its key as data, even where the owner's item had none and the key
    // is just its text.
    for (int i = 0; i < ownerFormat.count(); ++i)
        icbFormat->addItem(ownerFormat.itemText(i), ItemKey(ownerFormat, i));
    cboType->setCurrentIndex(0);
    icbFormat->setCurrentIndex(icbFormat->count() > 0 ? 0 : -1);
    // Comes last, because it looks the stored values up in the filled pickers, and the default
    // selections above would overwrite what it selects.
    RestoreCriteria();
}

void frmSearch::RestoreCriteria() {
    const SearchCriteria& c = LastSearchCriteria();
    if (!c.Type.isEmpty()) {
        const int index = cboType->findText(c.Type, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A stored type that the owner's list no longer has leaves the blank first item selected.
        if (index >= 0)
            cboType->setCurrentIndex(index);
    }
    const std::pair<QComboBox*, int> dates[] = {
        {cboYear, c.Year}, {cboMonth, c.Month}, {cboDay, c.Day}};
    // The value is set as text, so a year missing from the list is shown as well. A 0 is passed
    // over; it would appear as a typed "0" and enable OK.
    for (const auto& [box, value] : dates) {
        if (value > 0)
            box->setEditText(QString::number(value));
    }
    const std::pair<QLineEdit*, QString> texts[] = {
        {txtVenue, c.Venue},     {txtShow, c.Show},         {txtSource, c.Source},
        {txtGrade, c.Grade},     {txtSeeder, c.Seeder},     {txtStoredIn, c.StoredIn},
        {txtSetList, c.SetList}, {txtSetNotes, c.SetNotes}, {txtComment, c.Comment}};
    for (const auto& [box, value] : texts)
        box->setText(value);
    // Only a length that starts with a number above 0 is put back: "45.5" is, while "0" or a lone
    // "." is not.
    if (LeadingDecimal(c.Length) > 0)
        txtLength->setText(c.Length);
    // A stored format that is no longer in the picker leaves the blank item selected.
    if (!c.Format.isEmpty()) {
        const int index = FindItemByKey(*icbFormat, c.Format);
        if (index >= 0)
            icbFormat->setCurrentIndex(index);
    }
}

// The boxes that ConnectControls watches, UpdateOKButton checks and Reset clears. A new text box
// belongs here, and also in SaveCriteria and RestoreCriteria, which name their boxes one by one.
QList<QLineEdit*> frmSearch::TextBoxes() const {
    return {txtVenue,  txtShow,     txtLength,  txtSource,   txtGrade,
            txtSeeder, txtStoredIn, txtSetList, txtSetNotes, txtComment};
}

QList<QComboBox*> frmSearch::DateBoxes() const {
    return {cboYear, cboMonth, cboDay};
}

// Works the state out from all the boxes instead of keeping a count, so repeated signals do no
// harm. The search type is left out, since it is no criterion by itself.
void frmSearch::UpdateOKButton() {
    bool anyText = false;
    for (const QLineEdit* box : TextBoxes())
        anyText = anyText || !box->text().isEmpty();
    for (const QComboBox* box : {cboType, cboYear, cboMonth, cboDay, icbFormat})
        anyText = anyText || !box->currentText().isEmpty();
    cmdOK->setEnabled(anyText);
}

// Overwrites every field of the record, empty boxes included, so that nothing of an earlier search
// survives in it.
void frmSearch::SaveCriteria() {
    SearchCriteria& c = LastSearchCriteria();
    c.Type = cboType->currentText().trimmed();
    // An empty date box gives 0, which means no criterion, and "5th" is stored as 5.
    c.Year = DateCriterion(cboYear->currentText());
    c.Month = DateCriterion(cboMonth->currentText());
    c.Day = DateCriterion(cboDay->currentText());
    c.Venue = txtVenue->text().trimmed();
    c.Show = txtShow->text().trimmed();
    c.Length = txtLength->text().trimmed();
    c.Source = txtSource->text().trimmed();
    c.Grade = txtGrade->text().trimmed();
    c.Format = icbFormat->currentText().trimmed();
    c.Seeder = txtSeeder->text().trimmed();
    c.StoredIn = txtStoredIn->text().trimmed();
    c.SetList = txtSetList->text().trimmed();
    c.SetNotes = txtSetNotes->text().trimmed();
    c.Comment = txtComment->text().trimmed();
    // The button captions double as the stored values: "OR" becomes "or", the exact text that
    // SearchQuery compares with. Changing or translating a caption would therefore change how the
    // terms are joined.
    if (optSearchType[0]->isChecked())
        c.SearchType = optSearchType[0]->text();
    else if (optSearchType[1]->isChecked())
        c.SearchType = optSearchType[1]->text();
    c.SearchType = c.SearchType.toLower();
}

void frmSearch::cmdOK_Click() {
    Cancelled_ = false;
    // The record must be complete before accept() closes the dialog, so that whoever waits for the
    // result finds the new criteria.
    SaveCriteria();
    accept();
}

void frmSearch::cmdCancel_Click() {
    reject();
}

// Reset empties the date boxes as well, so that what the dialog shows, the stored
// criteria and the disabled OK button agree.
void frmSearch::cmdReset_Click() {
    for (QLineEdit* box : TextBoxes())
        box->clear();
    for (QComboBox* box : DateBoxes()) {
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
    cboType->setCurrentIndex(0);
    icbFormat->setCurrentIndex(icbFormat->count() > 0 ? 0 : -1);
    optSearchType[0]->setChecked(true);
    // Stores the emptied boxes at once, without waiting for OK.
    SaveCriteria();
    // Comes last, because the changes above run UpdateOKButton, which sets the button from what
    // the boxes show at that moment.
    cmdOK->setEnabled(false);
}

// QDialog itself would take a plain Escape as a rejection and close the window, so the key is
// caught before it gets there. Everything else, including Enter for the default button, goes on to
// QDialog.
void frmSearch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdReset->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Returns true for a key that must not reach the Length box. Keys without text, such as the
// arrows, pass, and so do digits.
bool frmSearch::txtLength_KeyPress(const QString& typed) const {
    if (typed.size() != 1)
        return false;
    const QChar key = typed.at(0);
    const ushort code = key.unicode();
    // These control characters must pass, or the box could no longer be edited and left by the
    // keyboard as usual.
    if (code == 8 || code == 9 || code == 13 || code == 27)
        return false;
    if (code >= '0' && code <= '9')
        return false;
    // One decimal point is allowed: it passes while the box holds "45" and is swallowed once it
    // holds "45.5".
    if (key == QLatin1Char('.'))
        return txtLength->text().contains(QLatin1Char('.'));
    return true;
}

// Returns true, which keeps the key from the box, only when ImageComboKeyDown handled it and it is
// a letter, a digit, Delete or Backspace. Other keys, such as the arrows, still reach the box.
bool frmSearch::icbFormat_KeyDown(const QKeyEvent& key) {
    return Guarded(dialogs_, "frmSearch", "icbFormat_KeyDown", false, [&] {
        const bool handled = ImageComboKeyDown(icbFormat, key.key(), key.modifiers());
        // The box's own search by letter would move the selection a second time.
        const int code = key.key();
        // Qt reports a letter key by its capital with or without Shift, so the range from A to Z
        // covers both.
        const bool letterOrDelete = code == Qt::Key_Delete || code == Qt::Key_Backspace ||
                                    (code >= Qt::Key_0 && code <= Qt::Key_9) ||
                                    (code >= Qt::Key_A && code <= Qt::Key_Z);
        return handled && letterOrDelete;
    });
}

// Returning true stops an event before the box sees it. The focus branch only selects the text and
// lets the event go on, so the box still takes the focus normally. A combo box that is not
// editable has no line edit, hence the check.
bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            box->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (event->type() == QEvent::KeyPress && watched == txtLength) {
        if (txtLength_KeyPress(static_cast<QKeyEvent*>(event)->text()))
            return true;
    } else if (event->type() == QEvent::KeyPress && watched == icbFormat) {
        return icbFormat_KeyDown(*static_cast<QKeyEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}
