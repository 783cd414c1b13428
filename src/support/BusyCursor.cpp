/*
 * Shows the hourglass by pushing and popping Qt's application-wide override cursor.
 */
#include "support/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

BusyCursor::BusyCursor() {
    SetBusyCursor(true);
}

BusyCursor::~BusyCursor() {
    SetBusyCursor(false);
}

void SetBusyCursor(bool busy) {
    // Qt stacks these, so nested pairs keep the hourglass until the outermost off.
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}
