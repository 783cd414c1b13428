// A catalog from arbitrary bytes: loading answers true or false and never crashes; what
// loads saves, in proportion to its size, and reloads as the same document. Over a catalog, every
// listing gets its display name and passes the tree's grouping and filter rules, a fresh identifier
// is never one in use, and cleaning drops only empty values before the save and reload.
#include "FuzzSupport.h"
#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "catalog/modXMLSubs.h"
#include "formats/FormatRegistry.h"
#include "support/AppError.h"
#include "support/modGlobal.h"

namespace {

// The saved bytes stay in proportion to the input: indentation must not grow with the
// square of the depth.
void CheckSavesAndReloads(const CatalogDocument& document, size_t inputSize) {
    const QByteArray saved = document.toBytes();
    FUZZ_CHECK(size_t(saved.size()) <= 40 * inputSize + 4096);
    CatalogDocument reloaded;
    FUZZ_CHECK(reloaded.loadBytes(saved));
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
    CatalogDocument document;
    if (!document.loadBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
        return 0;
    CheckSavesAndReloads(document, size);
    if (!document.catalog())
        return 0;

    FuzzDialogs dialogs;
    FormatRegistry formats(dialogs);
    for (pugi::xml_node item = document.catalog().child("Item"); item;
         item = item.next_sibling("Item"))
        CheckTreeRules(item, formats);
    CheckNextIds(document);
    CheckCleaning(document);
    CheckSavesAndReloads(document, size);
    return 0;
}
