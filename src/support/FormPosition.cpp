/*
 * Stores a window's rectangle and state in a settings section and applies them again, converting
 * between Qt's pixels and twips. Saving checks the state before it writes a rectangle, and loading
 * applies the rectangle before the state, so a window reopened maximized still has a normal
 * rectangle to go back to.
 */
#include "support/FormPosition.h"

#include <QWidget>

#include "support/MainLayout.h"
#include "support/clsINI.h"

void SaveFormPosition(QWidget* form, const QString& section, clsINI& settings) {
    const QString state = QStringLiteral("WindowState");
    if (form->isMinimized())
        return;
    if (form->isMaximized()) {
        settings.WriteValue(section, state, QStringLiteral("2"));
        return;
    }
    settings.WriteValue(section, QStringLiteral("Left"), QString::number(PixelsToTwips(form->x())));
    settings.WriteValue(section, QStringLiteral("Top"), QString::number(PixelsToTwips(form->y())));
    settings.WriteValue(section, QStringLiteral("Width"),
                        QString::number(PixelsToTwips(form->width())));
    settings.WriteValue(section, QStringLiteral("Height"),
                        QString::number(PixelsToTwips(form->height())));
    settings.WriteValue(section, state, QStringLiteral("0"));
}

void LoadFormPosition(QWidget* form, const QString& section, clsINI& settings) {
    // The present size serves twice, as the default for a missing key and as the lower limit. A
    // form 400 pixels wide gives 6000 twips, so a stored 3000 is raised to 6000 and a stored 9000
    // gives 600 pixels.
    const int currentWidth = PixelsToTwips(form->width());
    const int currentHeight = PixelsToTwips(form->height());
    int left = settings.ReadLong(section, QStringLiteral("Left"), 0);
    int top = settings.ReadLong(section, QStringLiteral("Top"), 0);
    int width = settings.ReadLong(section, QStringLiteral("Width"), currentWidth);
    int height = settings.ReadLong(section, QStringLiteral("Height"), currentHeight);
    left = std::max(left, 0);
    top = std::max(top, 0);
    width = std::max(width, currentWidth);
    height = std::max(height, currentHeight);

    form->move(TwipsToPixels(left), TwipsToPixels(top));
    form->resize(TwipsToPixels(width), TwipsToPixels(height));
    switch (settings.ReadLong(section, QStringLiteral("WindowState"), 0)) {
        // SaveFormPosition never writes 1, but a section that holds it opens the window minimized.
        case 1:
            form->setWindowState(Qt::WindowMinimized);
            break;
        case 2:
            form->setWindowState(Qt::WindowMaximized);
            break;
        default:
            form->setWindowState(Qt::WindowNoState);
            break;
    }
}
