/*
 * Shows one of the catalog's lists of names and applies each edit to the document at once.
 * LoadScreen has to run first: it sets the element name and the wording that the other methods
 * use, then fills the list widget. Adding, changing and deleting each make a short-lived SetupList
 * for that element name, alter the document first and touch the widget only afterwards, so a
 * failure leaves the row as it was. The Delete button follows the selection through lst_Click.
 */
#include "lists/frmSetup.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "lists/SetupList.h"
#include "support/DialogSize.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/SizeLimits.h"

namespace {
const char* const kModule = "frmSetup";
// Lengths of the window's design, in pixels (8 is the margin of 120 twips).
constexpr int kMargin = 8;
constexpr int kClientWidth = 394;
constexpr int kClientHeight = 189;
}  // namespace

frmSetup::frmSetup(Dialogs& dialogs, CatalogDocument& document, QStringList reservedWords,
                   QWidget* parent)
    : QDialog(parent),
      dialogs_(dialogs),
      document_(document),
      reservedWords_(std::move(reservedWords)) {
    setObjectName(QStringLiteral("frmSetup"));
    if (parent)
        setWindowIcon(parent->windowIcon());

    lst = new QListWidget(this);
    lst->setObjectName(QStringLiteral("lst"));
    lst->setGeometry(8, 8, 377, 147);
    cmdAdd = new QPushButton(QStringLiteral("&Add"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setGeometry(8, 160, 81, 21);
    // Buttons in a QDialog are auto-default, so without this Enter would press Add instead of OK
    // while Add has the focus.
    cmdAdd->setAutoDefault(false);
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setGeometry(96, 160, 81, 21);
    cmdDelete->setAutoDefault(false);
    // Nothing is selected yet; lst_Click enables the button once a row is.
    cmdDelete->setEnabled(false);
    // OK is both the default and the cancel button: Enter and Escape close the dialog.
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(304, 160, 81, 21);
    cmdOK->setDefault(true);
    setTabOrder(lst, cmdAdd);
    setTabOrder(cmdAdd, cmdDelete);
    setTabOrder(cmdDelete, cmdOK);

    // The design size is the smallest the dialog may become.
    resize(kClientWidth, kClientHeight);
    AddLimits(this);
    FitToContentAndTitle(this);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres a rectangle of the dialog's size in the area the desktop leaves free, then moves
        // the dialog to its corner. Without a primary screen the placement is left to the window
        // system.
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The selection signal also covers the keyboard and rows selected by code, which a click
    // signal would miss.
    connect(lst, &QListWidget::itemSelectionChanged, this, &frmSetup::lst_Click);
    connect(lst, &QListWidget::itemDoubleClicked, this, &frmSetup::lst_DblClick);
    connect(cmdAdd, &QPushButton::clicked, this, &frmSetup::cmdAdd_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmSetup::cmdDelete_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

frmSetup::~frmSetup() = default;

void frmSetup::LoadScreen(int screenType) {
    // Cleared first, so a type that matches neither branch leaves all three strings empty rather
    // than keeping earlier ones.
    ElementName.clear();
    ItemNoun.clear();
    PromptText.clear();
    if (screenType == WebSources) {
        ElementName = QStringLiteral("WebSource");
        ItemNoun = QStringLiteral("web source");
        PromptText = QStringLiteral("Enter address:");
    } else if (screenType == RecordingTypes) {
        ElementName = QStringLiteral("Type");
        ItemNoun = QStringLiteral("recording type");
        PromptText = QStringLiteral("Enter type:");
    }
    // The plural is made by adding "s", as in "Setup web sources", so ItemNoun must be a noun that
    // allows this.
    setWindowTitle(QStringLiteral("Setup ") + ItemNoun + QLatin1Char('s'));
    LoadElements();
}

void frmSetup::LoadElements() {
    Guarded(dialogs_, kModule, "LoadElements", [&] {
        // Appends to the widget without clearing it, so it expects an empty list.
        lst->addItems(SetupList(document_, ElementName).Entries());
        // Selecting the first row raises the selection signal, which in turn enables Delete.
        if (lst->count() > 0)
            lst->setCurrentRow(0);
    });
}

void frmSetup::lst_Click() {
    cmdDelete->setEnabled(!lst->selectedItems().isEmpty());
}

void frmSetup::lst_DblClick() {
    Guarded(dialogs_, kModule, "lst_DblClick", [&] {
        QListWidgetItem* selected = lst->currentItem();
        // The current item can be unselected, for example after a Ctrl+click on it, so both
        // conditions are checked.
        if (!selected || !selected->isSelected())
            return;
        const std::optional<QString> text =
            dialogs_.prompt(PromptText, QStringLiteral("Edit ") + ItemNoun, selected->text());
        // No value and an empty text both leave the entry unchanged.
        if (!text || text->isEmpty())
            return;
        // A change is taken as typed: it may even repeat a reserved word or another entry.
        if (!SetupList(document_, ElementName).Change(selected->text(), *text))
            throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
        selected->setText(*text);
    });
}

void frmSetup::cmdAdd_Click() {
    Guarded(dialogs_, kModule, "cmdAdd_Click", [&] {
        const std::optional<QString> text =
            dialogs_.prompt(PromptText, QStringLiteral("New ") + ItemNoun, QString());
        if (!text || text->isEmpty())
            return;
        // An empty refusal means the text may be added. It is checked against the reserved words
        // and the rows now in the widget.
        const QString refusal = AddRefusal(*text, reservedWords_, ListedEntries());
        if (!refusal.isEmpty()) {
            dialogs_.message(refusal, QString(), MsgButtons::OK, MsgIcon::None);
            return;
        }
        SetupList(document_, ElementName).Add(*text);
        lst->addItem(*text);
        // The new entry was appended, so the last row is the one to select.
        lst->setCurrentRow(lst->count() - 1);
    });
}

void frmSetup::cmdDelete_Click() {
    Guarded(dialogs_, kModule, "cmdDelete_Click", [&] {
        QListWidgetItem* selected = lst->currentItem();
        if (!selected || !selected->isSelected())
            return;
        const MsgAnswer answer = dialogs_.message(
            QStringLiteral("Are you sure you want to remove this ") + ItemNoun + QLatin1Char('?'),
            QStringLiteral("Confirmation"), MsgButtons::YesNo, MsgIcon::Question);
        if (answer != MsgAnswer::Yes)
            return;
        // Reads the text from the item, so the document has to be changed before the item is
        // deleted.
        if (!SetupList(document_, ElementName).Remove(selected->text()))
            throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
        // Deleting a QListWidgetItem also takes it out of its list; the pointer must not be used
        // after this.
        delete selected;
        if (lst->count() > 0)
            lst->setCurrentRow(0);
        // Called directly so that the button's state does not depend on a selection signal, above
        // all when the list has become empty.
        lst_Click();
    });
}

QStringList frmSetup::ListedEntries() const {
    QStringList entries;
    for (int row = 0; row < lst->count(); ++row)
        entries << lst->item(row)->text();
    return entries;
}

void frmSetup::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmSetup::Form_Resize() {
    Guarded(dialogs_, kModule, "Form_Resize", [&] {
        if (isMinimized())
            return;
        // OK is placed first because the other buttons and the list's height follow its position.
        // At 394 by 189 it lands at x = 394 - 81 - 8 = 305 and y = 189 - 21 - 8 = 160, and the
        // list gets a height of 160 - 8 - 8 = 144.
        cmdOK->move(width() - cmdOK->width() - kMargin, height() - cmdOK->height() - kMargin);
        cmdAdd->move(kMargin, cmdOK->y());
        cmdDelete->move(cmdAdd->x() + cmdAdd->width() + kMargin, cmdOK->y());
        lst->setGeometry(kMargin, lst->y(), width() - 2 * kMargin,
                         std::max(0, cmdOK->y() - lst->y() - kMargin));
    });
}
