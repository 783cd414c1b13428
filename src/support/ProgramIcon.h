#pragma once

#include <QIcon>

class QPainter;

// The program's icon: a cassette tape on a shelf, drawn on a 256 x 256 grid. The desktop
// entry's icon files are drawn from it when the program is built.
void DrawProgramIcon(QPainter& painter);

// The icon of every window: the desktop theme's "tapeshelf" icon when it is installed, the
// same picture drawn here otherwise (a build that is run where it was built).
QIcon ProgramIcon();
