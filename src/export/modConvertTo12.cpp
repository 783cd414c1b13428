#include "export/modConvertTo12.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "catalog/CatalogDocument.h"
#include "catalog/ItemOperations.h"
#include "support/AppError.h"
#include "support/Dialogs.h"
#include "support/ErrorReport.h"
#include "support/FileReplace.h"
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

bool WriteWholeFile(const QString& path, const QByteArray& bytes, WriteFailure* failure) {
    return ReplaceFile(
        path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); }, failure);
}

// The mark a conversion leaves on the merged catalog: which user file went into it. A user
// file that is still there with the same content is one whose removal did not happen.
const char kConvertedMark[] = "ConvertedUserFile";

QString UserFileMark(const QByteArray& userBytes) {
    return QStringLiteral("sha256:") +
           QString::fromLatin1(
               QCryptographicHash::hash(userBytes, QCryptographicHash::Sha256).toHex());
}

// Names in the backup folder that no file has had: a stamp of the conversion's time and,
// for a second conversion within the same second, a number.
QStringList FreshBackupNames(const QString& folder, const QStringList& titles,
                             const QString& extension) {
    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    for (int number = 1;; ++number) {
        const QString suffix = number == 1 ? stamp : stamp + QStringLiteral(" (%1)").arg(number);
        QStringList names;
        bool free = true;
        for (const QString& title : titles) {
            const QString name = InFolder(folder, title + QLatin1Char(' ') + suffix + extension);
            free = free && !QFileInfo::exists(name);
            names << name;
        }
        if (free)
            return names;
    }
}

QString ExtensionOf(const QString& path) {
    const QString name = FileTitle(path, true);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString NotWritten(const QString& what, const QString& path, const WriteFailure& failure,
                   const QString& subject) {
    return FailedWriteMessage(what, path, FailureReason(failure, subject), kUnchanged.trimmed());
}

// Writes a backup copy and reads it back: only a backup known to be whole lets the
// conversion go on.
void BackUp(const QString& backup, const QByteArray& content, const QString& original) {
    WriteFailure failure;
    if (!WriteWholeFile(backup, content, &failure))
        throw AppError(ErrorNumber::PathFileAccess,
                       NotWritten(QStringLiteral("The backup copy of %1 could not be written.")
                                      .arg(QDir::toNativeSeparators(original)),
                                  backup, failure, QStringLiteral("backup copy")));
    QFile check(backup);
    if (!check.open(QIODevice::ReadOnly) || check.readAll() != content)
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The backup copy ") + backup +
                                                        QStringLiteral(" does not match ") +
                                                        original + QLatin1Char('.') + kUnchanged);
}

// Both old files are backed up under names of their own and the copies checked; only then
// does the merged catalog replace the old one (through the program's one replace routine,
// which keeps a link and the file's mode), and the user file goes. A failure at any step
// leaves a complete catalog at the catalog's path (the old one, or the merged one with the
// backups made).
void StoreConversion(const CatalogDocument& merged, const QString& catalogPath,
                     const QByteArray& oldCatalog, const QString& userPath,
                     const QByteArray& userBytes, const QString& programFolder,
                     ConversionBackups* made) {
    const QString backupFolder = ConversionBackupFolder(programFolder, catalogPath);
    if (!QDir().mkpath(backupFolder))
        throw AppError(ErrorNumber::PathNotFound,
                       QStringLiteral("Could not create the backup folder ") + backupFolder +
                           QLatin1Char('.') + kUnchanged);
    const QStringList names =
        FreshBackupNames(backupFolder, {FileTitle(catalogPath, false), FileTitle(userPath, false)},
                         ExtensionOf(catalogPath));
    // Copies of a conversion that did not happen are of no use to anyone.
    bool placed = false;
    const auto removeBackups = qScopeGuard([&] {
        if (!placed)
            for (const QString& name : names)
                QFile::remove(name);
    });
    BackUp(names[0], oldCatalog, catalogPath);
    BackUp(names[1], userBytes, userPath);

    WriteFailure failure;
    if (!merged.save(catalogPath, &failure))
        throw AppError(ErrorNumber::PathFileAccess,
                       NotWritten(QStringLiteral("The converted catalog could not be written."),
                                  catalogPath, failure, QStringLiteral("converted catalog")));
    placed = true;
    if (made)
        *made = ConversionBackups{names[0], names[1]};

    if (!QFile::remove(userPath)) {
        // The mark keeps the next open from converting again; still, the pair goes back as
        // it was, so that what the user sees matches the message.
        WriteFailure restoreFailure;
        const bool restored = WriteWholeFile(catalogPath, oldCatalog, &restoreFailure);
        throw AppError(
            ErrorNumber::PermissionDenied,
            QStringLiteral("Could not remove the old user file ") + userPath +
                (restored ? QLatin1Char('.') + kUnchanged
                          : QStringLiteral(".  ") + catalogPath +
                                QStringLiteral(" holds the converted catalog; remove the user "
                                               "file before opening it again.")));
    }
}

