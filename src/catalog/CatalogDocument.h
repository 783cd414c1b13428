#pragma once

#include <QHash>
#include <QString>
#include <pugixml.hpp>

// The open catalog: one XML document with XPath 1.0 selection. Windows read from it and
// write through to it; there is no second copy of a listing.
class CatalogDocument {
  public:
    CatalogDocument() = default;
    CatalogDocument(const CatalogDocument&) = delete;
    CatalogDocument& operator=(const CatalogDocument&) = delete;

    // True when the file was read and is well-formed XML; false otherwise, never throws.
    // Reads UTF-8, UTF-16/32 with a byte-order mark, and files declaring ISO-8859-1 or
    // windows-1252.
    bool load(const QString& path);
    // The same from bytes in memory.
    bool loadBytes(const QByteArray& bytes);
    // Writes the whole document as UTF-8 with a declaration. The file that was there is
    // replaced only once the new one is completely written; false (with `error`) otherwise.
    bool save(const QString& path, QString* error = nullptr) const;
    // The same for a caller that has just walked the whole document and knows how deep its
    // deepest node is as the document stands now (the root element at 0, its children at 1,
    // and so on): the layout of the file depends on it, and finding it is a walk of its own.
    bool saveWithDepth(const QString& path, int deepest, QString* error = nullptr) const;
    // The document as the bytes `save` writes.
    QByteArray toBytes() const;

    // Makes the document a new empty catalog: a lone `Catalog` element.
    void createEmptyCatalog();
    void clear();

    pugi::xml_document& document() { return doc_; }
    const pugi::xml_document& document() const { return doc_; }
    // The `Catalog` root element, or a null node when the root has another name.
    pugi::xml_node catalog() const;
    // The listings: the catalog's `Item` elements, in document order.
    QVector<pugi::xml_node> listings() const;

    // The first match in document order, relative to `context` (the document when null).
    pugi::xml_node selectSingleNode(const QString& xpath, pugi::xml_node context = {}) const;
    // Every match, in document order.
    pugi::xpath_node_set selectNodes(const QString& xpath, pugi::xml_node context = {}) const;

    // The first `Item` whose `ID` is exactly `id`, or a null node. Answered from an index
    // of the listings by `ID`, made at the first call after the document was loaded.
    pugi::xml_node findItem(const QString& id) const;
    // Whoever removes an `Item` element from the document tells it so here (RemoveListing,
    // CleanXML and loading do it themselves): the index must not keep the removed one.
    void itemsRemoved() const;
    // The same for one `Item` about to be removed; the rest of the index stays.
    void itemRemoving(pugi::xml_node item) const;
    // Whoever puts an `Item` (back) into the catalog may tell it here, so that finding it
    // by its `ID` needs no search through the listings.
    void itemAdded(pugi::xml_node item) const;

  private:
    // Runs the parse; a result that is no well-formed catalog file leaves an empty document.
    template <typename Parse>
    bool Parsed(Parse parse);
    pugi::xml_node scanForItem(const char* id) const;
    void indexItems() const;
    pugi::xml_document doc_;
    // Listings by a hash of their `ID` text (the first of each in document order); every
    // hit is checked against the element itself.
    mutable QHash<size_t, pugi::xml_node> itemsById_;
    mutable bool itemsIndexed_ = false;
};

// Turns any text into an XPath 1.0 string literal denoting exactly that text.
QString XPathLiteral(const QString& text);

// Value access in the program's text type. A missing attribute reads as empty text.
QString AttributeText(pugi::xml_node element, const char* name);
void SetAttributeText(pugi::xml_node element, const char* name, const QString& value);
QString ElementText(pugi::xml_node element);
void SetElementText(pugi::xml_node element, const QString& text);

// The element's children appended to `children` in document order. The list is walked from
// both ends at once: each step waits for the next node to come from memory, and two walks
// wait together (over a catalog of 100,000 listings that saves about a tenth of the walk).
void AppendChildren(pugi::xml_node parent, QVector<pugi::xml_node>& children);
inline QString NodeName(pugi::xml_node node) {
    return QString::fromUtf8(node.name());
}
