/*
 * Adds keyboard selection to combo boxes: one part completes typed text from the list, the other
 * jumps between items by their first letter. Each Install function attaches an event filter that
 * hands key presses to ComboTypeAhead or ImageComboKeyDown and uses the result to decide whether
 * the box still sees the key. Selections made here are announced by emitting the signals by hand,
 * because Qt sends them only for the user's own edits and choices.
 */
#include "support/modComboTypeAhead.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

constexpr int kBackspace = 8;

void AnnounceEdit(QComboBox* cbo) {
    if (QLineEdit* edit = cbo->lineEdit())
        emit edit->textEdited(edit->text());
}

// An item without data is known by its text instead.
QString ItemKey(const QComboBox* icb, int index) {
    const QVariant key = icb->itemData(index);
    return key.isValid() ? key.toString() : icb->itemText(index);
}

int FindItemByKey(const QComboBox* icb, const QString& key) {
    for (int i = 0; i < icb->count(); ++i)
        if (ItemKey(icb, i) == key)
            return i;
    return -1;
}

// The first item in [from, to) whose text starts with `letter`, ignoring case; -1 if none.
int FindFirstLetter(const QComboBox* icb, QChar letter, int from, int to) {
    for (int i = from; i < to; ++i) {
        const QString text = icb->itemText(i);
        if (!text.isEmpty() && text.at(0).toUpper() == letter)
            return i;
    }
    return -1;
}

// Returns true only if the selection moved; -1 from a failed search and the row already selected
// both leave it alone and send no signal.
bool SelectItem(QComboBox* icb, int index) {
    if (index < 0 || index == icb->currentIndex())
        return false;
    icb->setCurrentIndex(index);
    emit icb->activated(index);
    emit icb->textActivated(icb->itemText(index));
    return true;
}

class ComboTypeAheadFilter : public QObject {
  public:
    // The box is the filter's parent and deletes it, so cbo_ cannot outlive its target.
    ComboTypeAheadFilter(QComboBox* cbo) : QObject(cbo), cbo_(cbo) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                return false;  // moving the focus on is not typing
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
                // The box does nothing with them; the window's default and cancel buttons
                // still answer them.
                key->ignore();
                return true;
            case Qt::Key_Backspace:
                ComboTypeAhead(cbo_, kBackspace, true);
                return true;
            default:
                break;
        }
        if (key->text().isEmpty())
            return false;  // arrows, Delete, function keys: the box's own handling
        const int code = key->text().at(0).unicode();
        // A result of 0 means the key is dealt with, even if no entry matched; swallowing it keeps
        // the line edit from inserting the character itself.
        if (ComboTypeAhead(cbo_, code, true) == 0)
            return true;
        return false;
    }

  private:
    QComboBox* cbo_;
};

class ImageComboKeyDownFilter : public QObject {
  public:
    ImageComboKeyDownFilter(QComboBox* icb) : QObject(icb), icb_(icb) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Runs for every key press, since even an arrow key may first have to give a box without a
        // selection a current item. Keys outside the group below still go on to the box or the
        // window.
        const bool handled = ImageComboKeyDown(icb_, key->key(), key->modifiers());
        // The box's own search by letter would move the selection a second time.
        const bool letterOrDelete = key->key() == Qt::Key_Delete ||
                                    key->key() == Qt::Key_Backspace ||
                                    (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) ||
                                    (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z);
        return handled && letterOrDelete;
    }

  private:
    QComboBox* icb_;
};

}  // namespace

