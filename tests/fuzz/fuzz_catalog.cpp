// A catalog from arbitrary bytes, taken the roads the program takes: loading answers true or
// false and never crashes, and the file read in place from disk is judged exactly as the same
// bytes in memory (the same reason, the same notice, the same document); what loads saves,
// in proportion to its size, as valid UTF-8, and reloads as the same document. Over a
// catalog, the tree's summaries of the listings match each listing read alone, and the first
// listing of each identifier is the one found by it; every listing passes the tree's
// grouping and filter rules, a fresh identifier is never one in use, and cleaning drops only
// empty values before Save writes the file, which reloads as what was saved.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <sstream>

#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/ListingSummary.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/AppError.h"
#include "support/modGlobal.h"

namespace {

// Files in memory where the system has a memory file system: the fuzzer's reads and saves
// then cost no disk.
QString Folder() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tapeshelf-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tapeshelf-fuzz-XXXXXX"));
    return dir.path();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

QByteArray ItemXml(pugi::xml_node item) {
    std::ostringstream text;
    item.print(text, "", pugi::format_raw);
    return QByteArray::fromStdString(text.str());
}

// The road of the program's open: the file read whole and parsed in place.
void CheckFileRoad(const QByteArray& bytes, const CatalogDocument& fromBytes, bool loaded) {
    const QString path = Folder() + QStringLiteral("/input.xml");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }
    CatalogDocument fromFile;
    FUZZ_CHECK(fromFile.load(path) == loaded);
    FUZZ_CHECK(fromFile.loadReport().failure == fromBytes.loadReport().failure);
    FUZZ_CHECK(fromFile.loadReport().reason == fromBytes.loadReport().reason);
    FUZZ_CHECK(fromFile.loadReport().changeNotice == fromBytes.loadReport().changeNotice);
    FUZZ_CHECK(!loaded || fromFile.toBytes() == fromBytes.toBytes());
    FUZZ_CHECK(loaded == fromBytes.loadReport().reason.isEmpty());
}

// The road of a comparison's other catalog: the file read in parts side by side (parts of a
// few dozen bytes, so that the cuts fall everywhere) is judged as the whole and gives the
// same listings in the same order.
void CheckReadInParts(const QByteArray& bytes, const CatalogDocument& whole, bool loaded) {
    const QString path = Folder() + QStringLiteral("/input.xml");
    CatalogDocument inParts;
    FUZZ_CHECK(inParts.loadForReading(path, 16 + qsizetype(bytes.size() % 48)) == loaded);
    FUZZ_CHECK(inParts.loadReport().reason == whole.loadReport().reason);
    FUZZ_CHECK(inParts.loadReport().changeNotice == whole.loadReport().changeNotice);
    const QVector<pugi::xml_node> mine = whole.listings();
    const QVector<pugi::xml_node> theirs = inParts.listings();
    FUZZ_CHECK(mine.size() == theirs.size());
    for (int i = 0; i < mine.size(); ++i)
        FUZZ_CHECK(ItemXml(mine[i]) == ItemXml(theirs[i]));
}

// The tree's summaries, made on several threads, say of each listing what reading it alone
// says; the index finds the first listing of each identifier.
void CheckSummaries(const CatalogDocument& document) {
    const QVector<pugi::xml_node> items = document.listings();
    const ListingSummaries summaries(items);
    FUZZ_CHECK(summaries.size() == items.size());
    QHash<QString, pugi::xml_node> first;
    for (int i = 0; i < items.size(); ++i) {
        const ListingSummary& summary = summaries[i];
        FUZZ_CHECK(summary.item == items[i]);
        FUZZ_CHECK(summary.name.toString() == DisplayName(items[i]));
        const QString id = AttributeText(items[i], "ID");
        FUZZ_CHECK(summary.key.toString() == (id.isEmpty() ? QString() : QStringLiteral("s") + id));
        if (!first.contains(id))
            first.insert(id, items[i]);
    }
    for (auto it = first.constBegin(); it != first.constEnd(); ++it)
        FUZZ_CHECK(document.findItem(it.key()) == it.value());
}

// Save as the program does it: cleaned, then written through the replace routine.
void CheckSave(CatalogDocument& document) {
    const QString path = Folder() + QStringLiteral("/saved.xml");
    FUZZ_CHECK(CleanXMLAndSave(document, path));
    const QByteArray saved = ReadAll(path);
    FUZZ_CHECK(saved == document.toBytes());
    FUZZ_CHECK(IsValidUtf8(saved));
    CatalogDocument reopened;
    FUZZ_CHECK(reopened.load(path));
    FUZZ_CHECK(!reopened.loadReport().contentDiffersFromFile());
    FUZZ_CHECK(reopened.toBytes() == saved);
}

