#include "search/WordFilter.h"

#include <QRegularExpression>

namespace {

// Folds `text` into `out` by hand when it is plain ASCII (display names nearly always are);
// false, leaving `out` unfinished, at the first other character.
bool FoldAscii(QStringView text, QString& out) {
    out.resize(text.size());
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* from = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t c = from[i];
        if (c >= 0x80)
            return false;
        to[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return true;
}

// Any other text: its letters split from their accents, the accents dropped, then folded.
QString FoldAny(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (!c.isMark())
            bare += c;
    return bare.toCaseFolded();
}

void FoldInto(QStringView text, QString& out) {
    if (!FoldAscii(text, out))
        out = FoldAny(text);
}

}  // namespace

WordFilter::WordFilter(const QString& typed) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& word : typed.split(blanks, Qt::SkipEmptyParts))
        words_ << Fold(word);
}

bool WordFilter::matches(QStringView name) const {
    if (words_.isEmpty())
        return true;
    FoldInto(name, folded_);
    for (const QString& word : words_)
        if (!folded_.contains(word))
            return false;
    return true;
}

QString WordFilter::Fold(QStringView text) {
    QString out;
    FoldInto(text, out);
    return out;
}
