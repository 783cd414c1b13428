#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "catalog/IdIndex.h"

struct CatalogFileBuffer;
struct WriteFailure;

// What the layout of a saved catalog depends on.
struct SaveLayout {
    // How deep the deepest node is: the root element at 0, its children at 1, and so on.
    // Nesting too deep is written without indentation.
    int deepest = 0;
    // Whether an element's text holds a carriage return, which is written as a reference.
    bool carriageReturnInText = false;
};
SaveLayout LayoutOf(const pugi::xml_document& doc);
// A text node holding a carriage return.
bool IsCarriageReturnText(const pugi::xml_node& node);

// What the last load of a catalog document found.
struct CatalogLoadReport {
    enum class Failure { None, NotFound, NotReadable, NotWellFormed };
    Failure failure = Failure::None;
    // Why the load failed, in words for the user: "The file does not exist.", "The file
    // cannot be read: Permission denied.", "The file is not well-formed XML (line 3,
    // column 17): Error parsing end element tag."; empty after a load that worked.
    QString reason;
    // Set after a load whose document is not what the file holds: the file was no valid
    // text in its encoding, so it was read as windows-1252 or with its bad bytes replaced.
    // Says so in words for the user. Such a catalog has unsaved changes from the start.
    QString changeNotice;
    bool contentDiffersFromFile() const { return !changeNotice.isEmpty(); }
};

// The open catalog: one XML document with XPath 1.0 selection. Windows read from it and
// write through to it; there is no second copy of a listing.
class CatalogDocument {
  public:
    CatalogDocument();
    ~CatalogDocument();
    CatalogDocument(const CatalogDocument&) = delete;
    CatalogDocument& operator=(const CatalogDocument&) = delete;

    // True when the file was read and is well-formed XML; false otherwise, never throws
    // (loadReport() then says why). Reads UTF-8, UTF-16 and UTF-32 (with a byte-order mark
    // or without), and files declaring ISO-8859-1 or windows-1252. A file the parser would
    // read only in part or with values changed (a NUL character, a reference to no
    // character, an entity of a document type) is refused as not well-formed.
    bool load(const QString& path);
    // The same from bytes in memory, judged exactly as the same bytes in a file.
    bool loadBytes(const QByteArray& bytes);
    // For a catalog that is only read, never changed nor saved (the other side of a
    // comparison): loads and judges the file as load() does, but parses a large file's
    // listings in parts of about `partSize` bytes side by side, each part a document of its
    // own kept by this one. listings() then gives every listing in file order, while the
    // catalog's element (and so findItem and the XPath queries) holds only those before the
    // first part, and the document cannot be saved. A file that cannot be cut into such parts
    // is read as a whole.
    bool loadForReading(const QString& path, qsizetype partSize = qsizetype(4) << 20);
    // True when the listings are held in parts (see loadForReading).
    bool isReadInParts() const { return !parts_.empty(); }
    const CatalogLoadReport& loadReport() const { return report_; }
    // The name of the document's root element ("catalog" for a file that is no catalog
    // because its root is named so), empty when there is none.
    QString rootElementName() const;
    // Writes the whole document as UTF-8 with a declaration. The file that was there is
    // replaced only once the new one is completely written; false (with `error`) otherwise.
    bool save(const QString& path, QString* error = nullptr) const;
    bool save(const QString& path, WriteFailure* failure) const;
    // The same for a caller that has just walked the whole document and knows its layout
    // as the document stands now: finding it is a walk of its own.
    bool saveWithLayout(const QString& path, const SaveLayout& layout, WriteFailure* failure) const;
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
    // findItem for many IDs (UTF-8) at once, in their order: a null node where the catalog
    // holds no listing of that ID. The index is asked on every core; an ID it does not know
    // is looked for as findItem does, one after the other.
    std::vector<pugi::xml_node> findItems(const std::vector<QByteArray>& ids) const;
    // Whoever removes an `Item` element from the document tells it so here (RemoveListing,
    // CleanXML and loading do it themselves): the index must not keep the removed one.
    void itemsRemoved() const;
    // The same for one `Item` about to be removed; the rest of the index stays.
    void itemRemoving(pugi::xml_node item) const;
    // Whoever puts an `Item` (back) into the catalog may tell it here, so that finding it
    // by its `ID` needs no search through the listings.
    void itemAdded(pugi::xml_node item) const;
    // The listings in document order, as a walk of the whole catalog has just found them
    // (the open's): the index is made from them at the first look-up instead of from a walk
    // of its own, unless a listing is added or removed (and told so, above) before.
    void setListingsForIndex(QVector<pugi::xml_node> listings) const;

  private:
    bool loadBuffer(CatalogFileBuffer& buffer, const std::function<QByteArray()>& fileBytes);
    enum class PartedParse { Done, NotCut, Failed };
    // The in-place parse of text_ in parts (loadForReading): NotCut leaves the text as it
    // was, Failed has parsed some of it in place.
    PartedParse parseInParts(size_t size);
    bool failLoad(CatalogLoadReport::Failure failure, const QString& reason);
    pugi::xml_node scanForItem(const char* id) const;
    // From the index alone (threads may ask side by side while nothing changes the
    // document): a null node when the index does not know the listing or is not made.
    pugi::xml_node findIndexedItem(const QByteArray& id) const;
    void indexItems() const;
    void indexBeforeChange() const;
    // The file's text, parsed in place: the document's names and values point into it.
    std::unique_ptr<CatalogFileBuffer> text_;
    pugi::xml_document doc_;
    // The parts of a document read in parts, after the text they are parsed in.
    std::vector<std::unique_ptr<pugi::xml_document>> parts_;
    qsizetype partSize_ = 0;    // while a load may cut the text in parts
    bool partsFailed_ = false;  // a part of that load was parsed and failed
    CatalogLoadReport report_;
    // Listings by their `ID` (the first of each in document order).
    mutable IdIndex itemsById_;
    mutable bool itemsIndexed_ = false;
    mutable QVector<pugi::xml_node> listingsForIndex_;  // until the index is made
};

// Turns any text into an XPath 1.0 string literal denoting exactly that text.
QString XPathLiteral(const QString& text);

// Value access in the program's text type. A missing attribute reads as empty text.
QString AttributeText(pugi::xml_node element, const char* name);
void SetAttributeText(pugi::xml_node element, const char* name, const QString& value);
QString ElementText(pugi::xml_node element);
void SetElementText(pugi::xml_node element, const QString& text);

// The element's start tag as pugixml writes it, with its attributes escaped as a save
// escapes them.
std::string StartTagOf(pugi::xml_node element);

// The element's children appended to `children` in document order. The list is walked from
// both ends at once, each walk asking for the memory ahead of it (catalog/SiblingWalk.h):
// each step waits for the next node to come from memory, and two walks wait together.
void AppendChildren(pugi::xml_node parent, QVector<pugi::xml_node>& children);
inline QString NodeName(pugi::xml_node node) {
    return QString::fromUtf8(node.name());
}
