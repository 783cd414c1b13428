#include "catalog/CatalogDocument.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>

#include "support/modGlobal.h"

namespace {

// windows-1252 code points for the bytes 0x80 to 0x9F; the rest match ISO-8859-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

enum class Declared { Other, Latin1, Cp1252 };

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

bool CatalogDocument::load(const QString& path) {
    // A failed load leaves an empty document, never the one loaded before.
    doc_.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return loadBytes(bytes);
}

bool CatalogDocument::loadBytes(const QByteArray& bytes) {
    try {
        pugi::xml_parse_result result;
        const Declared declared =
            HasByteOrderMark(bytes) ? Declared::Other : DeclaredEncoding(bytes);
        if (declared == Declared::Other) {
            result =
                doc_.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                 pugi::parse_default | pugi::parse_fragment, pugi::encoding_auto);
        } else {
            const QByteArray utf8 = EightBitToUtf8(bytes, declared);
            result =
                doc_.load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                 pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
        }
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

namespace {

// Indenting writes one tab per level on every line, so a document nested thousands of
// levels deep would grow to gigabytes. Catalogs are three levels deep: anything nested
// deeper than this is written without indentation.
constexpr int kDeepestIndented = 64;

bool NestedDeeperThan(const pugi::xml_document& doc, int levels) {
    int depth = 0;
    pugi::xml_node node = doc.first_child();
    while (node) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > levels)
                return true;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node)
            node = node.next_sibling();
    }
    return false;
}

}  // namespace

QByteArray CatalogDocument::toBytes() const {
    ByteArrayWriter writer;
    writer.bytes = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const unsigned layout =
        NestedDeeperThan(doc_, kDeepestIndented) ? pugi::format_raw : pugi::format_indent;
    doc_.save(writer, "\t", layout | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.bytes;
}

bool CatalogDocument::save(const QString& path, QString* error) const {
    const QByteArray bytes = toBytes();
    return ReplaceFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, error);
}

void CatalogDocument::createEmptyCatalog() {
    doc_.reset();
    doc_.append_child("Catalog");
}

void CatalogDocument::clear() {
    doc_.reset();
}

pugi::xml_node CatalogDocument::catalog() const {
    pugi::xml_node root = doc_.document_element();
    return std::strcmp(root.name(), "Catalog") == 0 ? root : pugi::xml_node();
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

pugi::xml_node CatalogDocument::findItem(const QString& id) const {
    const QByteArray wanted = id.toUtf8();
    for (pugi::xml_node item = catalog().child("Item"); item; item = item.next_sibling("Item"))
        if (std::strcmp(item.attribute("ID").value(), wanted.constData()) == 0)
            return item;
    return {};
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
