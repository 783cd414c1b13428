/*
 * Reads the window's size when called, so the window must be sized beforehand.
 */
#include "support/SizeLimits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void AddLimits(QWidget* window) {
    window->setMinimumSize(window->size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->setMaximumSize(screen->size());
}
