#pragma once

#include <QString>

// A catalog's web sources come from other collectors, so the program opens only what is
// plainly a web address: a text whose scheme is http, https or ftp, or a text without a
// scheme (taken as a web address, as browsers do). Anything that names a local file or
// program (a file: URL, a path, any other scheme) is refused.
bool IsOpenableWebAddress(const QString& text);
