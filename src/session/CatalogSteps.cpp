/*
 * Edits to the pugixml catalog run here as Qt undo steps that can be applied, taken back and run
 * again. Pushing a step calls redo(), whose first run goes to apply() directly or is skipped;
 * undo() and later redos go through history_.replay(), and apply() then also notifies the history.
 * Since undoing a removal builds a new node, steps keep listing IDs and look the node up on each
 * run. Steps that add or remove listings hold copies in a pugixml document of their own and tell
 * the catalog document about each node that comes or goes.
 */
#include "session/CatalogSteps.h"

#include <cstring>

#include "catalog/CatalogContents.h"
#include "catalog/CatalogDocument.h"
#include "session/CatalogHistory.h"

// ---- CatalogStep ----

CatalogStep::CatalogStep(CatalogHistory& history, const QString& text, bool alreadyDone)
    : QUndoCommand(text), history_(history), alreadyDone_(alreadyDone) {}

void CatalogStep::redo() {
    history_.notifyStepStarting();
    if (firstRun_) {
        firstRun_ = false;
        if (!alreadyDone_)
            apply(true, false);
        return;
    }
    history_.replay([&] { apply(true, true); });
}

void CatalogStep::undo() {
    history_.notifyStepStarting();
    // Qt undoes a step only after its push has run redo(), so the first run is past and firstRun_
    // needs no check here.
    history_.replay([&] { apply(false, true); });
}

// ---- ListingFieldsStep ----

namespace {

std::optional<QString> AttributeValue(pugi::xml_node item, const char* name) {
    const pugi::xml_attribute attribute = item.attribute(name);
    // A missing attribute and an empty one are kept apart: undo removes the first again and writes
    // the second back as an empty value.
    if (!attribute)
        return std::nullopt;
    return QString::fromUtf8(attribute.value());
}

void SetField(pugi::xml_node item, const FieldChange& change, const std::optional<QString>& value) {
    const char* name = change.name.constData();
    if (change.isText) {
        // The panel holds the text elements while it shows the listing: they are never
        // removed here, an empty text is as good as none (Save drops it).
        pugi::xml_node element = item.child(name);
        // A missing element is created even for an empty value, so undoing a first note leaves an
        // empty element behind instead of none.
        if (!element)
            element = item.append_child(name);
        SetElementText(element, value.value_or(QString()));
    } else if (value) {
        SetAttributeText(item, name, *value);
    } else {
        item.remove_attribute(name);
    }
}

}  // namespace

FieldChange FieldChange::attribute(pugi::xml_node item, const char* name,
                                   std::optional<QString> after) {
    // The before value is read at this moment, so the change must be built before the document is
    // edited; afterwards, undo would write the new value back.
    return FieldChange{name, false, AttributeValue(item, name), std::move(after)};
}

FieldChange FieldChange::text(pugi::xml_node item, const char* name, const QString& after) {
    return FieldChange{name, true, ElementText(item.child(name)), after};
}

ListingFieldsStep::ListingFieldsStep(CatalogHistory& history, pugi::xml_node item,
                                     const QString& text, QVector<FieldChange> changes,
                                     bool alreadyDone, int typingRound)
    : CatalogStep(history, text, alreadyDone),
      listingId_(AttributeText(item, "ID")),
      changes_(std::move(changes)),
      typingRound_(typingRound),
      changed_(item) {}

// Qt calls this on the step on top of the stack once the newly pushed one has run its redo(), so
// the document is already right and only the record is extended. Typing "A", "Ab", "Abc" into an
// empty field leaves one step with before "" and after "Abc".
bool ListingFieldsStep::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const ListingFieldsStep*>(other);
    // The sizes are tested before the first elements are read; steps with several fields stay
    // separate.
    if (!next || next->typingRound_ != typingRound_ || next->listingId_ != listingId_ ||
        changes_.size() != 1 || next->changes_.size() != 1 ||
        next->changes_[0].name != changes_[0].name ||
        next->changes_[0].isText != changes_[0].isText)
        return false;
    changes_[0].after = next->changes_[0].after;
    changed_ = next->changed_;
    // Typed and typed away again: nothing is left to undo.
    setObsolete(changes_[0].before == changes_[0].after);
    return true;
}

