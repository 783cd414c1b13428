#include "catalog/ListingSummary.h"

#include <QHashFunctions>
#include <algorithm>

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

// The text's span, shared by the listings of the run with the same text: a catalog has few
// format and type names, and the build tells them apart by where their views lie.
Span AppendShared(std::u16string& block, QStringView text, std::vector<Span>& known) {
    if (text.isEmpty())
        return {};
    for (const Span& span : known)
        if (ViewOf(block, span) == text)
            return span;
    const Span span = Append(block, text);
    constexpr size_t kMostKnown = 64;
    if (known.size() < kMostKnown)
        known.push_back(span);
    return span;
}

}  // namespace

// The values and the name are read into texts that serve every listing of the run; the views
// are made once the block has stopped growing.
void ListingSummaries::Summarize(const pugi::xml_node* items, size_t count,
                                 std::vector<ListingSummary>& summaries, std::u16string& block) {
    summaries.resize(count);
    std::vector<PendingTexts> pending(count);
    // About what a listing's key, name and group texts take, so the block seldom grows.
    block.reserve(count * 128);
    ListingFields f;
    QString name;
    std::vector<Span> types, formats;
    for (size_t i = 0; i < count; ++i) {
        ReadListingInto(items[i], f);
        PendingTexts& p = pending[i];
        ListingSummary& s = summaries[i];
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
        p.type = AppendShared(block, f.type, types);
        p.format = AppendShared(block, f.format, formats);
        p.wrongDate = Append(block, f.wrongDate);
    }
    for (size_t i = 0; i < count; ++i) {
        const PendingTexts& p = pending[i];
        ListingSummary& s = summaries[i];
        s.key = ViewOf(block, p.key);
        if (!s.key.isEmpty())
            s.keyHash = ListingKeyHash(s.key);
        s.name = ViewOf(block, p.name);
        s.type = ViewOf(block, p.type);
        s.format = ViewOf(block, p.format);
        s.wrongDate = ViewOf(block, p.wrongDate);
    }
}

size_t ListingKeyHash(QStringView key) {
    // A seed of its own: the index's tables are told apart by the hash's top bits.
    constexpr size_t kSeed = 0x9e3779b97f4a7c15u;
    return qHash(key, kSeed);
}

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
    // threads start.
    const int ranges = RangeCount(size_, 2000);
    rangeSize_ = std::max(1, RangeSize(size_, ranges));
    ranges_.resize(size_t(ranges));
    texts_->resize(size_t(ranges));
    ParallelFor(size_, ranges, [&](int range, int begin, int end) {
        Summarize(items.data() + begin, size_t(end - begin), ranges_[size_t(range)],
                  (*texts_)[size_t(range)]);
    });
}

ListingSummaries::ListingSummaries(std::vector<std::vector<ListingSummary>> ranges,
                                   std::shared_ptr<TextBlocks> texts)
    : ranges_(std::move(ranges)), texts_(std::move(texts)) {
    starts_.reserve(ranges_.size() + 1);
    for (const std::vector<ListingSummary>& range : ranges_) {
        starts_.push_back(size_);
        size_ += int(range.size());
    }
    starts_.push_back(size_);
    rangeSize_ = 0;
}

size_t ListingSummaries::rangeOf(int i) const {
    if (rangeSize_ > 0)
        return size_t(i / rangeSize_);
    // Runs of many sizes: each listing is found through the index of its run's first.
    return size_t(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
}
