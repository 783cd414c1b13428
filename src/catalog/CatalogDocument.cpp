#include "catalog/CatalogDocument.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <iterator>

#include "support/modGlobal.h"

namespace {

// windows-1252 code points for the bytes 0x80 to 0x9F; the rest match ISO-8859-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class Declared { Other, Latin1, Cp1252 };

// Parsing in place, pugixml takes the buffer's last byte for its end mark, so text standing
// after the root element loses its last character and a lone stray character after the root
// would go unseen. A well-formed UTF-8 catalog ends in ">" or white space.
bool EndsLikeADocument(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return true;
    const char last = bytes.back();
    return last == '>' || last == ' ' || last == '\t' || last == '\r' || last == '\n';
}

bool IsUtf16Or32(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4));
}

bool HasByteOrderMark(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

Declared DeclaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml"))
        return Declared::Other;
    const int end = bytes.indexOf("?>");
    if (end < 0)
        return Declared::Other;
    static const QRegularExpression encoding(
        QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const QRegularExpressionMatch match = encoding.match(QString::fromLatin1(bytes.left(end)));
    if (!match.hasMatch())
        return Declared::Other;
    const QString name = match.captured(1).toLower();
    if (name == QLatin1String("windows-1252") || name == QLatin1String("cp1252") ||
        name == QLatin1String("x-cp1252"))
        return Declared::Cp1252;
    if (name == QLatin1String("iso-8859-1") || name == QLatin1String("latin1") ||
        name == QLatin1String("iso_8859-1") || name == QLatin1String("latin-1") ||
        name == QLatin1String("l1"))
        return Declared::Latin1;
    return Declared::Other;
}

QByteArray EightBitToUtf8(const QByteArray& bytes, Declared encoding) {
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (encoding == Declared::Cp1252 && b >= 0x80 && b <= 0x9F)
            text.append(QChar(kCp1252High[b - 0x80]));
        else
            text.append(QChar(b));
    }
    return text.toUtf8();
}

struct ByteArrayWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
};

// pugixml is lenient about what stands beside the root; the document is read as a fragment
// (which keeps stray top-level text) and must then hold exactly one root element and no text
// outside it to count as well-formed.
bool HasOneRootAndNoStrayText(const pugi::xml_document& doc) {
    int elements = 0;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element)
            ++elements;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return false;
    }
    return elements == 1;
}

pugi::xml_node ContextOr(const pugi::xml_document& doc, pugi::xml_node context) {
    return context ? context : pugi::xml_node(doc);
}

}  // namespace

namespace {

// The file's bytes in a buffer that pugixml can take over, read once: the document parses
// in place and keeps the buffer, so a catalog is never copied in memory on the way in.
struct FileBuffer {
    char* data = nullptr;
    size_t size = 0;
    FileBuffer() = default;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    ~FileBuffer() {
        if (data)
            pugi::get_memory_deallocation_function()(data);
    }
    char* release() {
        char* owned = data;
        data = nullptr;
        return owned;
    }
};

bool ReadWholeFile(QFile& file, FileBuffer& buffer) {
    const qint64 expected = file.size();
    if (expected <= 0) {
        // Sequential or empty files: read as they come.
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        buffer.size = size_t(bytes.size());
        buffer.data = static_cast<char*>(pugi::get_memory_allocation_function()(buffer.size + 1));
        if (!buffer.data)
            return false;
        std::memcpy(buffer.data, bytes.constData(), buffer.size);
        return true;
    }
    buffer.data = static_cast<char*>(pugi::get_memory_allocation_function()(size_t(expected)));
    if (!buffer.data)
        return false;
    qint64 done = 0;
    while (done < expected) {
        const qint64 read = file.read(buffer.data + done, expected - done);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        done += read;
    }
    buffer.size = size_t(done);
    // A file that grew while it was read is read again as a whole, the slow way.
    if (!file.atEnd()) {
        QByteArray rest = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        char* grown = static_cast<char*>(
            pugi::get_memory_allocation_function()(buffer.size + size_t(rest.size())));
        if (!grown)
            return false;
        std::memcpy(grown, buffer.data, buffer.size);
        std::memcpy(grown + buffer.size, rest.constData(), size_t(rest.size()));
        pugi::get_memory_deallocation_function()(buffer.release());
        buffer.data = grown;
        buffer.size += size_t(rest.size());
    }
    return file.error() == QFileDevice::NoError;
}

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_fragment;

}  // namespace

template <typename Parse>
bool CatalogDocument::Parsed(Parse parse) {
    try {
        const pugi::xml_parse_result result = parse();
        if (!result || !HasOneRootAndNoStrayText(doc_)) {
            doc_.reset();
            return false;
        }
        return true;
    } catch (...) {
        doc_.reset();
        return false;
    }
}

