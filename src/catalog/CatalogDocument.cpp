#include "catalog/CatalogDocument.h"

#include <sys/stat.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/CatalogFileText.h"
#include "catalog/DocumentMemory.h"
#include "catalog/SiblingWalk.h"

#include "support/FileReplace.h"
#include "support/ParallelFor.h"
#include "support/RoundWriter.h"

namespace {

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

// The file's bytes in a buffer that pugixml can take over, read once: the document parses
// in place and keeps the buffer, so a catalog is never copied in memory on the way in.
// One byte more than the text is allocated: parsing in place, pugixml takes the buffer's
// last byte for its end mark, and a line break there is one that no document misses. The
// document's values point into the buffer, so it lives as long as the document.
//
// The buffer is the document's memory (DocumentMemory): a large file's comes in the system's
// large pages where it has them. The parse and every later reading of values go all over
// the buffer, and with pages of 4 KB nearly every step misses the processor's table of pages
// (a catalog of 100,000 listings parses in about three quarters of the time).
struct CatalogFileBuffer {
    char* data = nullptr;
    size_t size = 0;
    CatalogFileBuffer() = default;
    CatalogFileBuffer(const CatalogFileBuffer&) = delete;
    CatalogFileBuffer& operator=(const CatalogFileBuffer&) = delete;
    ~CatalogFileBuffer() { free(); }
    bool allocate(size_t textSize) {
        free();
        data = static_cast<char*>(DocumentMemory::allocate(textSize + 1));
        size = data ? textSize : 0;
        return data != nullptr;
    }
    bool assign(const char* text, size_t textSize) {
        if (!allocate(textSize))
            return false;
        std::memcpy(data, text, textSize);
        return true;
    }
    void swap(CatalogFileBuffer& other) {
        std::swap(data, other.data);
        std::swap(size, other.size);
    }
    QByteArrayView text() const { return QByteArrayView(data, qsizetype(size)); }

