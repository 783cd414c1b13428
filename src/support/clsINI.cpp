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
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"), QStringLiteral("clsINI"));
    return static_cast<qint32>(rounded);
}

// The leading decimal number of a text (blanks skipped, sign, digits, one point, exponent).
double LeadingValue(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0;
    return text.mid(start, i - start).toDouble();
}

// A key name counts as numeric when it reads entirely as a signed decimal integer.
bool NumericName(const QString& name, qint64* value) {
    bool ok = false;
    const qint64 v = name.toLongLong(&ok, 10);
    if (ok && value)
        *value = v;
    return ok && !name.isEmpty() && !name.startsWith(QLatin1Char(' '));
}

}  // namespace

clsINI::clsINI(Dialogs& dialogs) : dialogs_(dialogs) {}

int clsINI::NumberOfKeys(const QString& sectionName) const {
    const int s = FindSection(sectionName);
    return s < 0 ? 0 : sections_[s].Keys.size();
}

QString clsINI::SectionName(int sectionNum) const {
    if (sectionNum < 0 || sectionNum >= sections_.size())
        throw AppError(ErrorNumber::OutOfRange, QStringLiteral("Subscript out of range"),
                       QStringLiteral("clsINI"));
    return sections_[sectionNum].Name;
}

QString clsINI::KeyName(const QString& sectionName, int keyNum) const {
    const int s = FindSection(sectionName);
    if (s < 0)
        return QString();
    if (keyNum < 0 || keyNum >= sections_[s].Keys.size())
        throw AppError(ErrorNumber::OutOfRange, QStringLiteral("Subscript out of range"),
                       QStringLiteral("clsINI"));
    return sections_[s].Keys[keyNum].Name;
}

void clsINI::setKeyName(const QString& sectionName, int keyNum, const QString& newName) {
    const int s = FindSection(sectionName);
    if (s < 0)
        return;
    if (keyNum < 0 || keyNum >= sections_[s].Keys.size())
        throw AppError(ErrorNumber::OutOfRange, QStringLiteral("Subscript out of range"),
                       QStringLiteral("clsINI"));
    sections_[s].Keys[keyNum].Name = newName;
}

void clsINI::SaveFile() {
    if (!allowSaveFile_)
        return;
    QStringList lines;
    for (int s = 0; s < sections_.size(); ++s) {
        lines << QStringLiteral("[") + sections_[s].Name + QStringLiteral("]");
        for (const INIKey& key : sections_[s].Keys)
            lines << key.Name + QLatin1Char('=') + key.Value;
        if (s + 1 < sections_.size())
            lines << QString();
    }
    QString error;
    if (fileName_.isEmpty())
        error = QStringLiteral("Bad file name or number");
    else if (WriteTextFile(fileName_, JoinCrLf(lines), &error))
        return;
    dialogs_.message(QStringLiteral("clsINI.SaveFile: ") + error,
                     QStringLiteral("Could not save INI file."), MsgButtons::OK, MsgIcon::Critical);
}

void clsINI::LoadINI(const QString& fileName) {
    sections_.clear();
    fileName_ = fileName;
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error"),
                       QStringLiteral("clsINI"));
    const QString text = QString::fromUtf8(file.readAll());
    int current = -1;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            current = AddSection(line.mid(1, std::max(0, int(line.size()) - 2)));
            continue;
        }
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // Key lines before the first section have nowhere to go and are skipped.
        if (eq < 0 || current < 0)
            continue;
        AddKey(current, line.left(eq), line.mid(eq + 1));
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

void clsINI::WriteValue(const QString& sectionName, const QString& keyName,
                        const QString& value) {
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

bool clsINI::ReadBool(const QString& sectionName, const QString& keyName,
                      bool defaultValue) const {
    const QString text = ReadString(sectionName, keyName, defaultValue);
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    return LeadingNumber(text) != 0;
}

void clsINI::WriteBool(const QString& sectionName, const QString& keyName, bool value) {
    WriteValue(sectionName, keyName, value ? QStringLiteral("True") : QStringLiteral("False"));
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
        } else if (keys[p].Name > name) {
            break;
        }
    }
    keys.insert(p, INIKey{name, value});
    return p;
}