bool CatalogDocument::load(const QString& path) {
    // A failed load leaves an empty document, never the one loaded before.
    doc_.reset();
    itemsRemoved();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FileBuffer buffer;
    if (!ReadWholeFile(file, buffer))
        return false;
    file.close();
    const QByteArray bytes = QByteArray::fromRawData(buffer.data, qsizetype(buffer.size));
    const bool utf8 = !IsUtf16Or32(bytes) &&
                      (HasByteOrderMark(bytes) || DeclaredEncoding(bytes) == Declared::Other);
    if (utf8 && !EndsLikeADocument(bytes))
        return false;
    if (utf8)
        return Parsed([&] {
            return doc_.load_buffer_inplace_own(buffer.release(), bytes.size(), kParseOptions,
                                                pugi::encoding_auto);
        });
    return loadBytes(bytes);
}

bool CatalogDocument::loadBytes(const QByteArray& bytes) {
    itemsRemoved();
    const Declared declared = HasByteOrderMark(bytes) ? Declared::Other : DeclaredEncoding(bytes);
    return Parsed([&] {
        if (declared == Declared::Other)
            return doc_.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                    kParseOptions, pugi::encoding_auto);
        const QByteArray utf8 = EightBitToUtf8(bytes, declared);
        return doc_.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()), kParseOptions,
                                pugi::encoding_utf8);
    });
}

namespace {

// Writes pugixml's output straight into the file in large blocks (pugixml hands over a few
// kilobytes at a time), keeping the first failure.
class FileWriter : public pugi::xml_writer {
  public:
    explicit FileWriter(QIODevice& target) : file_(target) { block_.reserve(kBlock); }
    void write(const void* data, size_t size) override {
        block_.append(static_cast<const char*>(data), qsizetype(size));
        if (block_.size() >= kBlock)
            flush();
    }
    // True when everything handed over is in the file.
    bool finish() {
        flush();
        return !failed_;
    }

  private:
    static constexpr qsizetype kBlock = 1 << 20;
    void flush() {
        if (!failed_ && !block_.isEmpty() && file_.write(block_) != block_.size())
            failed_ = true;
        block_.resize(0);  // keeps the block's memory for the next one
    }
    QIODevice& file_;
    QByteArray block_;
    bool failed_ = false;
};

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Indenting writes one tab per level on every line, so a document nested thousands of
// levels deep would grow to gigabytes. Catalogs are three levels deep: anything nested
// deeper than this is written without indentation.
constexpr int kDeepestIndented = 64;

bool NestedDeeperThan(const pugi::xml_document& doc, int levels) {
    // pugixml's own walk: it visits the nodes without a call into the library for each step.
    struct DepthWalker : pugi::xml_tree_walker {
        int levels = 0;
        bool deeper = false;
        bool for_each(pugi::xml_node&) override {
            deeper = depth() > levels;
            return !deeper;
        }
    } walker;
    walker.levels = levels;
    pugi::xml_node whole = doc;
    whole.traverse(walker);
    return walker.deeper;
}

unsigned SaveFormat(bool tooDeep) {
    return (tooDeep ? pugi::format_raw : pugi::format_indent) | pugi::format_no_declaration;
}

unsigned SaveFormat(const pugi::xml_document& doc) {
    return SaveFormat(NestedDeeperThan(doc, kDeepestIndented));
}

bool SaveToFile(const pugi::xml_document& doc, const QString& path, unsigned format,
                QString* error) {
    return ReplaceFile(
        path,
        [&](QIODevice& file) {
            FileWriter writer(file);
            writer.write(kDeclaration, sizeof kDeclaration - 1);
            doc.save(writer, "\t", format, pugi::encoding_utf8);
            return writer.finish();
        },
        error);
}

}  // namespace

QByteArray CatalogDocument::toBytes() const {
    ByteArrayWriter writer;
    writer.bytes = QByteArray(kDeclaration);
    doc_.save(writer, "\t", SaveFormat(doc_), pugi::encoding_utf8);
    return writer.bytes;
}

bool CatalogDocument::save(const QString& path, QString* error) const {
    return SaveToFile(doc_, path, SaveFormat(doc_), error);
}

bool CatalogDocument::saveWithDepth(const QString& path, int deepest, QString* error) const {
    return SaveToFile(doc_, path, SaveFormat(deepest > kDeepestIndented), error);
}

void CatalogDocument::createEmptyCatalog() {
    doc_.reset();
    itemsRemoved();
    doc_.append_child("Catalog");
}

void CatalogDocument::clear() {
    doc_.reset();
    itemsRemoved();
}

pugi::xml_node CatalogDocument::catalog() const {
    pugi::xml_node root = doc_.document_element();
    return std::strcmp(root.name(), "Catalog") == 0 ? root : pugi::xml_node();
}

QVector<pugi::xml_node> CatalogDocument::listings() const {
    QVector<pugi::xml_node> children;
    AppendChildren(catalog(), children);
    children.removeIf([](pugi::xml_node node) {
        return node.type() != pugi::node_element || std::strcmp(node.name(), "Item") != 0;
    });
    return children;
}

void AppendChildren(pugi::xml_node parent, QVector<pugi::xml_node>& children) {
    QVector<pugi::xml_node> fromTheEnd;
    pugi::xml_node front = parent.first_child();
    pugi::xml_node back = parent.last_child();
    while (front) {
        children << front;
        if (front == back)
            break;
        fromTheEnd << back;
        front = front.next_sibling();
        if (front == back)
            break;
        back = back.previous_sibling();
    }
    children.reserve(children.size() + fromTheEnd.size());
    std::copy(fromTheEnd.rbegin(), fromTheEnd.rend(), std::back_inserter(children));
}

