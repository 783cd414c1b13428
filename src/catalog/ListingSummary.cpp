#include "catalog/ListingSummary.h"

#include "catalog/modXMLSubs.h"
#include "support/ParallelFor.h"

namespace {

// Where a summary's texts lie in its range's block, as offsets while the block still grows.
struct Span {
    size_t start = 0;
    size_t size = 0;
};
struct PendingTexts {
    Span key, name, type, format, wrongDate;
};

Span Append(std::u16string& block, QStringView text) {
    const Span span{block.size(), size_t(text.size())};
    block.append(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    return span;
}

QStringView ViewOf(const std::u16string& block, Span span) {
    return QStringView(block.data() + span.start, qsizetype(span.size));
}

// Reads the listings of [begin, end) into `block`, then points their summaries at it. The
// values and the name are read into texts that serve every listing of the range.
void Summarize(const QVector<pugi::xml_node>& items, int begin, int end,
               std::vector<ListingSummary>& summaries, std::u16string& block) {
    summaries.resize(size_t(end - begin));
    std::vector<PendingTexts> pending(size_t(end - begin));
    // About what a listing's key, name and group texts take, so the block seldom grows.
    block.reserve(size_t(end - begin) * 128);
    ListingFields f;
    QString name;
    for (int i = begin; i < end; ++i) {
        ReadListingInto(items[i], f);
        PendingTexts& p = pending[size_t(i - begin)];
        ListingSummary& s = summaries[size_t(i - begin)];
        s.item = items[i];
        s.year = ListingYearOf(f);
        s.wrongDated = IsWrongDateText(f.wrongDate);
        s.builtInType = BuiltInTypeIndex(f.type);
        if (!f.id.isEmpty()) {
            p.key = Append(block, u"s");
            p.key.size += Append(block, f.id).size;
        }
        name.resize(0);
        AppendDisplayName(name, f);
        p.name = Append(block, name);
        p.type = Append(block, f.type);
        p.format = Append(block, f.format);
        p.wrongDate = Append(block, f.wrongDate);
    }
    for (int i = begin; i < end; ++i) {
        const PendingTexts& p = pending[size_t(i - begin)];
        ListingSummary& s = summaries[size_t(i - begin)];
        s.key = ViewOf(block, p.key);
        s.name = ViewOf(block, p.name);
        s.type = ViewOf(block, p.type);
        s.format = ViewOf(block, p.format);
        s.wrongDate = ViewOf(block, p.wrongDate);
    }
}

}  // namespace

int BuiltInTypeIndex(QStringView type) {
    if (type.isEmpty())
        return 1;
    for (int i = 0; i < 6; ++i)
        if (type == QStringView(kBuiltInTypes[i]))
            return i;
    return -1;
}

ListingSummaries::ListingSummaries(const QVector<pugi::xml_node>& items)
    : size_(int(items.size())), texts_(std::make_shared<TextBlocks>()) {
    // One block per range: each range writes its own, and the blocks are made before the
    // threads start so that none moves while they run.
    const int ranges = RangeCount(size_, 2000);
    rangeSize_ = std::max(1, RangeSize(size_, ranges));
    ranges_.resize(size_t(ranges));
    texts_->resize(size_t(ranges));
    ParallelFor(size_, ranges, [&](int range, int begin, int end) {
        Summarize(items, begin, end, ranges_[size_t(range)], (*texts_)[size_t(range)]);
    });
}