// Returns 0 when the key is used up, or keyAscii when the caller should let it through, which
// happens only if nothing matches and limitToList is false. With "Beatles" in the list, typing "b"
// shows the entry with "eatles" selected; typing "e" then searches for "Be" and leaves "atles"
// selected.
int ComboTypeAhead(QComboBox* cbo, int keyAscii, bool limitToList) {
    QLineEdit* edit = cbo->lineEdit();
    if (!edit)
        return 0;
    const QString text = edit->text();
    const bool hasSelection = edit->hasSelectedText();
    // After a completion the selection starts where the typed part ends, so this is the length of
    // what the user has typed.
    const int selStart = hasSelection ? edit->selectionStart() : edit->cursorPosition();

    QString search;
    if (keyAscii == kBackspace) {
        // At most one typed character is left, so deleting it empties the box and clears the
        // selection.
        if (selStart <= 1) {
            cbo->setCurrentIndex(-1);
            cbo->setEditText(QString());
            AnnounceEdit(cbo);
            return 0;
        }
        // The selected tail does not count as typed: "Beatles" with "tles" selected has selStart 3
        // and searches for "Be". Without a selection the last character of the whole text goes.
        search = hasSelection ? text.left(selStart - 1) : text.left(text.size() - 1).toUpper();
    } else if (keyAscii < 32 || keyAscii > 127) {
        return 0;
    } else {
        const QChar typed(keyAscii);
        search = (hasSelection ? text.left(selStart) : text) + typed;
    }

    const int found = cbo->findText(search, Qt::MatchStartsWith);  // ignores case
    if (found < 0)
        return limitToList ? 0 : keyAscii;
    const QString entry = cbo->itemText(found);
    cbo->setCurrentIndex(found);
    cbo->setEditText(entry);
    // The added tail is selected so that the next key replaces it; an entry typed in full just
    // gets the cursor at its end.
    if (entry.size() > search.size())
        edit->setSelection(search.size(), entry.size() - search.size());
    else
        edit->setCursorPosition(search.size());
    // Typing further into the same entry changes only the selection, so listeners are not told.
    if (entry != text)
        AnnounceEdit(cbo);
    return 0;
}

bool ImageComboKeyDown(QComboBox* icb, int keyCode, Qt::KeyboardModifiers modifiers) {
    const QString editText = icb->currentText();
    bool changed = false;
    // Gives a box without a selection a starting point: the first item if its text is empty, else
    // the item whose key equals the text.
    if (icb->currentIndex() < 0)
        changed = SelectItem(icb, editText.isEmpty() ? 0 : FindItemByKey(icb, editText));

    // Combinations with a modifier are left to others, apart from the selection made above.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return changed;

    if (keyCode == Qt::Key_Delete || keyCode == Qt::Key_Backspace) {
        SelectItem(icb, 0);
        return true;
    }
    if ((keyCode >= Qt::Key_0 && keyCode <= Qt::Key_9) ||
        (keyCode >= Qt::Key_A && keyCode <= Qt::Key_Z)) {
        // Qt's codes for these keys equal the characters "0" to "9" and "A" to "Z", which is why
        // FindFirstLetter compares in upper case.
        const QChar letter(keyCode);
        const int selected = icb->currentIndex();
        // Searches below the selection first, then from the top: with "Blues", "Folk", "Bop" and
        // row 0 selected, B goes to row 2, and pressed again back to row 0. The selected row is
        // not searched, so a sole match stays selected.
        int match = FindFirstLetter(icb, letter, selected + 1, icb->count());
        if (match < 0)
            match = FindFirstLetter(icb, letter, 0, selected);
        SelectItem(icb, match);
        return true;
    }
    if (keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter || keyCode == Qt::Key_Escape) {
        // Uses the text from before any change above; if no item has that key, the selection
        // stays.
        SelectItem(icb, editText.isEmpty() ? 0 : FindItemByKey(icb, editText));
        return true;
    }
    return changed;
}

void InstallComboTypeAhead(QComboBox* cbo) {
    // The list is the limit: typed text never becomes a new entry.
    cbo->setInsertPolicy(QComboBox::NoInsert);
    auto* filter = new ComboTypeAheadFilter(cbo);
    // Covers the box and the line edit it has now; a box made editable later would need this call
    // again.
    cbo->installEventFilter(filter);
    if (cbo->lineEdit())
        cbo->lineEdit()->installEventFilter(filter);
}

void InstallImageComboKeyDown(QComboBox* icb) {
    icb->installEventFilter(new ImageComboKeyDownFilter(icb));
}