  private:
    void free() {
        if (data)
            DocumentMemory::deallocate(std::exchange(data, nullptr));
    }
};

CatalogDocument::CatalogDocument() = default;
CatalogDocument::~CatalogDocument() = default;

namespace {

// Copying a large file out of the system's cache takes one core about a fifth of a second
// for each gigabyte: its parts are read side by side into `data`, each through a file of its
// own. False for a small file, and when a part came short (the file changed meanwhile) or
// could not be read.
bool ReadInPartsSideBySide(const QFile& file, char* data, qint64 size) {
    constexpr qint64 kSmallestPart = qint64(8) << 20;
    const int parts = RangeCount(int(std::min<qint64>(size / kSmallestPart, 1 << 20)), 1);
    if (parts < 2)
        return false;
    const qint64 partSize = (size + parts - 1) / parts;
    std::vector<char> complete(size_t(parts), 0);
    ParallelFor(parts, parts, [&](int part, int, int) {
        const qint64 from = part * partSize;
        const qint64 to = std::min(size, from + partSize);
        QFile own(file.fileName());
        if (!own.open(QIODevice::ReadOnly) || !own.seek(from))
            return;
        qint64 done = from;
        while (done < to) {
            const qint64 read = own.read(data + done, to - done);
            if (read <= 0)
                return;
            done += read;
        }
        complete[size_t(part)] = 1;
    });
    return std::all_of(complete.begin(), complete.end(), [](char ok) { return ok != 0; });
}

bool ReadWholeFile(QFile& file, CatalogFileBuffer& buffer) {
    const qint64 expected = file.size();
    if (expected <= 0) {
        // Sequential or empty files: read as they come.
        const QByteArray bytes = file.readAll();
        return file.error() == QFileDevice::NoError &&
               buffer.assign(bytes.constData(), size_t(bytes.size()));
    }
    if (!buffer.allocate(size_t(expected)))
        return false;
    qint64 done = 0;
    if (ReadInPartsSideBySide(file, buffer.data, expected)) {
        done = expected;
    } else {
        while (done < expected) {
            const qint64 read = file.read(buffer.data + done, expected - done);
            if (read < 0)
                return false;
            if (read == 0)
                break;
            done += read;
        }
    }
    buffer.size = size_t(done);
    if (!file.seek(done))
        return false;
    // A file that grew while it was read is read again as a whole, the slow way.
    if (!file.atEnd()) {
        QByteArray whole = QByteArray(buffer.data, qsizetype(buffer.size)) + file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        return buffer.assign(whole.constData(), size_t(whole.size()));
    }
    return file.error() == QFileDevice::NoError;
}

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_fragment;

QString NotWellFormed(QByteArrayView text, qsizetype offset, const QString& description) {
    QString what = description;
    if (!what.isEmpty())
        what[0] = what[0].toUpper();
    return QStringLiteral("The file is not well-formed XML (%1): %2.")
        .arg(PlaceText(PlaceOf(text, offset)), what);
}

}  // namespace

bool CatalogDocument::failLoad(CatalogLoadReport::Failure failure, const QString& reason) {
    doc_.reset();
    parts_.clear();
    text_.reset();
    DocumentMemory::trim();
    itemsRemoved();
    report_ = CatalogLoadReport();
    report_.failure = failure;
    report_.reason = reason;
    return false;
}

bool CatalogDocument::load(const QString& path) {
    // A failed load leaves an empty document, never the one loaded before.
    clear();
    report_ = CatalogLoadReport();
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return failLoad(CatalogLoadReport::Failure::NotFound,
                            QStringLiteral("The file does not exist."));
        return failLoad(CatalogLoadReport::Failure::NotReadable,
                        QStringLiteral("The file cannot be read: %1.").arg(qt_error_string(error)));
    }
    if (S_ISDIR(info.st_mode))
        return failLoad(CatalogLoadReport::Failure::NotReadable,
                        QStringLiteral("It is a folder, not a file."));
    QFile file(path);
    CatalogFileBuffer buffer;
    if (!file.open(QIODevice::ReadOnly) || !ReadWholeFile(file, buffer))
        return failLoad(CatalogLoadReport::Failure::NotReadable,
                        QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
    file.close();
    // Parsing in place changes the buffer: the place of a parse error is found in the file.
    return loadBuffer(buffer, [&] {
        QFile again(path);
        return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
    });
}

bool CatalogDocument::loadBytes(const QByteArray& bytes) {
    clear();
    report_ = CatalogLoadReport();
    CatalogFileBuffer buffer;
    if (!buffer.assign(bytes.constData(), size_t(bytes.size())))
        return failLoad(CatalogLoadReport::Failure::NotReadable,
                        QStringLiteral("There is not enough memory to read the file."));
    return loadBuffer(buffer, [&] { return bytes; });
}

bool CatalogDocument::loadBuffer(CatalogFileBuffer& buffer,
                                 const std::function<QByteArray()>& fileBytes) {
    const CatalogFileText text = ReadCatalogFileText(buffer.text());
    if (!text.asIs && !buffer.assign(text.utf8.constData(), size_t(text.utf8.size())))
        return failLoad(CatalogLoadReport::Failure::NotReadable,
                        QStringLiteral("There is not enough memory to read the file."));
    if (!text.refusal.isEmpty())
        return failLoad(CatalogLoadReport::Failure::NotWellFormed,
                        NotWellFormed(buffer.text(), text.refusalAt, text.refusal));
    const size_t size = buffer.size;
    buffer.data[size] = '\n';
    text_ = std::make_unique<CatalogFileBuffer>();
    text_->swap(buffer);
    // A catalog's nodes take up to about 1.5 times its text (less with long set lists and
    // comments, which stay in the text): that much is made ready on the other cores as the
    // parse, on one, goes on, so that it does not wait for the system to clear pages; what it
    // did not need goes back once it is done.
    DocumentMemory::prepare(size + size / 2);
    if (partSize_ > 0) {
        const PartedParse parted = parseInParts(size);
        if (parted == PartedParse::Done) {
            report_.changeNotice = text.changeNotice;
            return true;
        }
        if (parted == PartedParse::Failed) {
            partsFailed_ = true;  // read again, as a whole
            return failLoad(CatalogLoadReport::Failure::NotWellFormed, QString());
        }
    }
    pugi::xml_parse_result result;
    try {
        result =
            doc_.load_buffer_inplace(text_->data, size + 1, kParseOptions, pugi::encoding_utf8);
    } catch (...) {
        return failLoad(CatalogLoadReport::Failure::NotReadable,
                        QStringLiteral("There is not enough memory to read the file."));
    }
    DocumentMemory::trim();
    if (!result) {
        const QByteArray original = text.asIs ? fileBytes() : text.utf8;
        return failLoad(CatalogLoadReport::Failure::NotWellFormed,
                        NotWellFormed(original, qsizetype(result.offset),
                                      QString::fromUtf8(result.description())));
    }
    if (!HasOneRootAndNoStrayText(doc_))
        return failLoad(CatalogLoadReport::Failure::NotWellFormed,
                        QStringLiteral("The file is not well-formed XML: it must hold exactly "
                                       "one element at its top, and no text outside it."));
    report_.changeNotice = text.changeNotice;
    return true;
}

bool CatalogDocument::loadForReading(const QString& path, qsizetype partSize) {
    partSize_ = partSize;
    partsFailed_ = false;
    const bool loaded = load(path);
    partSize_ = 0;
    // Some part was no whole run of the catalog's children (a cut inside a listing, a
    // comment or a value): its text was parsed in place, so the file is read again.
    if (std::exchange(partsFailed_, false))
        return load(path);
    return loaded;
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The next start of an `Item` element in [from, to) that follows white space: where a part
// of the catalog's children may begin. Null when there is none.
const char* NextListingStart(const char* from, const char* to) {
    const std::string_view text(from, size_t(to - from));
    constexpr std::string_view kTag("<Item");
    for (size_t at = text.find(kTag); at != std::string_view::npos; at = text.find(kTag, at + 1)) {
        const char* start = from + at;
        const char after = start + kTag.size() < to ? start[kTag.size()] : '\0';
        if (IsSpace(start[-1]) && (IsSpace(after) || after == '>' || after == '/'))
            return start;
    }
    return nullptr;
}

// Where the catalog's end tag starts when it is the file's last tag, follows white space and
// only white space follows it; 0 when not.
size_t CatalogEndTag(const char* text, size_t size) {
    constexpr std::string_view kTag("</Catalog");
    size_t end = size;
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    if (end == 0 || text[end - 1] != '>')
        return 0;
    --end;
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    if (end <= kTag.size() || std::string_view(text + end - kTag.size(), kTag.size()) != kTag)
        return 0;
    const size_t start = end - kTag.size();
    return start > 0 && IsSpace(text[start - 1]) ? start : 0;
}

}  // namespace

// The text is cut before listings, a part about every partSize_ bytes. The head (the text
// before the first cut, with the catalog's end tag) is parsed from a copy: a head that is
// no catalog leaves the text untouched for the parse as a whole. Each part is then parsed in
// place, side by side; each must be a whole run of the catalog's children, which it is
// unless a cut fell inside a listing, a comment or a value, and then its parse fails.
// Parsing in place, pugixml takes a part's last byte for its end mark: every cut follows
// white space, so no part loses more than that.
CatalogDocument::PartedParse CatalogDocument::parseInParts(size_t size) {
    const char* text = text_->data;
    const size_t partSize = size_t(partSize_);
    const size_t endTag = CatalogEndTag(text, size);
    if (endTag == 0 || size < 2 * partSize)
        return PartedParse::NotCut;
    std::vector<size_t> cuts;
    for (size_t from = partSize; from < endTag;) {
        const char* start = NextListingStart(text + from, text + endTag);
        if (!start)
            break;
        cuts.push_back(size_t(start - text));
        from = cuts.back() + partSize;
    }
    if (cuts.empty())
        return PartedParse::NotCut;
    const std::string head = std::string(text, cuts.front()) + "</Catalog>";
    try {
        if (!doc_.load_buffer(head.data(), head.size(), kParseOptions, pugi::encoding_utf8) ||
            !HasOneRootAndNoStrayText(doc_) || !catalog()) {
            doc_.reset();
            return PartedParse::NotCut;
        }
    } catch (...) {
        doc_.reset();
        return PartedParse::NotCut;
    }
    cuts.push_back(endTag);
    const int partCount = int(cuts.size()) - 1;
    // A part that did not parse stays null.
    std::vector<std::unique_ptr<pugi::xml_document>> parts(static_cast<size_t>(partCount));
    ParallelFor(partCount, RangeCount(partCount, 1), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            try {
                auto part = std::make_unique<pugi::xml_document>();
                char* from = text_->data + cuts[size_t(i)];
                const size_t length = cuts[size_t(i) + 1] - cuts[size_t(i)];
                if (part->load_buffer_inplace(from, length, kParseOptions, pugi::encoding_utf8))
                    parts[size_t(i)] = std::move(part);
            } catch (...) {
            }
        }
    });
    if (std::find(parts.begin(), parts.end(), nullptr) != parts.end()) {
        doc_.reset();
        return PartedParse::Failed;
    }
    parts_ = std::move(parts);
    return PartedParse::Done;
}

