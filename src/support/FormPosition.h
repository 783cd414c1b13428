#pragma once

#include <QString>

class clsINI;
class QWidget;

// Window positions, remembered in the settings under the window's name, in twips.
void SaveFormPosition(QWidget* form, const QString& name, clsINI& settings);
void LoadFormPosition(QWidget* form, const QString& name, clsINI& settings);
