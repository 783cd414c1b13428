#pragma once

#include <QDate>

class QComboBox;
class QLineEdit;
class QWidget;

// General routines of the windows.

// Years from this year down to 1940, months 1 to 12, days 1 to 31.
void FillDateBoxes(QComboBox* year, QComboBox* month, QComboBox* day, const QDate& today);
// The box shows every typed letter in upper case.
void MakeUpperCase(QLineEdit* box);
// Drawing of the window off (false) or on (true).
void SetRedraw(QWidget* window, bool on);
// Once, at the start: Qt's global thread pool gets one thread, on which the raster engine
// fills a large gradient's pieces one after another instead of waking a thread for each.
void DrawWithOneHelperThread();
