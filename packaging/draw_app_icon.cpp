// Draws the program's icon (a cassette tape on a shelf) as PNG files of the given sizes:
//   tapeshelf_draw_icon FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/tapeshelf.png
// The same picture as packaging/icons/tapeshelf.svg and the windows' icon.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "support/ProgramIcon.h"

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
        DrawProgramIcon(painter);
        painter.end();
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        QDir().mkpath(dir);
        if (!image.save(dir + QStringLiteral("/tapeshelf.png")))
            return 1;
    }
    return 0;
}
