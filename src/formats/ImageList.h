#pragma once

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QComboBox;
class FormatRegistry;
struct FormatEntry;

// The pictures of the tree and of the format boxes, 16 x 16 pixels, by key: nine built-in
// images drawn here ("Unchecked", "Checked", "WrongDate", "Closed", "Open", "CD",
// "Interview", "Video", "Music"), then one image per registered format under
// "Format" + its name.
class ImageList {
  public:
    static constexpr int kSize = 16;
    static constexpr int kBuiltInCount = 9;

    ImageList();

    static const QStringList& BuiltInKeys();
    int Count() const { return keys_.size(); }
    QStringList Keys() const { return keys_; }
    // A null icon for a key the list does not hold.
    QIcon Icon(const QString& key) const { return icons_.value(key); }
    QPixmap Picture(const QString& key) const { return pictures_.value(key); }

    // Adds (or replaces) the picture under the key, scaled to 16 x 16.
    void Add(const QString& key, const QPixmap& picture);
    // Removes every image after the nine built-in ones.
    void RemoveFormatImages();

    // A format's bitmap with silver (192, 192, 192) made transparent; throws AppError when
    // the file cannot be read as a picture.
    static QPixmap LoadBitmap(const QString& path);
    // One of the nine built-in drawings; a null pixmap for another key.
    static QPixmap DrawBuiltIn(const QString& key);

  private:
    QStringList keys_;
    QHash<QString, QPixmap> pictures_;
    QHash<QString, QIcon> icons_;
};

// Every format list shows the same formats in the same order: first an empty item (no key,
// no text, no image) standing for "no format", then one item per registry entry with its
// name as key (item data) and text, and its image. The search dialog fills its box with
// this as well.
void FillFormatBox(QComboBox* box, const FormatRegistry& formats, const ImageList& images);
// Appends the item of one format at the end of a format box.
void AddFormatBoxItem(QComboBox* box, const FormatEntry& format, const ImageList& images);
