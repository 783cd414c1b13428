#pragma once

#include <QString>

class clsINI;
class QWidget;

// Window positions, remembered in the settings in the section `section`, in twips: "Left",
// "Top" (the window's outer top-left corner), "Width", "Height" (its size inside the frame,
// which the toolkit knows before the window is shown, so a window reopens at the size it
// had), "WindowState" (0 normal, 1 minimized, 2 maximized).

// A minimized window writes nothing, a maximized one only its state (so that the normal
// rectangle of its last normal close stays), a normal one everything.
void SaveFormPosition(QWidget* form, const QString& section, clsINI& settings);
// Puts the window where it was, never at a negative position nor smaller than it is now.
void LoadFormPosition(QWidget* form, const QString& section, clsINI& settings);
