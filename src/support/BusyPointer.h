#pragma once

#include <functional>

// The busy pointer as the core library switches it: on (true) and off (false). The window
// hands in SetBusyCursor; the command-line tool hands in nothing.
using BusyPointer = std::function<void(bool)>;

// The pointer on while the scope lives, off again on every way out (or at end()).
class BusyScope {
  public:
    explicit BusyScope(const BusyPointer& busy) : busy_(busy) {
        if (busy_)
            busy_(true);
    }
    ~BusyScope() { end(); }
    void end() {
        if (busy_ && !ended_)
            busy_(false);
        ended_ = true;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    const BusyPointer& busy_;
    bool ended_ = false;
};
