#include "support/clsINI.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "support/AppError.h"
#include "support/Dialogs.h"
#include "support/modGlobal.h"

namespace {

// The nearest 32-bit integer, halves to the even neighbour; out of range is an overflow.
qint32 RoundToLong(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<qint32>::min() &&
          rounded <= std::numeric_limits<qint32>::max()))
        throw StandardError(ErrorNumber::Overflow, QStringLiteral("clsINI"));
    return static_cast<qint32>(rounded);
}

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The leading decimal number of a text, read the way the settings have always been read:
// blanks are skipped wherever they stand, then an optional sign, digits with at most one
// point and an optional exponent; reading stops at the first character that cannot continue
// the number. Text without a leading number gives 0.
double LeadingValue(const QString& text) {
    QString number;
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            number.append(c);
    }
    int i = 0;
    const int n = number.size();
    if (i < n && (number[i] == QLatin1Char('-') || number[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && IsAsciiDigit(number[i])) {
        ++i;
        digits = true;
    }
    if (i < n && number[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && IsAsciiDigit(number[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    int end = i;
    if (i < n && (number[i] == QLatin1Char('e') || number[i] == QLatin1Char('E'))) {
        int j = i + 1;
        if (j < n && (number[j] == QLatin1Char('-') || number[j] == QLatin1Char('+')))
            ++j;
        if (j < n && IsAsciiDigit(number[j])) {
            while (j < n && IsAsciiDigit(number[j]))
                ++j;
            end = j;
        }
    }
    return number.left(end).toDouble();
}

// A key name counts as numeric when it is a plain signed decimal integer.
bool NumericName(const QString& name, qint64* value) {
    int i = 0;
    if (i < name.size() && (name[i] == QLatin1Char('-') || name[i] == QLatin1Char('+')))
        ++i;
    if (i == name.size())
        return false;
    for (int j = i; j < name.size(); ++j)
        if (!IsAsciiDigit(name[j]))
            return false;
    bool ok = false;
    const qint64 v = name.toLongLong(&ok, 10);
    if (ok)
        *value = v;
    else  // beyond the 64-bit range: still numeric, ordered at the far end
        *value = name.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                                   : std::numeric_limits<qint64>::max();
    return true;
}

// Names and values are free text (catalog and type names become section and key names), but
// each must stay on its own line and must not be taken for a header, a comment or a split at
// "=". Such a text is written as the marker "%%" followed by the text with the characters
// that could do harm (and "%") written as "%" and two hex digits. Every other text is written
// as it is, so ordinary files keep their exact form; a text that itself starts with the
// marker is escaped too, so that reading it back gives it unchanged.
const QString kEscapeMarker = QStringLiteral("%%");

enum class Field { Section, Key, Value };

bool NeedsEscape(const QString& text, Field field) {
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
        text.startsWith(kEscapeMarker))
        return true;
    if (field == Field::Key)
        return text.contains(QLatin1Char('=')) || text.startsWith(QLatin1Char('[')) ||
               text.startsWith(QLatin1Char(';'));
    return false;
}

QString EscapeField(const QString& text, Field field) {
    if (!NeedsEscape(text, field))
        return text;
    static const QString harmful = QStringLiteral("%\r\n=[];");
    QString escaped = kEscapeMarker;
    for (const QChar c : text) {
        if (harmful.contains(c))
            escaped += QLatin1Char('%') +
                       QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            escaped += c;
    }
    return escaped;
}

int HexDigit(QChar c) {
    if (IsAsciiDigit(c))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

QString UnescapeField(const QString& text) {
    if (!text.startsWith(kEscapeMarker))
        return text;
    QString plain;
    for (int i = kEscapeMarker.size(); i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%') && i + 2 < text.size()) {
            const int high = HexDigit(text[i + 1]);
            const int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                plain += QChar(high * 16 + low);
                i += 2;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace

clsINI::clsINI(Dialogs& dialogs) : dialogs_(dialogs) {}

int clsINI::NumberOfKeys(const QString& sectionName) const {
    const int s = FindSection(sectionName);
    return s < 0 ? 0 : sections_[s].Keys.size();
}

QString clsINI::SectionName(int sectionNum) const {
    if (sectionNum < 0 || sectionNum >= sections_.size())
        throw StandardError(ErrorNumber::OutOfRange, QStringLiteral("clsINI"));
    return sections_[sectionNum].Name;
}

QString clsINI::KeyName(const QString& sectionName, int keyNum) const {
    const int s = FindSection(sectionName);
    if (s < 0)
        return QString();
    if (keyNum < 0 || keyNum >= sections_[s].Keys.size())
        throw StandardError(ErrorNumber::OutOfRange, QStringLiteral("clsINI"));
    return sections_[s].Keys[keyNum].Name;
}

void clsINI::setKeyName(const QString& sectionName, int keyNum, const QString& newName) {
    const int s = FindSection(sectionName);
    if (s < 0)
        return;
    if (keyNum < 0 || keyNum >= sections_[s].Keys.size())
        throw StandardError(ErrorNumber::OutOfRange, QStringLiteral("clsINI"));
    sections_[s].Keys[keyNum].Name = newName;
}

QString clsINI::FileText() const {
    QStringList lines;
    for (int s = 0; s < sections_.size(); ++s) {
        lines << QStringLiteral("[") + EscapeField(sections_[s].Name, Field::Section) +
                     QStringLiteral("]");
        for (const INIKey& key : sections_[s].Keys)
            lines << EscapeField(key.Name, Field::Key) + QLatin1Char('=') +
                         EscapeField(key.Value, Field::Value);
        if (s + 1 < sections_.size())
            lines << QString();
    }
    return JoinCrLf(lines);
}

void clsINI::SaveFile() {
    if (!allowSaveFile_)
        return;
    QString reason;
    WriteFailure failure;
    if (fileName_.isEmpty())
        reason = QStringLiteral("Bad file name or number");
    else if (WriteTextFile(fileName_, FileText(), &failure))
        return;
    else
        reason = FailureReason(failure, QStringLiteral("settings file"));
    dialogs_.message(
        FailedWriteMessage(QStringLiteral("The settings could not be saved."), fileName_, reason),
        QStringLiteral("Could not save INI file."), MsgButtons::OK, MsgIcon::Critical);
}

void clsINI::LoadINI(const QString& fileName) {
    sections_.clear();
    fileName_ = fileName;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw StandardError(ErrorNumber::PathFileAccess, QStringLiteral("clsINI"));
    LoadFromText(QString::fromUtf8(file.readAll()));
}

void clsINI::LoadFromText(const QString& text) {
    sections_.clear();
    int current = -1;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The last character is dropped whatever it is; "[" alone names an empty section.
            current = AddSection(UnescapeField(line.mid(1, std::max(0, int(line.size()) - 2))));
            continue;
        }
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Key lines before the first section have nowhere to go and are skipped.
        if (eq < 0 || current < 0)
            continue;
        AddKey(current, UnescapeField(line.left(eq)), UnescapeField(line.mid(eq + 1)));
    }
}

void clsINI::DeleteSection(const QString& sectionName) {
    const int s = FindSection(sectionName);
    if (s >= 0)
        sections_.remove(s);
    SaveFile();
}

void clsINI::DeleteKey(const QString& sectionName, const QString& keyName) {
    const int s = FindSection(sectionName);
    if (s >= 0) {
        const int k = FindKey(s, keyName);
        if (k >= 0)
            sections_[s].Keys.remove(k);
    }
    SaveFile();
}

QString clsINI::ReadString(const QString& sectionName, const QString& keyName,
                           const QVariant& defaultValue) const {
    QString result;
    if (defaultValue.isValid())
        result = defaultValue.typeId() == QMetaType::Bool
                     ? (defaultValue.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                     : defaultValue.toString();
    const int s = FindSection(sectionName);
    if (s >= 0) {
        const int k = FindKey(s, keyName);
        if (k >= 0)
            result = sections_[s].Keys[k].Value;
    }
    return result;
}

qint32 clsINI::ReadLong(const QString& sectionName, const QString& keyName,
                        double defaultValue) const {
    const qint32 fallback = RoundToLong(defaultValue);
    return RoundToLong(LeadingValue(ReadString(sectionName, keyName, QString::number(fallback))));
}

void clsINI::WriteValue(const QString& sectionName, const QString& keyName, const QString& value) {
    const int s = FindSection(sectionName);
    if (s < 0) {
        AddKey(AddSection(sectionName), keyName, value);
    } else {
        const int k = FindKey(s, keyName);
        if (k >= 0)
            sections_[s].Keys[k].Value = value;
        else
            AddKey(s, keyName, value);
    }
    SaveFile();
}

bool clsINI::ReadBool(const QString& sectionName, const QString& keyName, bool defaultValue) const {
    return TruthValue(ReadString(sectionName, keyName, defaultValue));
}

bool clsINI::TruthValue(const QString& text) {
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    return LeadingNumber(text) != 0;
}

void clsINI::WriteBool(const QString& sectionName, const QString& keyName, bool value) {
    WriteValue(sectionName, keyName, value ? QStringLiteral("True") : QStringLiteral("False"));
}

QVector<clsINI::INIKey> clsINI::Keys(const QString& sectionName) const {
    const int s = FindSection(sectionName);
    return s < 0 ? QVector<INIKey>() : sections_[s].Keys;
}

int clsINI::FindSection(const QString& name) const {
    for (int s = 0; s < sections_.size(); ++s)
        if (sections_[s].Name == name)
            return s;
    return -1;
}

int clsINI::FindKey(int section, const QString& name) const {
    const QVector<INIKey>& keys = sections_[section].Keys;
    for (int k = 0; k < keys.size(); ++k)
        if (keys[k].Name == name)
            return k;
    return -1;
}

int clsINI::AddSection(const QString& name) {
    sections_.append(INISection{name, {}});
    return sections_.size() - 1;
}

int clsINI::AddKey(int section, const QString& name, const QString& value) {
    QVector<INIKey>& keys = sections_[section].Keys;
    qint64 number = 0;
    const bool numeric = NumericName(name, &number);
    int p = 0;
    for (; p < keys.size(); ++p) {
        qint64 other = 0;
        if (numeric) {
            if (!NumericName(keys[p].Name, &other) || other > number)
                break;
        } else if (!NumericName(keys[p].Name, &other) && keys[p].Name > name) {
            // Numeric keys stay ahead of the others, also of names that sort before the
            // digits (""; "!"): so a file reads back in the order it was written, and a
            // later duplicate never moves ahead of the first.
            break;
        }
    }
    keys.insert(p, INIKey{name, value});
    return p;
}