QString CatalogDocument::rootElementName() const {
    return QString::fromUtf8(doc_.document_element().name());
}

namespace {

// Writes pugixml's output straight into the file in large blocks (pugixml hands over a few
// kilobytes at a time), keeping the first failure.
class FileWriter : public pugi::xml_writer {
  public:
    explicit FileWriter(QIODevice& target) : file_(target) { block_.reserve(kBlock); }
    void write(const void* data, size_t size) override {
        if (qsizetype(size) >= kLargePiece) {
            // Copied into the block, a large piece would only cost the time of the copy.
            flush();
            if (!failed_ &&
                file_.write(static_cast<const char*>(data), qsizetype(size)) != qsizetype(size))
                failed_ = true;
            return;
        }
        block_.append(static_cast<const char*>(data), qsizetype(size));
        if (block_.size() >= kBlock)
            flush();
    }
    // False once something handed over could not be written.
    bool good() const { return !failed_; }
    // True when everything handed over is in the file.
    bool finish() {
        flush();
        return !failed_;
    }

  private:
    static constexpr qsizetype kBlock = 1 << 20;
    static constexpr qsizetype kLargePiece = 64 << 10;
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

// pugixml writes a carriage return in element text as it is, and every XML reader takes it
// for a line break ("a\r\nb" comes back as "a\nb"): it is written as a character reference.
// pugixml's output holds no other carriage return (attribute values have theirs written as
// references already), except within CDATA sections, where no reference is read: a section
// holding one is written as plain text, which reads back as the same text.
QByteArray WithCarriageReturnsReferenced(const pugi::xml_document& doc, unsigned format) {
    pugi::xml_document copy;
    copy.reset(doc);
    struct CdataWalker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node> sections;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_cdata && IsCarriageReturnText(node))
                sections.push_back(node);
            return true;
        }
    } walker;
    copy.traverse(walker);
    for (pugi::xml_node section : walker.sections) {
        section.parent().insert_child_before(pugi::node_pcdata, section).set_value(section.value());
        section.parent().remove_child(section);
    }
    ByteArrayWriter writer;
    copy.save(writer, "\t", format, pugi::encoding_utf8);
    QByteArray out(kDeclaration);
    out.reserve(writer.bytes.size() + 64);
    for (const char c : writer.bytes) {
        if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    return out;
}

