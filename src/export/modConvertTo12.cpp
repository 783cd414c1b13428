#include "export/modConvertTo12.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "support/AppError.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/modGlobal.h"

namespace {

const QString kConversionTitle = QStringLiteral("Error during conversion");
// How a failed conversion leaves the files, for the error report.
const QString kUnchanged =
    QStringLiteral("  The catalog was not converted; its files are unchanged.");

// The leading numeric value of a text, fraction included: "3.0" is 3, "3.5" is 3.5, "7abc"
// is 7, a text without a leading number is 0.
double LeadingValue(const QString& text) {
    int i = 0;
    const int n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128)
            ++i;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

// An old identifier as a whole number; halves go to the even neighbour.
qint64 WholeNumber(const QString& text) {
    const double value = std::nearbyint(LeadingValue(text));
    constexpr double kLimit = 9.0e18;  // within the 64-bit range
    return static_cast<qint64>(std::clamp(value, -kLimit, kLimit));
}

// Old format codes holding an upper-case "D" meant a lossless download (FLAC), those with an
// "M" an MP3; the rewrite is kept in the element it was made on.
QString RewrittenFileType(pugi::xml_node item) {
    QString fileType = AttributeText(item, "FileType");
    if (fileType.contains(QLatin1Char('D')))
        fileType = QStringLiteral("1");
    else if (fileType.contains(QLatin1Char('M')))
        fileType = QStringLiteral("2");
    SetAttributeText(item, "FileType", fileType);
    return fileType;
}

// The catalog item's value, unless the user item has the attribute: the user file wins, even
// with an empty value.
QString MergedAttribute(const char* name, pugi::xml_node catalogItem, pugi::xml_node userItem) {
    QString value = AttributeText(catalogItem, name);
    if (userItem && userItem.attribute(name))
        value = AttributeText(userItem, name);
    return value;
}

// The user item's element of that name replaces the catalog item's.
void MoveChildElement(const char* name, pugi::xml_node catalogItem, pugi::xml_node userItem) {
    if (!userItem)
        return;
    const pugi::xml_node userChild = userItem.child(name);
    if (!userChild)
        return;
    if (pugi::xml_node old = catalogItem.child(name))
        catalogItem.remove_child(old);
    catalogItem.append_copy(userChild);
}

void MergeUserItems(pugi::xml_node catalog, pugi::xml_node user) {
    // The user's data for each listing is found by identifier in one pass over the user file.
    QHash<QString, pugi::xml_node> userItems;
    for (pugi::xml_node item = user.child("Item"); item; item = item.next_sibling("Item")) {
        const QString id = AttributeText(item, "ID");
        if (!userItems.contains(id))
            userItems.insert(id, item);
    }

    qint64 highestId = 0;
    for (pugi::xml_node item = catalog.child("Item"); item; item = item.next_sibling("Item")) {
        const qint64 id = WholeNumber(AttributeText(item, "ID"));
        highestId = std::max(highestId, id);
        const pugi::xml_node userItem = userItems.value(QString::number(id));

        SetAttributeText(item, "WrongDate", MergedAttribute("WrongDate", item, userItem));
        const QString type = MergedAttribute("Type", item, userItem);
        SetAttributeText(item, "Type", type.isEmpty() ? QStringLiteral("Concert") : type);
        if (userItem) {
            if (userItem.attribute("FileType"))
                SetAttributeText(item, "Format", OldFormatName(RewrittenFileType(userItem)));
            if (userItem.attribute("Seeder"))
                SetAttributeText(item, "Seeder", AttributeText(userItem, "Seeder"));
            if (userItem.attribute("Stored"))
                SetAttributeText(item, "Stored", AttributeText(userItem, "Stored"));
            if (userItem.attribute("Date"))
                SetAttributeText(item, "DateAdded", AttributeText(userItem, "Date"));
        }
        for (const char* name :
             {"Year", "Month", "Day", "Venue", "Show", "Length", "Source", "Grade"})
            SetAttributeText(item, name, MergedAttribute(name, item, userItem));
        for (const char* name : {"SetList", "Notes", "Comment"})
            MoveChildElement(name, item, userItem);
    }

    // Listings the user added come last, numbered on from the highest identifier.
    for (pugi::xml_node added = user.child("Item"); added; added = added.next_sibling("Item")) {
        if (!AttributeText(added, "ID").contains(QLatin1Char('u')))
            continue;
        pugi::xml_node copy = catalog.append_copy(added);
        SetAttributeText(copy, "ID", QString::number(++highestId));
        if (copy.attribute("FileType"))
            SetAttributeText(copy, "Format", OldFormatName(RewrittenFileType(copy)));
    }
}

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Could not read ") + path +
                                                        QStringLiteral(": ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Could not read ") + path +
                                                        QStringLiteral(": ") + file.errorString());
    return bytes;
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// Copies a file into the backup folder and reads the copy back: only a backup known to be
// whole lets the conversion go on.
void BackUp(const QString& path, const QByteArray& content, const QString& backupFolder) {
    const QString backup = InFolder(backupFolder, FileTitle(path, true));
    QString error;
    if (!WriteWholeFile(backup, content, &error))
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Could not make the backup copy ") + backup +
                           QStringLiteral(" (") + error + QStringLiteral(").") + kUnchanged);
    QFile check(backup);
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != content)
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The backup copy ") + backup +
                                                        QStringLiteral(" does not match ") + path +
                                                        QLatin1Char('.') + kUnchanged);
}

// Replaces `target` by `source` in one step: either the old or the new file stands there.
bool ReplaceFile(const QString& source, const QString& target, QString* error) {
    std::error_code code;
    std::filesystem::rename(std::filesystem::path(source.toStdWString()),
                            std::filesystem::path(target.toStdWString()), code);
    if (code)
        *error = QString::fromLocal8Bit(code.message().c_str());
    return !code;
}

