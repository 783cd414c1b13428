/*
 * Reads and edits a list of names held directly in the catalog's XML, keeping no copy, so each
 * call sees the document's current state. Change and Remove find their element through the same
 * XPath query; AddRefusal is a separate check that Add does not make itself.
 */
#include "lists/SetupList.h"

#include "catalog/CatalogContents.h"
#include "catalog/CatalogDocument.h"
#include "support/AppError.h"

SetupList::SetupList(CatalogDocument& document, QString elementName)
    : document_(document), elementName_(std::move(elementName)) {}

QStringList SetupList::Entries() const {
    QStringList entries;
    // Kept in a variable so that the pointer passed to ChildrenNamed stays valid throughout the
    // loop.
    const QByteArray name = elementName_.toUtf8();
    for (const pugi::xml_node element : ChildrenNamed(document_.catalog(), name.constData()))
        entries << ElementText(element);
    return entries;
}

void SetupList::Add(const QString& text) {
    pugi::xml_node root = document_.catalog();
    // On an empty node pugixml's append_child does nothing and reports no error, so the entry
    // would be lost silently.
    if (!root)
        throw AppError(ErrorNumber::ObjectRequired, QStringLiteral("Object required"));
    pugi::xml_node element = root.append_child(elementName_.toUtf8().constData());
    SetElementText(element, text);
}

QString SetupList::EntryQuery(const QString& text) const {
    // The comparison covers the element's whole text and respects letter case, unlike AddRefusal.
    return QStringLiteral("/Catalog/%1[. = %2]").arg(elementName_, XPathLiteral(text));
}

bool SetupList::Change(const QString& oldText, const QString& newText) {
    pugi::xml_node element = document_.selectSingleNode(EntryQuery(oldText));
    if (!element)
        return false;
    SetElementText(element, newText);
    return true;
}

bool SetupList::Remove(const QString& text) {
    pugi::xml_node element = document_.selectSingleNode(EntryQuery(text));
    if (!element)
        return false;
    // pugixml removes a node through its parent.
    element.parent().remove_child(element);
    return true;
}

QString AddRefusal(const QString& entered, const QStringList& reservedWords,
                   const QStringList& entries) {
    const QString capitals = entered.toUpper();
    const QString quoted = QLatin1Char('"') + entered + QLatin1Char('"');
    // Reserved words come first, so an entry that matches both lists gets this message.
    for (const QString& word : reservedWords)
        if (word.toUpper() == capitals)
            return quoted + QStringLiteral(" matches a reserved word and is not allowed.");
    for (const QString& entry : entries)
        if (entry.toUpper() == capitals)
            return quoted + QStringLiteral(" is already on the list.");
    return {};
}
