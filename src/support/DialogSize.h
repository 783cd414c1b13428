#pragma once

#include <QString>

class QWidget;

// Dialogs sized to what they show: their controls, their title, their text fields.

// The width a window needs for its title bar to show `title` whole: the text in the title
// bar's font and room for the window's icon and buttons.
int TitleBarWidth(const QString& title);

// The width of a text field that shows a web address whole (about 60 characters).
int AddressFieldWidth(const QWidget& field);

// Each time `dialog` is shown it is made at least as large as its content needs, as wide as
// its title needs and `minimumWidth` wide. A dialog of fixed size keeps a fixed size.
void FitToContentAndTitle(QWidget* dialog, int minimumWidth = 0);