unsigned SaveFormat(const SaveLayout& layout) {
    return (layout.deepest > kDeepestIndented ? pugi::format_raw : pugi::format_indent) |
           pugi::format_no_declaration;
}

QByteArray DocumentBytes(const pugi::xml_document& doc, const SaveLayout& layout) {
    if (layout.carriageReturnInText)
        return WithCarriageReturnsReferenced(doc, SaveFormat(layout));
    ByteArrayWriter writer;
    writer.bytes = QByteArray(kDeclaration);
    doc.save(writer, "\t", SaveFormat(layout), pugi::encoding_utf8);
    return writer.bytes;
}

// pugixml writes a document on one thread. The children of an indented catalog are written
// side by side instead, a run of them at a time, each child as pugixml writes it at its depth
// (a tab, the child, a line break), and the runs go into the file in order while the next one
// is written: the bytes are those of pugixml's save. Only for a root that holds elements alone
// (text beside them changes how pugixml indents the next one): fits() says so.
class ChildrenSideBySide {
  public:
    explicit ChildrenSideBySide(const pugi::xml_document& doc) {
        root_ = doc.document_element();
        if (!root_ || root_.first_child().empty() || root_.previous_sibling() ||
            root_.next_sibling())
            return;
        AppendChildren(root_, children_);
        for (const pugi::xml_node& child : children_)
            if (child.type() != pugi::node_element)
                return;
        fits_ = true;
    }
    bool fits() const { return fits_; }