// A catalog whose mark names the user file beside it was converted already; the user file
// is a leftover of a conversion that did not get to remove it.
bool RemoveLeftoverUserFile(const QString& userPath, Dialogs& dialogs) {
    if (dialogs.message(QStringLiteral("The selected catalog has already been converted to the "
                                       "version 1.2 format, and the old user file %1 beside it "
                                       "is left over from that conversion (its listings are in "
                                       "the catalog).  Would you like to remove it now?")
                            .arg(QDir::toNativeSeparators(userPath)),
                        QStringLiteral("Conversion"), MsgButtons::YesNo,
                        MsgIcon::Question) != MsgAnswer::Yes)
        return true;
    QFile user(userPath);
    if (!user.remove())
        dialogs.message(
            QStringLiteral("The old user file could not be removed.\r\n\r\n%1\r\n\r\n%2")
                .arg(QDir::toNativeSeparators(userPath), user.errorString()),
            QStringLiteral("Conversion"), MsgButtons::OK, MsgIcon::Critical);
    return true;
}

bool Convert(const QString& catalogPath, const QString& userPath, Dialogs& dialogs,
             const QString& programFolder, const BusyPointer& busy, ConversionBackups* made) {
    RemoveConversionLeftovers(catalogPath);
    CatalogDocument catalog;
    const bool catalogRead = catalog.load(catalogPath);
    QByteArray userBytes;
    if (catalogRead && catalog.catalog() && !userPath.isEmpty()) {
        QFile user(userPath);
        if (user.open(QIODevice::ReadOnly))
            userBytes = user.readAll();
        const QString mark = AttributeText(catalog.catalog(), kConvertedMark);
        if (!mark.isEmpty() && mark == UserFileMark(userBytes))
            return RemoveLeftoverUserFile(userPath, dialogs);
    }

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

    CatalogDocument user;
    if (!catalogRead)
        return refuse(QStringLiteral("Error reading catalog file."), kConversionTitle,
                      MsgIcon::Critical);
    if (!catalog.catalog())
        return refuse(QStringLiteral("File does not appear to be a valid catalog file."),
                      kConversionTitle, MsgIcon::Critical);
    if (userPath.isEmpty())
        return refuse(QStringLiteral("File is already compatible."), QStringLiteral("Conversion"),
                      MsgIcon::Information);
    if (!QFileInfo(userPath).isFile() || !user.loadBytes(userBytes))
        return refuse(QStringLiteral("Error reading user file."), kConversionTitle,
                      MsgIcon::Critical);
    const pugi::xml_node userRoot = user.document().document_element();
    if (std::strcmp(userRoot.name(), "User") != 0)
        return refuse(QStringLiteral("File does not appear to be a valid user catalog file."),
                      kConversionTitle, MsgIcon::Critical);

    MergeUserItems(catalog.catalog(), userRoot);
    CleanXML(catalog);
    SetAttributeText(catalog.catalog(), kConvertedMark, UserFileMark(userBytes));
    StoreConversion(catalog, catalogPath, ReadWholeFile(catalogPath), userPath, userBytes,
                    programFolder, made);

    // What reading changed is in the merged catalog now: the user is told once.
    QStringList notices;
    for (const CatalogDocument* read : {&catalog, &user})
        if (read->loadReport().contentDiffersFromFile())
            notices << read->loadReport().changeNotice;
    if (!notices.isEmpty()) {
        busyScope.end();
        dialogs.message(notices.join(QStringLiteral("\r\n\r\n")), QStringLiteral("Conversion"),
                        MsgButtons::OK, MsgIcon::Information);
    }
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

void RemoveConversionLeftovers(const QString& catalogPath) {
    const QString staging = ConversionStagingPath(catalogPath);
    if (QFileInfo(staging).isFile() && !QFileInfo(staging).isSymLink())
        QFile::remove(staging);
}

QString ConversionBackupFolder(const QString& programFolder, const QString& catalogPath) {
    const QFileInfo catalog(catalogPath);
    const QString folder = catalog.absolutePath();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = QStringLiteral("root");
    return InFolder(InFolder(programFolder, QStringLiteral("Conversion Backup")),
                    name + QLatin1Char(' ') + key);
}

bool ConvertFileTo12(const QString& catalogPath, const QString& userPath, Dialogs& dialogs,
                     const QString& programFolder, const BusyPointer& busy,
                     ConversionBackups* backups) {
    return Guarded(dialogs, "modConvertTo12", "ConvertFileTo12", false, [&] {
        return Convert(catalogPath, userPath, dialogs, programFolder, busy, backups);
    });
}
