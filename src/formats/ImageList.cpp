/*
 * Draws the built-in tree images in code and stores them, along with the format bitmaps, under
 * string keys. The constructor adds the built-in images first, so they fill the front of the key
 * list and RemoveFormatImages can cut back to them from the end. LoadBitmap only produces a
 * picture; it enters the list through Add, which keeps the pixmap and icon tables in step. The
 * format box functions then pair each registry entry with its icon through
 * FormatRegistry::ImageKey.
 */
#include "formats/ImageList.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "formats/FormatRegistry.h"
#include "support/AppError.h"

namespace {
const QColor kSilver(192, 192, 192);

QPixmap Blank() {
    QPixmap picture(ImageList::kSize, ImageList::kSize);
    // A new QPixmap has undefined content, so it is filled before anything is drawn on it.
    picture.fill(Qt::transparent);
    return picture;
}

void DrawBox(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    // The half coordinates put the one-pixel pen on whole pixels: the edges at 2.5 and 13.5 cover
    // exactly columns 2 and 13, which keeps them sharp under antialiasing.
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
}

void DrawTick(QPainter& p) {
    p.setPen(QPen(QColor(0, 128, 0), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(12, 4.5)}));
}

void DrawWarning(QPainter& p) {
    QPainterPath triangle;
    triangle.moveTo(8, 1.5);
    triangle.lineTo(15, 14.5);
    triangle.lineTo(1, 14.5);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(120, 80, 0), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(triangle);
    p.setPen(QPen(Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 5.5), QPointF(8, 9.5));
    // With the round cap, a single point comes out as a dot 1.8 pixels wide, the lower part of the
    // exclamation mark.
    p.drawPoint(QPointF(8, 12.2));
}

// Both states share the back; only the flap painted over it differs.
void DrawFolder(QPainter& p, bool open) {
    const QColor edge(130, 100, 20);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(230, 190, 70));
    // The back with its tab.
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    if (open) {
        // The front flap tilted open.
        p.setBrush(QColor(255, 225, 120));
        p.drawPolygon(QPolygonF(
            {QPointF(4, 7.5), QPointF(15.5, 7.5), QPointF(13, 13.5), QPointF(1.5, 13.5)}));
    } else {
        p.setBrush(QColor(250, 210, 90));
        p.drawRect(QRectF(1.5, 6.5, 13, 7));
    }
}

void DrawDisc(QPainter& p) {
    // The bright centre lies up and to the left of the disc's own centre at (8, 8), which gives
    // the highlight.
    QRadialGradient shine(QPointF(6, 6), 8);
    shine.setColorAt(0, QColor(245, 245, 255));
    shine.setColorAt(1, QColor(150, 170, 210));
    p.setPen(QPen(QColor(70, 80, 110), 1));
    p.setBrush(shine);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 2, 2);
}

void DrawMicrophone(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(90, 90, 100));
    p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 40, 40), 1.3));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. Half a
    // turn from 180 degrees is the lower half of the ellipse, whose bottom at y = 4 + 8 = 12 is
    // where the stand begins.
    p.drawArc(QRectF(3.5, 4, 9, 8), 180 * 16, 180 * 16);
    p.drawLine(QPointF(8, 12), QPointF(8, 14.5));
    p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
}

void DrawFilm(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(QRectF(2, 1, 12, 14));
    p.setBrush(Qt::white);
    // y takes the values 2, 5, 8 and 11, giving four holes on each side.
    for (int y = 2; y <= 13; y += 3) {
        p.drawRect(QRectF(2.8, y, 1.6, 1.6));
        p.drawRect(QRectF(11.6, y, 1.6, 1.6));
    }
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(QRectF(5.2, 2.2, 5.6, 5));
    p.drawRect(QRectF(5.2, 8.8, 5.6, 5));
}

void DrawNote(QPainter& p) {
    const QColor ink(20, 20, 120);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(5, 12.5), 2.8, 2.1);
    p.drawEllipse(QPointF(12, 11), 2.8, 2.1);
    p.setPen(QPen(ink, 1.4));
    p.drawLine(QPointF(7.5, 12.3), QPointF(7.5, 3));
    p.drawLine(QPointF(14.5, 10.8), QPointF(14.5, 1.5));
    p.setPen(QPen(ink, 2.4));
    p.drawLine(QPointF(7.5, 3.2), QPointF(14.5, 1.7));
}
}  // namespace

// The order is fixed: a key's position is its case number in DrawBuiltIn, and the number of keys
// must equal kBuiltInCount, which RemoveFormatImages relies on.
const QStringList& ImageList::BuiltInKeys() {
    static const QStringList keys{
        QStringLiteral("Unchecked"), QStringLiteral("Checked"), QStringLiteral("WrongDate"),
        QStringLiteral("Closed"),    QStringLiteral("Open"),    QStringLiteral("CD"),
        QStringLiteral("Interview"), QStringLiteral("Video"),   QStringLiteral("Music")};
    return keys;
}

QPixmap ImageList::DrawBuiltIn(const QString& key) {
    const int which = BuiltInKeys().indexOf(key);
    if (which < 0)
        return {};
    QPixmap picture = Blank();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
        case 0:
            DrawBox(p);
            break;
        case 1:
            DrawBox(p);
            DrawTick(p);
            break;
        case 2:
            DrawWarning(p);
            break;
        case 3:
            DrawFolder(p, false);
            break;
        case 4:
            DrawFolder(p, true);
            break;
        case 5:
            DrawDisc(p);
            break;
        case 6:
            DrawMicrophone(p);
            break;
        case 7:
            DrawFilm(p);
            break;
        case 8:
            DrawNote(p);
            break;
    }
    return picture;
}

ImageList::ImageList() {
    for (const QString& key : BuiltInKeys())
        Add(key, DrawBuiltIn(key));
}

void ImageList::Add(const QString& key, const QPixmap& picture) {
    QPixmap sized = picture;
    // The aspect ratio is kept, so only the longer side is sure to reach 16: a 32 x 16 picture
    // becomes 16 x 8. A null picture is stored as it is.
    if (!sized.isNull() && sized.size() != QSize(kSize, kSize))
        sized = sized.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // A replaced picture keeps its place in the order, and its key stays listed once.
    if (!pictures_.contains(key))
        keys_ << key;
    pictures_.insert(key, sized);
    icons_.insert(key, QIcon(sized));
}

void ImageList::RemoveFormatImages() {
    while (keys_.size() > kBuiltInCount) {
        const QString key = keys_.takeLast();
        pictures_.remove(key);
        icons_.remove(key);
    }
}

QPixmap ImageList::LoadBitmap(const QString& path) {
    QImage image(path);
    if (image.isNull())
        throw StandardError(ErrorNumber::InvalidPicture);
    // This format stores each pixel as one 32-bit QRgb, which the cast of the scan line below
    // depends on.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb silver = kSilver.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xff000000u) == silver)
                line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

// The name is passed twice, as the visible text and as the item data.
void AddFormatBoxItem(QComboBox* box, const FormatEntry& format, const ImageList& images) {
    box->addItem(images.Icon(FormatRegistry::ImageKey(format.Name)), format.Name, format.Name);
}

void FillFormatBox(QComboBox* box, const FormatRegistry& formats, const ImageList& images) {
    box->clear();
    // Because of this empty item, the format with registry index i stands at row i + 1.
    box->addItem(QIcon(), QString(), QString());
    for (const FormatEntry& format : formats.Entries())
        AddFormatBoxItem(box, format, images);
}
