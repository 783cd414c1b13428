/*
 * Paints a picture from rounded boxes, discs and one polygon in fixed 256-unit coordinates, then
 * renders it at several sizes into one icon. Later shapes cover earlier ones, so the order of the
 * drawing calls is part of the picture.
 */
#include "support/ProgramIcon.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void DrawProgramIcon(QPainter& p) {
    p.setPen(Qt::NoPen);
    auto box = [&p](QRectF r, qreal radius, const char* colour) {
        p.setBrush(QColor(QLatin1String(colour)));
        p.drawRoundedRect(r, radius, radius);
    };
    auto disc = [&p](QPointF c, qreal r, const char* colour) {
        p.setBrush(QColor(QLatin1String(colour)));
        p.drawEllipse(c, r, r);
    };
    box({16, 214, 224, 20}, 4, "#7a4a24");
    box({24, 48, 208, 160}, 18, "#2f3b4c");
    box({44, 64, 168, 88}, 8, "#f3e3b5");
    box({44, 64, 168, 18}, 6, "#d9822b");
    box({78, 96, 100, 40}, 20, "#1b2330");
    disc({98, 116}, 16, "#e8e8e8");
    disc({158, 116}, 16, "#e8e8e8");
    disc({98, 116}, 6, "#1b2330");
    disc({158, 116}, 6, "#1b2330");
    QPainterPath foot;
    foot.moveTo(68, 208);
    foot.lineTo(84, 170);
    foot.lineTo(172, 170);
    foot.lineTo(188, 208);
    foot.closeSubpath();
    p.setBrush(QColor(QStringLiteral("#45546a")));
    p.drawPath(foot);
    disc({104, 190}, 6, "#1b2330");
    disc({152, 190}, 6, "#1b2330");
}

QIcon ProgramIcon() {
    QIcon drawn;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialized pixels; without this, whatever the shapes leave
        // uncovered would show garbage.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // At size 32 the factor is 0.125, so the box 208 units wide becomes 26 pixels wide.
        painter.scale(size / 256.0, size / 256.0);
        DrawProgramIcon(painter);
        // Painting must have ended before the image is read for the pixmap.
        painter.end();
        drawn.addPixmap(QPixmap::fromImage(image));
    }
    return QIcon::fromTheme(QStringLiteral("tapeshelf"), drawn);
}