void ListingFieldsStep::apply(bool forward, bool replay) {
    const pugi::xml_node item = history_.document().findItem(listingId_);
    changed_ = item;
    if (!item)
        return;
    if (forward) {
        for (const FieldChange& change : changes_)
            SetField(item, change, change.after);
    } else {
        // Backwards, so that a field listed twice ends at its oldest value: with A to B and then B
        // to C, undo writes B and then A.
        for (auto change = changes_.crbegin(); change != changes_.crend(); ++change)
            SetField(item, *change, change->before);
    }
    if (replay)
        history_.notifyListingChanged(listingId_);
}

// ---- ListingPresenceStep ----

namespace {

// Counts siblings of every kind, not just listings, which keeps the search short in a large
// catalog.
constexpr int kAnchorSearch = 8;

// The `ID` of the nearest listing beside `item` (after it, or before it) that the
// document finds by its `ID`, so that `item` can be put back beside it.
QString AnchorId(const CatalogDocument& document, pugi::xml_node item, bool after) {
    pugi::xml_node node = after ? item.next_sibling() : item.previous_sibling();
    for (int i = 0; node && i < kAnchorSearch;
         ++i, node = after ? node.next_sibling() : node.previous_sibling()) {
        if (node.type() != pugi::node_element || std::strcmp(node.name(), "Item") != 0)
            continue;
        const QString id = AttributeText(node, "ID");
        // With duplicate IDs the lookup may lead to another listing, and the restored one would
        // land beside that; such a neighbour is passed over.
        if (!id.isEmpty() && document.findItem(id) == node)
            return id;
    }
    return {};
}

}  // namespace

ListingPresenceStep::ListingPresenceStep(CatalogHistory& history, pugi::xml_node item,
                                         const QString& text, bool added)
    : CatalogStep(history, text, added), added_(added), listingId_(AttributeText(item, "ID")) {
    const CatalogDocument& document = history.document();
    if (added)
        document.itemAdded(item);  // found by its ID from now on, without a search
    // The place is recorded while the listing is still in the catalog, because its siblings can't
    // be asked once it is removed.
    last_ = !item.next_sibling();
    appended_ = added && last_;  // New Source and Copy add the listing at the end
    nextId_ = AnchorId(document, item, true);
    previousId_ = AnchorId(document, item, false);
    kept_.append_copy(item);
}

void ListingPresenceStep::apply(bool forward, bool replay) {
    // Redoing an addition and undoing a removal both put the listing in; the other two
    // combinations take it out.
    if (forward == added_) {
        insert();
    } else {
        // Sent while the node is still in the document; the matching removed notice follows once
        // it is gone.
        if (replay)
            history_.notifyListingRemoving(listingId_);
        remove();
    }
    if (!replay)
        return;
    if (forward == added_)
        history_.notifyListingAdded(listingId_);
    else
        history_.notifyListingRemoved(listingId_);
}

void ListingPresenceStep::insert() {
    CatalogDocument& document = history_.document();
    pugi::xml_node catalog = document.catalog();
    if (!catalog)
        return;
    pugi::xml_node item;
    // The end comes first, then the place before the next anchor, then after the previous one, and
    // the end again when neither is found. Each branch inserts a copy, so kept_ can serve later
    // runs.
    if (last_)
        item = catalog.append_copy(kept_.first_child());
    else if (const pugi::xml_node next =
                 nextId_.isEmpty() ? pugi::xml_node() : document.findItem(nextId_))
        item = catalog.insert_copy_before(kept_.first_child(), next);
    else if (const pugi::xml_node previous =
                 previousId_.isEmpty() ? pugi::xml_node() : document.findItem(previousId_))
        item = catalog.insert_copy_after(kept_.first_child(), previous);
    else
        item = catalog.append_copy(kept_.first_child());
    document.itemAdded(item);
    // Judged by where the node ended up, not by the branch taken.
    appended_ = item && item == catalog.last_child();
}

