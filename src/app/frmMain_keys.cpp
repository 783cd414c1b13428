#include "app/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "editor/ListingEditor.h"
#include "formats/ImageList.h"
#include "tree/CatalogTree.h"

#include "support/ErrorReport.h"
#include "support/WindowDialogs.h"

namespace {
// Ctrl alone and Ctrl with Shift; any other combination (Alt among them) is neither. The
// keypad mark only says where the key sits.
enum class KeyShift { Other, Ctrl, CtrlShift };

KeyShift ShiftState(Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier)
        return KeyShift::Ctrl;
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return KeyShift::CtrlShift;
    return KeyShift::Other;
}

bool IsWindowKey(int key) {
    switch (key) {
        case Qt::Key_Insert:
        case Qt::Key_Delete:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_F2:
        case Qt::Key_F3:
            return true;
        default:
            return false;
    }
}

bool IsBackwardKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_F2;
}
bool IsForwardKey(int key) {
    return key == Qt::Key_PageDown || key == Qt::Key_F3;
}

QKeySequence PressedKeys(const QKeyEvent* event) {
    return QKeySequence(event->keyCombination());
}

bool IsTextBox(QWidget* widget) {
    if (qobject_cast<QPlainTextEdit*>(widget))
        return true;
    // The edit field of an editable combo box belongs to the combo box.
    return qobject_cast<QLineEdit*>(widget) && !qobject_cast<QComboBox*>(widget->parentWidget());
}

// The tree's selected node: its current node, while that is selected.
TreeNode* SelectedNode(const CatalogTree* tree) {
    TreeNode* node = tree->currentNode();
    return node && tree->isNodeSelected(node) ? node : nullptr;
}

// The node after `node` in tree order (a node, then its children, then what follows it),
// whether or not its group is expanded; null after the last.
TreeNode* FollowingNode(const CatalogTree& tree, const TreeNode* node) {
    if (node->childCount() > 0)
        return node->child(0);
    for (const TreeNode* up = node; up; up = up->parent()) {
        TreeNode* sibling =
            up->parent() ? up->parent()->child(up->row() + 1) : tree.topLevelNode(up->row() + 1);
        if (sibling)
            return sibling;
    }
    return nullptr;
}

// The node before `node` in tree order; null before the first.
TreeNode* PrecedingNode(const CatalogTree& tree, const TreeNode* node) {
    TreeNode* sibling = node->parent() ? node->parent()->child(node->row() - 1)
                                       : tree.topLevelNode(node->row() - 1);
    if (!sibling)
        return node->parent();
    while (sibling->childCount() > 0)
        sibling = sibling->child(sibling->childCount() - 1);
    return sibling;
}

const QString kUnchecked = QStringLiteral("Unchecked");
const QString kWrongDate = QStringLiteral("WrongDate");
}  // namespace

