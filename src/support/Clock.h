#pragma once

#include <QDate>

// Today's date comes from one place, so that a test can set it.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDate today() const { return QDate::currentDate(); }
};