pugi::xml_node CatalogDocument::selectSingleNode(const QString& xpath,
                                                 pugi::xml_node context) const {
    const QByteArray query = xpath.toUtf8();
    return ContextOr(doc_, context).select_node(query.constData()).node();
}

pugi::xpath_node_set CatalogDocument::selectNodes(const QString& xpath,
                                                  pugi::xml_node context) const {
    const QByteArray query = xpath.toUtf8();
    return ContextOr(doc_, context).select_nodes(query.constData());
}

namespace {
size_t IdHash(const char* id) {
    return qHashBits(id, std::strlen(id));
}
}  // namespace

pugi::xml_node CatalogDocument::scanForItem(const char* id) const {
    for (pugi::xml_node item = catalog().child("Item"); item; item = item.next_sibling("Item"))
        if (std::strcmp(item.attribute("ID").value(), id) == 0)
            return item;
    return {};
}

void CatalogDocument::indexItems() const {
    itemsById_.clear();
    const QVector<pugi::xml_node> items = listings();
    itemsById_.reserve(items.size());
    for (const pugi::xml_node item : items) {
        const size_t hash = IdHash(item.attribute("ID").value());
        if (!itemsById_.contains(hash))  // the first of an identifier is the one looked for
            itemsById_.insert(hash, item);
    }
    itemsIndexed_ = true;
}

void CatalogDocument::itemsRemoved() const {
    itemsById_.clear();
    itemsIndexed_ = false;
}

void CatalogDocument::itemRemoving(pugi::xml_node item) const {
    const auto known = itemsById_.constFind(IdHash(item.attribute("ID").value()));
    if (known != itemsById_.constEnd() && *known == item)
        itemsById_.erase(known);
}

void CatalogDocument::itemAdded(pugi::xml_node item) const {
    if (!itemsIndexed_ || !item)
        return;
    // An identifier that is known already keeps its first listing.
    const size_t hash = IdHash(item.attribute("ID").value());
    if (!itemsById_.contains(hash))
        itemsById_.insert(hash, item);
}

pugi::xml_node CatalogDocument::findItem(const QString& id) const {
    const QByteArray wanted = id.toUtf8();
    if (!itemsIndexed_)
        indexItems();
    const auto known = itemsById_.constFind(IdHash(wanted.constData()));
    if (known != itemsById_.constEnd()) {
        const pugi::xml_node item = *known;
        if (item.parent() == catalog() && std::strcmp(item.name(), "Item") == 0 &&
            std::strcmp(item.attribute("ID").value(), wanted.constData()) == 0)
            return item;
    }
    // A listing added since the index was made, or two identifiers of one hash.
    const pugi::xml_node item = scanForItem(wanted.constData());
    if (item && known == itemsById_.constEnd())
        itemsById_.insert(IdHash(wanted.constData()), item);
    return item;
}

namespace {

// XPath engines limit how many arguments and nested calls one query may hold, so a text
// with many quotation marks of both kinds is joined by concat calls of a few pieces each,
// nested as a tree.
constexpr int kPiecesPerConcat = 32;

QString JoinWithConcat(QStringList pieces) {
    while (pieces.size() > 1) {
        QStringList joined;
        for (int i = 0; i < pieces.size(); i += kPiecesPerConcat) {
            const QStringList group = pieces.mid(i, kPiecesPerConcat);
            joined << (group.size() == 1 ? group.first()
                                         : QStringLiteral("concat(") +
                                               group.join(QLatin1Char(',')) + QLatin1Char(')'));
        }
        pieces = joined;
    }
    return pieces.first();
}

}  // namespace

QString XPathLiteral(const QString& text) {
    const QChar apostrophe(QLatin1Char('\''));
    const QChar quote(QLatin1Char('"'));
    if (!text.contains(apostrophe))
        return apostrophe + text + apostrophe;
    if (!text.contains(quote))
        return quote + text + quote;
    // Both kinds: the longest runs that lack one kind of mark, each quoted with that mark.
    QStringList pieces;
    int start = 0;
    while (start < text.size()) {
        const QChar mark = text[start] == apostrophe ? quote : apostrophe;
        int end = start;
        while (end < text.size() && text[end] != mark)
            ++end;
        pieces << mark + text.mid(start, end - start) + mark;
        start = end;
    }
    return JoinWithConcat(pieces);
}

QString AttributeText(pugi::xml_node element, const char* name) {
    return QString::fromUtf8(element.attribute(name).value());
}

void SetAttributeText(pugi::xml_node element, const char* name, const QString& value) {
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        attribute = element.append_attribute(name);
    attribute.set_value(value.toUtf8().constData());
}

QString ElementText(pugi::xml_node element) {
    return QString::fromUtf8(element.text().get());
}

void SetElementText(pugi::xml_node element, const QString& text) {
    while (element.first_child())
        element.remove_child(element.first_child());
    if (!text.isEmpty())
        element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}