void ListingPresenceStep::remove() {
    // Cleared before the early return, so a removal reports no appended listing even when the ID
    // isn't found.
    appended_ = false;
    CatalogDocument& document = history_.document();
    const pugi::xml_node item = document.findItem(listingId_);
    if (!item)
        return;
    // What it holds now is what comes back: the same as when it was removed first, unless
    // the first run is the removal (then the copy is of that moment anyway).
    kept_.reset();
    // Copied before remove_child() frees the node. The reset above leaves a single listing in
    // kept_, whose first child is what insert() uses.
    kept_.append_copy(item);
    document.itemRemoving(item);
    item.parent().remove_child(item);
}

// ---- ListingsAddedStep ----

ListingsAddedStep::ListingsAddedStep(CatalogHistory& history, const QVector<pugi::xml_node>& items,
                                     const QString& text)
    : CatalogStep(history, text, true), appended_(int(items.size())) {
    // IDs and copies are stored in the order given, which is the order a redo appends them in.
    for (const pugi::xml_node item : items) {
        ids_ << AttributeText(item, "ID");
        kept_.append_copy(item);
    }
}

void ListingsAddedStep::apply(bool forward, bool replay) {
    CatalogDocument& document = history_.document();
    pugi::xml_node catalog = document.catalog();
    if (!catalog)
        return;
    if (replay)
        history_.notifyCatalogReplacing();
    // Stays 0 for an undo; a redo counts each listing it appends.
    appended_ = 0;
    if (forward) {
        for (pugi::xml_node item = kept_.first_child(); item;
             item = item.next_sibling(), ++appended_)
            document.itemAdded(catalog.append_copy(item));
    } else {
        // The copies are taken afresh, so a redo brings back the listings as they were at the
        // undo. With IDs 4, 5 and 6 and 5 no longer found, kept_ holds two listings and the redo
        // appends two.
        kept_.reset();
        for (const QString& id : ids_) {
            const pugi::xml_node item = document.findItem(id);
            if (!item)
                continue;
            kept_.append_copy(item);
            document.itemRemoving(item);
            catalog.remove_child(item);
        }
    }
    if (replay)
        history_.notifyCatalogReplaced();
}

// ---- ListEntriesStep ----

ListEntriesStep::ListEntriesStep(CatalogHistory& history, const QString& elementName,
                                 QStringList before, QStringList after, const QString& text)
    : CatalogStep(history, text, true),
      elementName_(elementName.toUtf8()),
      before_(std::move(before)),
      after_(std::move(after)) {}

void ListEntriesStep::apply(bool forward, bool replay) {
    pugi::xml_node catalog = history_.document().catalog();
    if (!catalog)
        return;
    const QStringList& entries = forward ? after_ : before_;
    const char* name = elementName_.constData();
    // The elements there are keep their places and take the entries in order; the rest are
    // removed or added at the end, where the list setup adds them.
    int index = 0;
    for (const pugi::xml_node element : ChildrenNamed(catalog, name)) {
        if (index < entries.size())
            SetElementText(element, entries[index]);
        else
            catalog.remove_child(element);
        ++index;
    }
    // Continues where the loop above stopped: with two elements and three entries, index is 2 and
    // one element is added. With three elements and two entries, the third was removed and nothing
    // is left to add.
    for (; index < entries.size(); ++index)
        SetElementText(catalog.append_child(name), entries[index]);
    if (replay)
        history_.notifyListsChanged(QString::fromUtf8(elementName_));
}

// ---- CatalogReplacedStep ----

CatalogReplacedStep::CatalogReplacedStep(CatalogHistory& history, QByteArray before,
                                         QByteArray after, const QString& text)
    : CatalogStep(history, text, false), before_(std::move(before)), after_(std::move(after)) {}

void CatalogReplacedStep::apply(bool forward, bool replay) {
    if (replay)
        history_.notifyCatalogReplacing();
    // The first run loads after_ here too, as this step is pushed before the change is made. Node
    // handles taken earlier shouldn't be used past this call.
    history_.document().loadBytes(forward ? after_ : before_);
    if (replay)
        history_.notifyCatalogReplaced();
}
