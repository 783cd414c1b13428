#pragma once

class QWidget;

// The window can no longer be made smaller than it is now (its created size) nor larger
// than the primary screen. Called by each resizable window as it loads; the limits go with
// the window.
void AddLimits(QWidget* window);