// Removes the merged catalog written beside the target unless it was put in place.
class StagingFile {
  public:
    explicit StagingFile(QString path) : path_(std::move(path)) {}
    ~StagingFile() {
        if (!placed_)
            QFile::remove(path_);
    }
    void placed() { placed_ = true; }

  private:
    QString path_;
    bool placed_ = false;
};

// Sets the normal pointer back on every way out.
class BusyScope {
  public:
    explicit BusyScope(const BusyPointer& busy) : busy_(busy) {
        if (busy_)
            busy_(true);
    }
    ~BusyScope() { end(); }
    void end() {
        if (busy_ && !ended_)
            busy_(false);
        ended_ = true;
    }

  private:
    const BusyPointer& busy_;
    bool ended_ = false;
};

// The merged catalog is written completely beside the old one first; then both old files are
// backed up and the copies checked; only then does the merged file take the old one's place
// and the user file go. A failure at any step leaves a complete catalog at the catalog's path
// (the old one, or the merged one with the backups made).
void StoreConversion(const CatalogDocument& merged, const QString& catalogPath,
                     const QString& userPath, const QString& programFolder) {
    const QString staging = ConversionStagingPath(catalogPath);
    StagingFile stagingFile(staging);
    QString error;
    if (!merged.save(staging, &error))
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Could not write the converted catalog ") + staging +
                           QStringLiteral(" (") + error + QStringLiteral(").") + kUnchanged);

    const QString backupFolder = InFolder(programFolder, QStringLiteral("Conversion Backup"));
    if (!QDir().mkpath(backupFolder))
        throw AppError(ErrorNumber::PathNotFound,
                       QStringLiteral("Could not create the backup folder ") + backupFolder +
                           QLatin1Char('.') + kUnchanged);
    const QByteArray oldCatalog = ReadWholeFile(catalogPath);
    BackUp(catalogPath, oldCatalog, backupFolder);
    BackUp(userPath, ReadWholeFile(userPath), backupFolder);

    if (!ReplaceFile(staging, catalogPath, &error))
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Could not replace ") + catalogPath +
                           QStringLiteral(" by the converted catalog (") + error +
                           QStringLiteral(").") + kUnchanged);
    stagingFile.placed();

    if (!QFile::remove(userPath)) {
        // With the user file still there the catalog would be converted again, its added
        // listings doubled: the old catalog goes back so that the pair stays as it was.
        QString restoreError;
        const bool restored = WriteWholeFile(catalogPath, oldCatalog, &restoreError);
        throw AppError(
            ErrorNumber::PermissionDenied,
            QStringLiteral("Could not remove the old user file ") + userPath +
                (restored ? QLatin1Char('.') + kUnchanged
                          : QStringLiteral(".  ") + catalogPath +
                                QStringLiteral(" holds the converted catalog; remove the user "
                                               "file before opening it again.")));
    }
}

bool Convert(const QString& catalogPath, const QString& userPath, Dialogs& dialogs,
             const QString& programFolder, const BusyPointer& busy) {
    if (dialogs.message(QStringLiteral("The selected catalog needs to be updated to the version "
                                       "1.2 format.  Would you like to do that now?"),
                        QStringLiteral("Confirm conversion"), MsgButtons::YesNo,
                        MsgIcon::Question) == MsgAnswer::No)
        return false;

    BusyScope busyScope(busy);
    const auto refuse = [&](const QString& text, const QString& title, MsgIcon icon) {
        busyScope.end();
        dialogs.message(text, title, MsgButtons::OK, icon);
        return false;
    };

    CatalogDocument catalog;
    CatalogDocument user;
    if (!catalog.load(catalogPath))
        return refuse(QStringLiteral("Error reading catalog file."), kConversionTitle,
                      MsgIcon::Critical);
    if (!catalog.catalog())
        return refuse(QStringLiteral("File does not appear to be a valid catalog file."),
                      kConversionTitle, MsgIcon::Critical);
    if (userPath.isEmpty())
        return refuse(QStringLiteral("File is already compatible."), QStringLiteral("Conversion"),
                      MsgIcon::Information);
    if (!user.load(userPath))
        return refuse(QStringLiteral("Error reading user file."), kConversionTitle,
                      MsgIcon::Critical);
    const pugi::xml_node userRoot = user.document().document_element();
    if (std::strcmp(userRoot.name(), "User") != 0)
        return refuse(QStringLiteral("File does not appear to be a valid user catalog file."),
                      kConversionTitle, MsgIcon::Critical);

    MergeUserItems(catalog.catalog(), userRoot);
    CleanXML(catalog);
    StoreConversion(catalog, catalogPath, userPath, programFolder);
    return true;
}

}  // namespace

QString OldFormatName(const QString& code) {
    if (code == QLatin1String("0"))
        return QString();
    static const char* const kNames[] = {"FLAC", "MP3", "SHN", "CD",   "LP",
                                         "Tape", "VHS", "DVD", "MPEG", "Quicktime"};
    const double value = LeadingValue(code);
    for (int number = 1; number <= 10; ++number)
        if (value == number)
            return QString::fromLatin1(kNames[number - 1]);
    return code;
}

QString ConversionStagingPath(const QString& catalogPath) {
    return catalogPath + QStringLiteral(".converted");
}

bool ConvertFileTo12(const QString& catalogPath, const QString& userPath, Dialogs& dialogs,
                     const QString& programFolder, const BusyPointer& busy) {
    return Guarded(dialogs, "modConvertTo12", "ConvertFileTo12", false,
                   [&] { return Convert(catalogPath, userPath, dialogs, programFolder, busy); });
}