    bool write(FileWriter& writer) const {
        writer.write(kDeclaration, sizeof kDeclaration - 1);
        const std::string start = StartTagOf(root_);
        writer.write(start.data(), start.size());
        writer.write("\n", 1);
        {
            RoundWriter runs([&writer](const QByteArray& piece) {
                writer.write(piece.constData(), size_t(piece.size()));
                return writer.good();
            });
            const int count = int(children_.size());
            for (int first = 0; first < count; first += kChildrenAtOnce)
                if (!runs.start(print(first, std::min(count, first + kChildrenAtOnce))))
                    break;  // the file is not finished: finish() says so
        }
        const std::string end = std::string("</") + root_.name() + ">\n";
        writer.write(end.data(), end.size());
        return writer.finish();
    }

  private:
    // The children [first, end) as pieces of text, printed side by side.
    std::vector<QByteArray> print(int first, int end) const {
        const int pieces = (end - first + kPieceChildren - 1) / kPieceChildren;
        std::vector<QByteArray> printed(static_cast<size_t>(pieces));
        ParallelFor(pieces, pieces, [&](int, int begin, int last) {
            for (int p = begin; p < last; ++p) {
                ByteArrayWriter piece;
                const int from = first + p * kPieceChildren;
                for (int c = from; c < std::min(end, from + kPieceChildren); ++c)
                    children_[c].print(piece, "\t", pugi::format_indent, pugi::encoding_utf8, 1);
                printed[size_t(p)] = std::move(piece.bytes);
            }
        });
        return printed;
    }

    static constexpr int kPieceChildren = 1000;
    static constexpr int kChildrenAtOnce = 64 * kPieceChildren;  // about 25 MB of catalog

    pugi::xml_node root_;
    QVector<pugi::xml_node> children_;
    bool fits_ = false;
};

bool SaveToFile(const pugi::xml_document& doc, const QString& path, const SaveLayout& layout,
                WriteFailure* failure) {
    return ReplaceFile(
        path,
        [&](QIODevice& file) {
            if (layout.carriageReturnInText) {
                const QByteArray bytes = DocumentBytes(doc, layout);
                return file.write(bytes) == bytes.size();
            }
            FileWriter writer(file);
            if (!(SaveFormat(layout) & pugi::format_raw)) {
                const ChildrenSideBySide children(doc);
                if (children.fits())
                    return children.write(writer);
            }
            writer.write(kDeclaration, sizeof kDeclaration - 1);
            doc.save(writer, "\t", SaveFormat(layout), pugi::encoding_utf8);
            return writer.finish();
        },
        failure);
}

bool ToText(bool saved, const WriteFailure& failure, QString* error) {
    if (!saved && error)
        *error = FailureReason(failure, QStringLiteral("catalog"));
    return saved;
}

}  // namespace

