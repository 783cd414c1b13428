#pragma once

#include <QString>
#include <QStringList>

class CatalogDocument;

// One of the catalog's two lists of names, kept as elements under the root `Catalog`: the
// recording types (`Type`) or the web source addresses (`WebSource`). Each entry is an
// element's text.
class SetupList {
  public:
    SetupList(CatalogDocument& document, QString elementName);

    // The entries in document order.
    QStringList Entries() const;
    // Appends a new element after everything under the root, with the text as given.
    void Add(const QString& text);
    // The first element whose text is exactly `oldText` gets `newText`; false when none.
    bool Change(const QString& oldText, const QString& newText);
    // Removes the first element whose text is exactly `text`; false when none.
    bool Remove(const QString& text);

  private:
    QString EntryQuery(const QString& text) const;

    CatalogDocument& document_;
    QString elementName_;
};

// Why a new entry may not be added, as the message the user sees; empty text when it may.
// Reserved words and the entries already listed are compared in capitals, as whole texts.
QString AddRefusal(const QString& entered, const QStringList& reservedWords,
                   const QStringList& entries);