// The saved bytes stay in proportion to the input: indentation must not grow with the
// square of the depth.
void CheckSavesAndReloads(const CatalogDocument& document, size_t inputSize) {
    const QByteArray saved = document.toBytes();
    FUZZ_CHECK(size_t(saved.size()) <= 40 * inputSize + 4096);
    FUZZ_CHECK(IsValidUtf8(saved));
    CatalogDocument reloaded;
    FUZZ_CHECK(reloaded.loadBytes(saved));
    FUZZ_CHECK(!reloaded.loadReport().contentDiffersFromFile());
    FUZZ_CHECK(reloaded.toBytes() == saved);
}

// The rules the tree applies to each listing: its group (type, and year for concerts) and
// whether the ticked filter shows it.
void CheckTreeRules(pugi::xml_node item, FormatRegistry& formats) {
    (void)DisplayName(item);
    (void)DateText(item);
    const QString type = ListingType(item);
    FUZZ_CHECK(!type.isEmpty());
    (void)IsConcertType(type);
    (void)QString::number(ListingYear(item));

    const QString format = AttributeText(item, "Format");
    const QString wrongDate = AttributeText(item, "WrongDate");
    (void)formats.GetListingImageKey(format, IsWrongDateText(wrongDate));
    for (bool showWrongDate : {false, true}) {
        const auto passes = [&](ViewFilter filter) {
            return ListingPassesFilter(formats, filter, showWrongDate, format, wrongDate);
        };
        const bool hidden = IsWrongDateText(wrongDate) && !showWrongDate;
        FUZZ_CHECK(passes(ViewFilter::All) == !hidden);
        if (!hidden)
            FUZZ_CHECK(passes(ViewFilter::LosslessOnly) != passes(ViewFilter::NeedLossless));
        else
            FUZZ_CHECK(!passes(ViewFilter::LosslessOnly) && !passes(ViewFilter::NeedLossless) &&
                       !passes(ViewFilter::LossyOnly) && !passes(ViewFilter::DoNotHave));
    }
}

bool NumberInUse(const CatalogDocument& document, qint64 number) {
    for (pugi::xml_node item = document.catalog().child("Item"); item;
         item = item.next_sibling("Item"))
        if (LeadingNumber(AttributeText(item, "ID")) == number)
            return true;
    return false;
}

// Two listings added one after the other get two different identifiers, neither in use.
void CheckNextIds(CatalogDocument& document) {
    for (int round = 0; round < 2; ++round) {
        qint32 id = 0;
        try {
            id = GetNextID(document);
        } catch (const AppError&) {
            FUZZ_CHECK(false);  // only a catalog holding every positive number could fail
        }
        FUZZ_CHECK(id > 0);
        FUZZ_CHECK(!NumberInUse(document, id));
        AppendNewListing(document, id, QStringLiteral("Concert"));
    }
}

struct Content {
    int filledAttributes = 0;
    int texts = 0;
    int emptyAttributes = 0;
};

Content Count(pugi::xml_node node) {
    Content content;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) {
            ++content.texts;
            continue;
        }
        for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute())
            ++(*a.value() ? content.filledAttributes : content.emptyAttributes);
        const Content inner = Count(child);
        content.filledAttributes += inner.filledAttributes;
        content.texts += inner.texts;
        content.emptyAttributes += inner.emptyAttributes;
    }
    return content;
}

void CheckCleaning(CatalogDocument& document) {
    const Content before = Count(document.document());
    const QString rootName = NodeName(document.document().document_element());
    CleanXML(document);
    const Content after = Count(document.document());
    FUZZ_CHECK(after.emptyAttributes == 0);
    FUZZ_CHECK(after.filledAttributes == before.filledAttributes);
    FUZZ_CHECK(after.texts == before.texts);
    FUZZ_CHECK(NodeName(document.document().document_element()) == rootName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CatalogDocument document;
    const bool loaded = document.loadBytes(bytes);
    CheckFileRoad(bytes, document, loaded);
    CheckReadInParts(bytes, document, loaded);
    if (!loaded)
        return 0;
    CheckSavesAndReloads(document, size);
    if (!document.catalog())
        return 0;

    CheckSummaries(document);
    FuzzDialogs dialogs;
    FormatRegistry formats(dialogs);
    for (pugi::xml_node item = document.catalog().child("Item"); item;
         item = item.next_sibling("Item"))
        CheckTreeRules(item, formats);
    CheckNextIds(document);
    CheckCleaning(document);
    CheckSavesAndReloads(document, size);
    CheckSave(document);
    return 0;
}
