/*
 * Keeps the known formats under one shared index: a vector of entries, a parallel vector of image
 * keys, and a hash from name to index. LoadFormats fills them from the bitmaps and then from
 * formats.ini, and a lookup of an unknown name can add more later. Every registration goes through
 * AddFormat, which may ask the user before it tells the added handler. GetLosslessFlag and
 * GetListingImageKey can therefore open a question, while FindFormat and KnownLosslessFlag only
 * read. The filter functions at the end reduce a listing to its wrong-date state and a flag that
 * is fetched on demand.
 */
#include "formats/FormatRegistry.h"

#include <QDir>
#include <QFileInfo>

#include "support/Dialogs.h"
#include "support/clsINI.h"
#include "support/modGlobal.h"

namespace {
const QString kSection = QStringLiteral("Formats");
const QString kLossless = QStringLiteral("Lossless");
const QString kLossy = QStringLiteral("Lossy");
}  // namespace

FormatRegistry::FormatRegistry(Dialogs& dialogs) : dialogs_(dialogs) {}

// Defined here, where clsINI is a complete type, because the unique_ptr member has to delete it
// and the header only declares the class.
FormatRegistry::~FormatRegistry() = default;

void FormatRegistry::ReleaseFormatsFile() {
    formatsFile_.reset();
}

void FormatRegistry::LoadFormats(const QString& programFolder) {
    // Read before the bitmaps are listed, since each bitmap's format takes its classification from
    // this file.
    formatsFile_ = std::make_unique<clsINI>(dialogs_);
    formatsFile_->LoadINI(InFolder(programFolder, QStringLiteral("formats.ini")));
    // The three containers are emptied together: an index found in the hash is used directly on
    // both vectors.
    entries_.clear();
    indexByName_.clear();
    imageKeys_.clear();

    const QDir folder(InFolder(programFolder, QStringLiteral("Formats")));
    if (folder.exists()) {
        const QStringList bitmaps =
            folder.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Unsorted);
        for (const QString& fileName : bitmaps) {
            // Only the last suffix is cut, so "A.B.bmp" registers "A.B".
            const QString name = QFileInfo(fileName).completeBaseName();
            // FLAC.bmp and FLAC.BMP can stand side by side on some file systems: the
            // format is registered once, from the first of them.
            if (FindFormat(name) >= 0)
                continue;
            // The picture is loaded before the format is registered, so a failing bitmap leaves no
            // entry behind and the added handler runs when the loader is already done.
            if (iconLoader_)
                iconLoader_(name, folder.filePath(fileName));
            AddFormat(name, formatsFile_->ReadString(kSection, name), true);
        }
    }

    const int keys = formatsFile_->NumberOfKeys(kSection);
    for (int k = 0; k < keys; ++k) {
        const QString name = formatsFile_->KeyName(kSection, k);
        if (FindFormat(name) < 0)
            AddFormat(name, formatsFile_->ReadString(kSection, name), false);
    }
}

// The match is exact, including letter case: "flac" and "FLAC" are two formats.
int FormatRegistry::FindFormat(const QString& name) const {
    return indexByName_.value(name, -1);
}

// Callers check FindFormat first; a second call for one name would append another entry and point
// the name at it.
int FormatRegistry::AddFormat(const QString& name, const QString& losslessText, bool hasIcon) {
    const int index = entries_.size();
    entries_.append(FormatEntry{name, LosslessFlag::NotClassified});
    indexByName_.insert(name, index);
    imageKeys_.append(ImageKey(name));
    // The entry is already in the list here, so a lookup made while the question is open finds it,
    // as not classified.
    if (losslessText == kLossless)
        entries_[index].LosslessFlag = LosslessFlag::Lossless;
    else if (losslessText == kLossy)
        entries_[index].LosslessFlag = LosslessFlag::Lossy;
    else if (losslessText.isEmpty())
        entries_[index].LosslessFlag = AskLossless(name);
    // Called last, so the handler sees the final flag and the image key.
    if (added_)
        added_(index, hasIcon);
    return index;
}

int FormatRegistry::AskLossless(const QString& name) {
    // Every answer other than Yes counts as lossy, so asking never leaves a format unclassified.
    const MsgAnswer answer =
        dialogs_.message(QStringLiteral("Detected a new format type: ") + name +
                             QStringLiteral("\r\nIs this a lossless format?"),
                         QStringLiteral("Unknown format"), MsgButtons::YesNo, MsgIcon::None);
    const bool lossless = answer == MsgAnswer::Yes;
    // Without a file, before the first load or after ReleaseFormatsFile, the answer lasts only as
    // long as this registry.
    if (formatsFile_)
        formatsFile_->WriteValue(kSection, name, lossless ? kLossless : kLossy);
    return lossless ? LosslessFlag::Lossless : LosslessFlag::Lossy;
}

int FormatRegistry::KnownLosslessFlag(const QString& name) const {
    const int index = FindFormat(name);
    return index < 0 ? LosslessFlag::NotClassified : entries_[index].LosslessFlag;
}

int FormatRegistry::GetLosslessFlag(const QString& name) {
    if (name.isEmpty())
        return LosslessFlag::NotClassified;
    int index = FindFormat(name);
    // The empty text is what makes AddFormat ask the user.
    if (index < 0)
        index = AddFormat(name, QString(), false);
    return entries_[index].LosslessFlag;
}

QString FormatRegistry::GetListingImageKey(const QString& format, bool wrongDate) {
    // Tested first, so a wrong-dated listing with an unknown format neither registers it nor asks.
    if (wrongDate)
        return QStringLiteral("WrongDate");
    if (format.isEmpty())
        return QStringLiteral("Unchecked");
    int index = FindFormat(format);
    if (index < 0)
        index = AddFormat(format, QString(), false);
    return imageKeys_[index];
}

bool ListingPassesFilter(FormatRegistry& formats, ViewFilter filter, bool showWrongDate,
                         const QString& format, const QString& wrongDate) {
    return ListingPassesFilter(
        [&formats](const QString& name) { return formats.GetLosslessFlag(name); }, filter,
        showWrongDate, format, wrongDate);
}

bool ListingPassesFilter(const std::function<int(const QString&)>& losslessFlag, ViewFilter filter,
                         bool showWrongDate, const QString& format, const QString& wrongDate) {
    // The lookup is passed on as a lambda because calling it may register a format and ask the
    // user.
    return ListingPassesFilter(filter, showWrongDate, LeadingNumber(wrongDate) != 0,
                               [&] { return losslessFlag(format); });
}

// The filters other than "All", by the format's lossless flag.
bool PassesFilterWithFlag(ViewFilter filter, int flag) {
    switch (filter) {
        case ViewFilter::All:
            return true;
        case ViewFilter::LosslessOnly:
            return flag == LosslessFlag::Lossless;
        case ViewFilter::LossyOnly:
            return flag == LosslessFlag::Lossy;
        // Flags 0 and 2 both pass: an unclassified format counts as still needing a lossless copy.
        case ViewFilter::NeedLossless:
            return flag != LosslessFlag::Lossless;
        case ViewFilter::DoNotHave:
            return flag == LosslessFlag::NotClassified;
    }
    return true;
}
