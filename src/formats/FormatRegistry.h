#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class Dialogs;
class clsINI;

// A recording format: its name and whether it is lossless (1), lossy (2) or not classified (0).
struct FormatEntry {
    QString Name;
    int LosslessFlag = 0;
};

namespace LosslessFlag {
constexpr int NotClassified = 0;
constexpr int Lossless = 1;
constexpr int Lossy = 2;
}  // namespace LosslessFlag

// The ordered list of known formats, in order of registration. It is filled from
// formats.ini and the Formats folder of the program folder, and grows whenever a listing
// names a format not yet known: the user is asked once whether it is lossless, and the
// answer goes to formats.ini at once. Entries are never removed or reordered, so an
// entry's index fixes its place in every format list of the windows.
class FormatRegistry {
  public:
    // Loads a format's bitmap into the windows' image list; throws AppError when the file
    // is no picture.
    using IconLoader = std::function<void(const QString& name, const QString& bitmapPath)>;
    // Told about every new entry, after it has been appended.
    using AddedHandler = std::function<void(int index, bool hasIcon)>;

    explicit FormatRegistry(Dialogs& dialogs);
    ~FormatRegistry();
    FormatRegistry(const FormatRegistry&) = delete;
    FormatRegistry& operator=(const FormatRegistry&) = delete;

    void setIconLoader(IconLoader loader) { iconLoader_ = std::move(loader); }
    void setAddedHandler(AddedHandler handler) { added_ = std::move(handler); }

    // Empties the registry and fills it: first one format per "*.bmp" of the folder
    // Formats (in the order the file system lists them), then every key of section
    // "Formats" of formats.ini that names no bitmap, in file order. A bitmap that cannot
    // be loaded ends the load with its failure; what was registered before it stays.
    void LoadFormats(const QString& programFolder);

    // The registration index of the format named exactly `name`, or -1.
    int FindFormat(const QString& name) const;
    // Registers a format not registered yet. losslessText "Lossless" gives 1, "Lossy" 2,
    // an empty text asks the user (the answer is written to formats.ini), anything else 0.
    int AddFormat(const QString& name, const QString& losslessText, bool hasIcon);
    // 0 for an empty name; otherwise the format's flag, registering it first when needed.
    int GetLosslessFlag(const QString& name);
    // The flag of a registered format; 0 for one not registered (nothing is registered or asked).
    int KnownLosslessFlag(const QString& name) const;
    // "WrongDate", "Format" + format, or "Unchecked"; registers an unknown format.
    QString GetListingImageKey(const QString& format, bool wrongDate);

    static QString ImageKey(const QString& formatName) {
        return QStringLiteral("Format") + formatName;
    }
    static QString FormatNameFromImageKey(const QString& imageKey) { return imageKey.mid(6); }
    static bool IsFormatImageKey(const QString& imageKey) {
        return imageKey.startsWith(QLatin1String("Format"));
    }

    const QVector<FormatEntry>& Entries() const { return entries_; }
    int Count() const { return entries_.size(); }
    const FormatEntry& Entry(int index) const { return entries_.at(index); }
    // formats.ini; null before the first LoadFormats.
    clsINI* FormatsFile() const { return formatsFile_.get(); }
    // Lets go of formats.ini without writing it (the program is closing).
    void ReleaseFormatsFile();

  private:
    int AskLossless(const QString& name);

    Dialogs& dialogs_;
    std::unique_ptr<clsINI> formatsFile_;
    QVector<FormatEntry> entries_;
    QHash<QString, int> indexByName_;
    QVector<QString> imageKeys_;  // made once per format: the tree asks for every listing
    IconLoader iconLoader_;
    AddedHandler added_;
};

// The Filter menu's choices, in menu order.
enum class ViewFilter { All = 0, LosslessOnly = 1, LossyOnly = 2, NeedLossless = 3, DoNotHave = 4 };

// Whether the tree shows a listing with this Format and WrongDate text under the ticked
// filter. A wrong-dated listing is left out unless wrong-dated listings are shown, and is
// otherwise filtered as a listing without a format. The format is looked up (and so
// registered) only when a filter other than "All" is ticked.
bool ListingPassesFilter(FormatRegistry& formats, ViewFilter filter, bool showWrongDate,
                         const QString& format, const QString& wrongDate);
// The same rule with the format's flag answered by `losslessFlag` (asked only when a filter
// other than "All" is ticked and the listing is not wrong-dated).
bool ListingPassesFilter(const std::function<int(const QString&)>& losslessFlag, ViewFilter filter,
                         bool showWrongDate, const QString& format, const QString& wrongDate);
// The same rule for a listing whose date is known to be wrong or not, `losslessFlag()` giving
// its format's flag (asked only when needed, as above).
template <typename Flag>
bool ListingPassesFilter(ViewFilter filter, bool showWrongDate, bool wrongDated,
                         const Flag& losslessFlag);
bool PassesFilterWithFlag(ViewFilter filter, int flag);

template <typename Flag>
bool ListingPassesFilter(ViewFilter filter, bool showWrongDate, bool wrongDated,
                         const Flag& losslessFlag) {
    if (wrongDated && !showWrongDate)
        return false;
    if (filter == ViewFilter::All)
        return true;
    return PassesFilterWithFlag(filter, wrongDated ? LosslessFlag::NotClassified : losslessFlag());
}
