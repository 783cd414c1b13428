#include "support/FormPosition.h"

#include <QWidget>

#include "support/clsINI.h"

namespace {
constexpr int kTwipsPerPixel = 15;
}

void SaveFormPosition(QWidget* form, const QString& name, clsINI& settings) {
    const QRect frame = form->isMaximized() || form->isMinimized() ? form->normalGeometry()
                                                                   : form->geometry();
    settings.WriteValue(name, QStringLiteral("Left"), QString::number(frame.x() * kTwipsPerPixel));
    settings.WriteValue(name, QStringLiteral("Top"), QString::number(frame.y() * kTwipsPerPixel));
    settings.WriteValue(name, QStringLiteral("Width"), QString::number(frame.width() * kTwipsPerPixel));
    settings.WriteValue(name, QStringLiteral("Height"), QString::number(frame.height() * kTwipsPerPixel));
    settings.WriteValue(name, QStringLiteral("WindowState"), QString::number(form->isMaximized() ? 2 : 0));
}

void LoadFormPosition(QWidget* form, const QString& name, clsINI& settings) {
    const int left = settings.ReadLong(name, QStringLiteral("Left"), form->x() * kTwipsPerPixel);
    const int top = settings.ReadLong(name, QStringLiteral("Top"), form->y() * kTwipsPerPixel);
    const int width = settings.ReadLong(name, QStringLiteral("Width"), form->width() * kTwipsPerPixel);
    const int height = settings.ReadLong(name, QStringLiteral("Height"), form->height() * kTwipsPerPixel);
    form->setGeometry(std::max(0, left / kTwipsPerPixel), std::max(0, top / kTwipsPerPixel),
                      std::max(form->minimumWidth(), width / kTwipsPerPixel),
                      std::max(form->minimumHeight(), height / kTwipsPerPixel));
    if (settings.ReadLong(name, QStringLiteral("WindowState"), 0) == 2)
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
}
