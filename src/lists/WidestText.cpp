#include "lists/WidestText.h"

#include <array>
#include <bitset>
#include <limits>
#include <vector>

#include "support/ParallelFor.h"

namespace {

// Characters whose width alone bounds their width in a text: Latin letters with and without
// accents, digits and punctuation. Joined glyphs and kerning in these scripts make a text
// narrower or at most a little wider than its characters' widths, which the bound allows for.
constexpr char16_t kBoundedEnd = 0x0250;
constexpr qreal kKerningAllowance = 1.1;
constexpr qreal kRoundingAllowance = 2;
constexpr qreal kUnbounded = std::numeric_limits<qreal>::infinity();

using CharacterWidths = std::array<qreal, kBoundedEnd>;
using Characters = std::bitset<kBoundedEnd>;

// The characters of those the bound knows that the texts hold, looked at on every core.
Characters CharactersIn(const QStringList& texts) {
    const int count = int(texts.size());
    const int ranges = RangeCount(count, 4096);
    std::vector<Characters> found(static_cast<size_t>(ranges));
    ParallelFor(count, ranges, [&](int range, int begin, int end) {
        for (int i = begin; i < end; ++i)
            for (const QChar c : texts[i])
                if (c.unicode() < kBoundedEnd)
                    found[size_t(range)].set(c.unicode());
    });
    Characters all;
    for (const Characters& some : found)
        all |= some;
    return all;
}

// Measuring a character costs about what measuring a text does, so only those met are.
CharacterWidths WidthsOfCharacters(const Characters& characters, const QFontMetricsF& metrics) {
    CharacterWidths widths{};
    for (char16_t c = 0x20; c < kBoundedEnd; ++c)
        if (characters.test(c))
            widths[c] = metrics.horizontalAdvance(QChar(c));
    return widths;
}

// At least the text's width; unbounded for a text with other characters (control characters,
// other scripts, marks that combine), which is measured.
qreal WidthBound(const QString& text, const CharacterWidths& widths) {
    qreal sum = 0;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() >= kBoundedEnd)
            return kUnbounded;
        sum += widths[c.unicode()];
    }
    return sum * kKerningAllowance + kRoundingAllowance;
}

}  // namespace

int WidestText(const QStringList& texts, const QFontMetricsF& metrics) {
    const int count = int(texts.size());
    if (count == 0)
        return -1;
    const CharacterWidths widths = WidthsOfCharacters(CharactersIn(texts), metrics);
    std::vector<qreal> bounds(texts.size());
    ParallelFor(count, RangeCount(count, 4096), [&](int, int begin, int end) {
        for (int i = begin; i < end; ++i)
            bounds[size_t(i)] = WidthBound(texts[i], widths);
    });
    // The text of the largest finite bound is likely the widest; any other text whose bound
    // does not exceed its width cannot be wider.
    int widest = 0;
    for (int i = 1; i < count; ++i)
        if (bounds[size_t(i)] != kUnbounded &&
            (bounds[size_t(widest)] == kUnbounded || bounds[size_t(i)] > bounds[size_t(widest)]))
            widest = i;
    qreal widestWidth = metrics.horizontalAdvance(texts[widest]);
    for (int i = 0; i < count; ++i) {
        if (i == widest || bounds[size_t(i)] <= widestWidth)
            continue;
        const qreal width = metrics.horizontalAdvance(texts[i]);
        if (width > widestWidth) {
            widest = i;
            widestWidth = width;
        }
    }
    return widest;
}