bool IsCarriageReturnText(const pugi::xml_node& node) {
    return (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) &&
           std::strchr(node.value(), '\r') != nullptr;
}

SaveLayout LayoutOf(const pugi::xml_document& doc) {
    // pugixml's own walk: it visits the nodes without a call into the library for each step.
    struct LayoutWalker : pugi::xml_tree_walker {
        SaveLayout layout;
        bool for_each(pugi::xml_node& node) override {
            layout.deepest = std::max(layout.deepest, depth());
            layout.carriageReturnInText = layout.carriageReturnInText || IsCarriageReturnText(node);
            return true;
        }
    } walker;
    pugi::xml_node whole = doc;
    whole.traverse(walker);
    return walker.layout;
}

QByteArray CatalogDocument::toBytes() const {
    return DocumentBytes(doc_, LayoutOf(doc_));
}

bool CatalogDocument::save(const QString& path, QString* error) const {
    WriteFailure failure;
    return ToText(save(path, &failure), failure, error);
}

bool CatalogDocument::save(const QString& path, WriteFailure* failure) const {
    return saveWithLayout(path, LayoutOf(doc_), failure);
}

bool CatalogDocument::saveWithLayout(const QString& path, const SaveLayout& layout,
                                     WriteFailure* failure) const {
    // Its element holds only some of its listings: written, the others would be lost.
    if (isReadInParts()) {
        if (failure)
            failure->reason =
                QStringLiteral("A catalog read only for its listings is not written.");
        return false;
    }
    return SaveToFile(doc_, path, layout, failure);
}

void CatalogDocument::createEmptyCatalog() {
    doc_.reset();
    parts_.clear();
    text_.reset();
    itemsRemoved();
    doc_.append_child("Catalog");
}

void CatalogDocument::clear() {
    doc_.reset();
    parts_.clear();
    text_.reset();
    itemsRemoved();
}

pugi::xml_node CatalogDocument::catalog() const {
    pugi::xml_node root = doc_.document_element();
    return std::strcmp(root.name(), "Catalog") == 0 ? root : pugi::xml_node();
}

QVector<pugi::xml_node> CatalogDocument::listings() const {
    QVector<pugi::xml_node> children;
    AppendChildren(catalog(), children);
    for (const std::unique_ptr<pugi::xml_document>& part : parts_)
        for (pugi::xml_node child : part->children())
            children << child;
    // Which children are listings is read on every core: each child lies far from the last.
    const int count = int(children.size());
    std::vector<char> isListing(children.size());
    ParallelFor(count, RangeCount(count, 16384), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i) {
            const pugi::xml_node node = children[i];
            isListing[size_t(i)] =
                node.type() == pugi::node_element && std::strcmp(node.name(), "Item") == 0;
        }
    });
    qsizetype kept = 0;
    for (int i = 0; i < count; ++i)
        if (isListing[size_t(i)])
            children[kept++] = children[i];
    children.resize(kept);
    return children;
}

std::string StartTagOf(pugi::xml_node element) {
    // A copy without children prints as an empty element: <Catalog .../> when printed raw.
    pugi::xml_document shell;
    pugi::xml_node copy = shell.append_child(element.name());
    for (pugi::xml_attribute attribute : element.attributes())
        copy.append_copy(attribute);
    ByteArrayWriter tag;
    copy.print(tag, "", pugi::format_raw, pugi::encoding_utf8);
    std::string text = tag.bytes.toStdString();
    text.resize(text.size() - std::strlen("/>"));
    return text + ">";
}