// One filter on the application sees a key before the focused control does, whichever
// control that is, so each press is acted on once: here, or by its menu entry.
void frmMain::InstallKeyPreview() {
    qApp->installEventFilter(this);
    trv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each popup entry carries its index, so one connection serves the entries made later.
    connect(mnuPopup, &QMenu::triggered, this,
            [this](QAction* entry) { mnuPopupFormat_Click(entry->data().toInt()); });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonRelease && trv && watched == trv->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        trv_MouseUp(mouse->button(), mouse->position().toPoint());
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    // A key goes to the focused control first and climbs to its parents when it is not
    // used there; only the first of those deliveries counts.
    QWidget* focused = focusWidget() ? focusWidget() : this;
    if (watched != focused || focused->window() != this)
        return QMainWindow::eventFilter(watched, event);

    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed = PressedKeys(key);
    for (QAction* entry : {mnuFileNewSource, mnuFileOpenCatalog, mnuFileSave, mnuFileExit,
                           mnuEditRefresh, mnuEditSearch, mnuEditSelectAll, mnuHelpContents}) {
        if (entry->shortcut() != pressed)
            continue;
        // The menu entry's shortcut, not the control's own use of the key (Select All of a
        // combo box's edit field, say). The press itself arrives only when the entry is
        // disabled, and then it does nothing.
        if (type == QEvent::ShortcutOverride)
            key->ignore();
        return true;
    }
    if (type == QEvent::KeyPress && watched == trv && trv_ContextKey(*key))
        return true;
    if (type == QEvent::KeyPress && FilterBoxKey(watched, *key))
        return true;
    if (type == QEvent::KeyPress && IsWindowKey(key->key())) {
        if (Form_KeyDown(key->key(), key->modifiers()))
            return true;
        // With no listing left to walk to, the tree must not move its selection by itself
        // (it reads Ctrl+Shift with a page key as a page move).
        return watched == trv && ShiftState(key->modifiers()) == KeyShift::CtrlShift &&
               (IsBackwardKey(key->key()) || IsForwardKey(key->key()));
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    return guarded("Form_KeyDown", false, [&] {
        TreeNode* selected = SelectedNode(trv);
        if (!selected)
            return false;
        const QString before = selected->key();
        TreeNode* target = selected;
        const KeyShift shift = ShiftState(modifiers);
        if (shift == KeyShift::CtrlShift) {
            if (key == Qt::Key_Insert && mnuEditCopyListing->isEnabled())
                mnuEditCopyListing_Click();
            else if (key == Qt::Key_Delete && mnuEditDeleteListing->isEnabled())
                mnuEditDeleteListing_Click();
            else if (IsBackwardKey(key) || IsForwardKey(key))
                target = NearestListingWithFormat(selected, IsForwardKey(key));
        } else if (shift == KeyShift::Ctrl) {
            if (IsBackwardKey(key))
                target = PreviousNode(selected);
            else if (IsForwardKey(key))
                target = NextNode(selected);
        }
        if (target != selected) {
            {
                // The fill below is the one the move asks for.
                const QSignalBlocker quiet(trv);
                trv->setCurrentNode(target);
            }
            trv->scrollToNode(target);
        }
        // Copying and deleting select another node themselves.
        TreeNode* now = SelectedNode(trv);
        if (!now || now->key() == before)
            return false;
        trv_NodeClick(now);
        return true;
    });
}

// Group nodes, listings without a format and wrong-dated ones are passed over; at either end
// of the tree the walk stays where it started. Tree order is the order PreviousNode and
// NextNode step through; each step is a look at the neighbours, so a walk over many listings
// does not search for each one.
TreeNode* frmMain::NearestListingWithFormat(TreeNode* from, bool forward) const {
    for (TreeNode* node = forward ? FollowingNode(*trv, from) : PrecedingNode(*trv, from); node;
         node = forward ? FollowingNode(*trv, node) : PrecedingNode(*trv, node)) {
        const QString& image = node->image();
        if (node->parent() && image != kUnchecked && image != kWrongDate)
            return node;
    }
    return from;
}

TreeNode* frmMain::PreviousNode(TreeNode* node) const {
    TreeNode* previous = PrecedingNode(*trv, node);
    return previous ? previous : node;
}

// Into a group, else to the next sibling, else to the next group; the last node stays.
TreeNode* frmMain::NextNode(TreeNode* node) const {
    TreeNode* next = FollowingNode(*trv, node);
    return next ? next : node;
}

void frmMain::trv_MouseUp(Qt::MouseButton button, const QPoint& position) {
    guarded("trv_MouseUp", [&] {
        if (!IsListingSelected())
            return;
        if (button == Qt::LeftButton && trv->iconRect(trv->currentNode()).contains(position)) {
            // A wrong-date mark is cleared first; after that each click moves to the next
            // format, and from the last one back to none.
            if (fra->wrongDate()) {
                fra->clearWrongDate();
                return;
            }
            const int next = fra->formatIndex() + 1;
            fra->chooseFormat(next < fra->formatCount() ? next : 0);
        } else if (button == Qt::RightButton) {
            ShowListingPopup(position);
        }
    });
}

// The listing's popup menu at `position` in the tree's viewport, its format ticked.
void frmMain::ShowListingPopup(const QPoint& position) {
    for (int i = 0; i < mnuPopupFormat.size(); ++i) {
        mnuPopupFormat[i]->setCheckable(true);
        mnuPopupFormat[i]->setChecked(i == fra->formatIndex());
    }
    mnuPopup->popup(trv->viewport()->mapToGlobal(position));
}

// Ctrl+L, and "/" in the tree, go to the filter box; Escape there empties it.
bool frmMain::FilterBoxKey(QObject* watched, const QKeyEvent& key) {
    const bool toBox = PressedKeys(&key) == QKeySequence(Qt::CTRL | Qt::Key_L) ||
                       (watched == trv && key.text() == QLatin1String("/"));
    if (toBox) {
        txtFilter->setFocus(Qt::ShortcutFocusReason);
        txtFilter->selectAll();
        return true;
    }
    if (watched == txtFilter && key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier) {
        txtFilter->clear();
        txtFilter_Change();
        return true;
    }
    return false;
}

// The Menu key and Shift+F10 open the popup of the selected listing, below its node.
bool frmMain::trv_ContextKey(const QKeyEvent& key) {
    const bool menuKey = key.key() == Qt::Key_Menu ||
                         (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
    if (!menuKey)
        return false;
    guarded("trv_ContextKey", [&] {
        if (!IsListingSelected())
            return;
        const QRect node = trv->visualNodeRect(trv->currentNode());
        ShowListingPopup(QPoint(node.left() + node.height(), node.bottom()));
    });
    return true;
}

void frmMain::mnuPopupFormat_Click(int index) {
    fra->chooseFormat(index);
}

// Only text boxes: a combo box's edit field and the format box keep their selection.
void frmMain::mnuEditSelectAll_Click() {
    QWidget* active = focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(active); line && IsTextBox(line))
        line->setSelection(0, line->text().size());
    else if (auto* text = qobject_cast<QPlainTextEdit*>(active))
        text->selectAll();
}
