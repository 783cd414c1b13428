#pragma once

// The hourglass over the whole program while something takes a while.

// On while the object lives, whatever way the work ends.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// On (true) and off (false), for the core's busy hooks; the calls come in pairs.
void SetBusyCursor(bool busy);