void AppendChildren(pugi::xml_node parent, QVector<pugi::xml_node>& children) {
    QVector<pugi::xml_node> fromTheEnd;
    WalkFromBothEnds(
        parent, [&](pugi::xml_node child) { children << child; },
        [&](pugi::xml_node child) { fromTheEnd << child; });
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

pugi::xml_node CatalogDocument::scanForItem(const char* id) const {
    for (pugi::xml_node item = catalog().child("Item"); item; item = item.next_sibling("Item"))
        if (std::strcmp(item.attribute("ID").value(), id) == 0)
            return item;
    return {};
}

void CatalogDocument::indexItems() const {
    // The first of an identifier is the one looked for.
    const QVector<pugi::xml_node> walked = std::exchange(listingsForIndex_, {});
    itemsById_.fill(walked.isEmpty() ? listings() : walked);
    itemsIndexed_ = true;
}

void CatalogDocument::setListingsForIndex(QVector<pugi::xml_node> listings) const {
    if (!itemsIndexed_)
        listingsForIndex_ = std::move(listings);
}

void CatalogDocument::itemsRemoved() const {
    itemsById_.clear();
    itemsIndexed_ = false;
    listingsForIndex_.clear();
}

// The listings the open walked are every listing until one is added or removed: the index is
// made from them then, before the change, where it would otherwise be made at the next
// look-up from a walk of its own (a tenth of a second at a million listings).
void CatalogDocument::indexBeforeChange() const {
    if (!itemsIndexed_ && !listingsForIndex_.isEmpty())
        indexItems();
}

void CatalogDocument::itemRemoving(pugi::xml_node item) const {
    indexBeforeChange();
    itemsById_.removeIf(IdIndex::Hash(item.attribute("ID").value()), item);
}

void CatalogDocument::itemAdded(pugi::xml_node item) const {
    indexBeforeChange();
    if (!itemsIndexed_ || !item)
        return;
    // An identifier that is known already keeps its first listing.
    itemsById_.insertNew(IdIndex::Hash(item.attribute("ID").value()), item);
}

pugi::xml_node CatalogDocument::findItem(const QString& id) const {
    const QByteArray wanted = id.toUtf8();
    if (!itemsIndexed_)
        indexItems();
    if (const pugi::xml_node item = findIndexedItem(wanted))
        return item;
    // A listing added since the index was made, or two identifiers of one hash.
    const pugi::xml_node item = scanForItem(wanted.constData());
    if (item)
        itemsById_.insertNew(IdIndex::Hash(wanted.constData()), item);
    return item;
}

std::vector<pugi::xml_node> CatalogDocument::findItems(const std::vector<QByteArray>& ids) const {
    if (!itemsIndexed_)
        indexItems();
    const int count = int(ids.size());
    std::vector<pugi::xml_node> items(ids.size());
    ParallelFor(count, RangeCount(count, 1000), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            items[size_t(i)] = findIndexedItem(ids[size_t(i)]);
    });
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i])
            items[i] = findItem(QString::fromUtf8(ids[i]));
    return items;
}

pugi::xml_node CatalogDocument::findIndexedItem(const QByteArray& id) const {
    if (!itemsIndexed_)
        return {};
    const pugi::xml_node item = itemsById_.value(IdIndex::Hash(id.constData()));
    if (item && item.parent() == catalog() && std::strcmp(item.name(), "Item") == 0 &&
        std::strcmp(item.attribute("ID").value(), id.constData()) == 0)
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
    // The first level of concat calls is written straight from the text: a text of many
    // marks has many pieces, and one string for each would cost more than the rest.
    QStringList groups;
    QString group;
    int inGroup = 0;
    const auto closeGroup = [&] {
        if (inGroup > 1)
            group += QLatin1Char(')');
        groups << group;
        group.clear();
        inGroup = 0;
    };
    const QStringView whole(text);
    int start = 0;
    while (start < text.size()) {
        const QChar mark = text[start] == apostrophe ? quote : apostrophe;
        int end = start;
        while (end < text.size() && text[end] != mark)
            ++end;
        if (inGroup == kPiecesPerConcat)
            closeGroup();
        // Whether this group will hold more than one piece is known once the next starts:
        // "concat(" is put in front then.
        if (inGroup == 1)
            group.prepend(QStringLiteral("concat("));
        if (inGroup > 0)
            group += QLatin1Char(',');
        group += mark;
        group += whole.mid(start, end - start);
        group += mark;
        ++inGroup;
        start = end;
    }
    closeGroup();
    return JoinWithConcat(groups);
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
