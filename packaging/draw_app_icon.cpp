// Draws the program's icon (a cassette tape on a shelf) as PNG files of the given sizes:
//   tapeshelf_draw_icon FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/tapeshelf.png
// The same picture as packaging/icons/tapeshelf.svg, drawn on its 256 x 256 grid.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

void Draw(QPainter& p) {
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

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 256.0, size / 256.0);
        Draw(painter);
        painter.end();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        QDir().mkpath(dir);
        if (!image.save(dir + QStringLiteral("/tapeshelf.png")))
            return 1;
    }
    return 0;
}
