#pragma once

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <functional>

class CatalogDocument;

// The catalog's one history of changes, on Qt's undo stack (of QtGui: it needs no window).
// Every change to the catalog is a step pushed here; the steps find their listings by `ID`
// each time they run, so that no step holds a node that a later step may have freed.
//
// Pushing runs a step's redo() at once, as QUndoStack does; a step made after its change
// was made (most edits write through first) skips that first run. The first run never
// notifies: whoever made the change shows it. Undo and redo of a step emit the signals below,
// so that the window can show what changed.
class CatalogHistory : public QObject {
    Q_OBJECT
  public:
    using DocumentAccess = std::function<CatalogDocument&()>;
    explicit CatalogHistory(DocumentAccess document, QObject* parent = nullptr);

    QUndoStack& stack() { return stack_; }
    CatalogDocument& document() { return document_(); }

    void push(QUndoCommand* step);
    // Another catalog was opened: its history starts empty (and clean).
    void clear();
    // Typing in one box merges into one step until the box loses the focus, another field
    // changes or a step is undone or redone: the round counts those ends.
    void endTyping() { ++typingRound_; }
    int typingRound() const { return typingRound_; }
    // True while a step is being undone or redone.
    bool replaying() const { return replaying_; }

    // Used by the steps: before each run (done, undone or redone), and when they are undone
    // or redone.
    void notifyStepStarting() { emit stepStarting(); }
    void notifyListingChanged(const QString& id) { emit listingChanged(id); }
    void notifyListingAdded(const QString& id) { emit listingAdded(id); }
    void notifyListingRemoving(const QString& id) { emit listingRemoving(id); }
    void notifyListingRemoved(const QString& id) { emit listingRemoved(id); }
    void notifyListsChanged(const QString& elementName) { emit listsChanged(elementName); }
    void notifyCatalogReplacing() { emit catalogReplacing(); }
    void notifyCatalogReplaced() { emit catalogReplaced(); }

    // For CatalogStep: runs `replay` as an undo or redo.
    template <typename Replay>
    void replay(const Replay& replay) {
        replaying_ = true;
        ++typingRound_;
        replay();
        replaying_ = false;
    }

  signals:
    // A step is about to change the catalog; the stack's indexChanged follows once it and
    // whatever its signals set off are done (at the end of a macro, for a step within one).
    void stepStarting();
    // The listing's fields are back as they were: its node and the panel follow.
    void listingChanged(const QString& id);
    void listingAdded(const QString& id);
    // Before the listing's element is freed (whoever holds it lets go), and after.
    void listingRemoving(const QString& id);
    void listingRemoved(const QString& id);
    // The catalog's types (`Type`) or web sources (`WebSource`) changed.
    void listsChanged(const QString& elementName);
    // Many listings or the whole catalog are about to change (elements held are freed), and
    // have changed: everything shown is built again.
    void catalogReplacing();
    void catalogReplaced();

  private:
    DocumentAccess document_;
    QUndoStack stack_;
    int typingRound_ = 0;
    bool replaying_ = false;
};
