#include "support/TextOrder.h"

#include <QString>

// Letters A-Z by hand (display names are nearly always ASCII), anything else through Qt's
// full folding of the whole text.
void AppendFoldedText(QStringView text, std::vector<char16_t>& keys) {
    const size_t start = keys.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = in[i];
        if (c >= 0x80) {
            keys.resize(start);
            const QString folded = text.toString().toCaseFolded();
            const char16_t* f = reinterpret_cast<const char16_t*>(folded.constData());
            keys.insert(keys.end(), f, f + folded.size());
            return;
        }
        keys.push_back(c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c);
    }
}
