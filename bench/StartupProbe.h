#pragma once

// Times a program's start as a person sees it: from the moment its process is started until
// one of its windows carries a title that contains a given text, on an X server of the
// benchmark's own (Xvfb on a free display). Plain POSIX and Xlib, no Qt: the benchmark's own
// Qt must not stand between the program and the measure.
#include <string>
#include <vector>

class StartupProbe {
  public:
    StartupProbe();   // starts Xvfb; ready() tells whether it runs
    ~StartupProbe();  // stops it
    StartupProbe(const StartupProbe&) = delete;
    StartupProbe& operator=(const StartupProbe&) = delete;

    bool ready() const { return display_ != nullptr; }
    std::string displayName() const { return name_; }

    // Starts `argv` (argv[0] the executable's path) with DISPLAY set to the server and
    // QT_QPA_PLATFORM=xcb, waits until a top-level window's title contains both `before` and,
    // after it, `after` (e.g. "(Showing " and " Items)"), then ends the program. Milliseconds
    // since the start, or a negative number when `timeoutMs` passed first or the program
    // ended without such a title.
    double timeToTitle(const std::vector<std::string>& argv, const std::string& before,
                       const std::string& after, double timeoutMs);

  private:
    int serverPid_ = -1;
    void* display_ = nullptr;  // the Xlib Display
    std::string name_;
};
