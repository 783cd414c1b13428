/*
 * Passes steps to the undo stack; clearing it also ends the current typing round.
 */
#include "session/CatalogHistory.h"

CatalogHistory::CatalogHistory(DocumentAccess document, QObject* parent)
    : QObject(parent), document_(std::move(document)) {}

void CatalogHistory::push(QUndoCommand* step) {
    stack_.push(step);
}

void CatalogHistory::clear() {
    stack_.clear();
    ++typingRound_;
}
