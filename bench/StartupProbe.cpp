#include "StartupProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads the display number that Xvfb writes to `fd` once it accepts connections.
std::string ReadDisplayNumber(int fd, int timeoutMs) {
    std::string number;
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, timeoutMs) > 0) {
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

std::string TextProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data) {
        if (format == 8)
            text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

bool TitleMatches(const std::string& title, const std::string& before, const std::string& after) {
    const size_t at = title.find(before);
    return at != std::string::npos && title.find(after, at + before.size()) != std::string::npos;
}

// Ignores the errors of a window that went away between its notice and a question about it.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

StartupProbe::StartupProbe() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    serverPid_ = fork();
    if (serverPid_ == 0) {
        close(pipeEnds[0]);
        const std::string fd = std::to_string(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    const std::string number = serverPid_ > 0 ? ReadDisplayNumber(pipeEnds[0], 10000) : "";
    close(pipeEnds[0]);
    if (number.empty())
        return;
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    XSetErrorHandler(IgnoreErrors);
}

StartupProbe::~StartupProbe() {
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
    if (serverPid_ > 0) {
        kill(serverPid_, SIGTERM);
        waitpid(serverPid_, nullptr, 0);
    }
}

double StartupProbe::timeToTitle(const std::vector<std::string>& argv, const std::string& before,
                                 const std::string& after, double timeoutMs) {
    auto* display = static_cast<Display*>(display_);
    if (!display || argv.empty())
        return -1;
    const Window root = DefaultRootWindow(display);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // New top-level windows are announced on the root: without a window manager, the program's
    // windows stay the root's children.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The program's environment: this one's, on the X server.
    std::vector<std::string> variables{"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb"};
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0 &&
            std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0)
            variables.push_back(*variable);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);

    // Spawned, not forked: a fork first copies this process's page tables (after a pass of a
    // million listings, of a gigabyte or more: 12 to 34 ms here), and the copy tears them
    // down again when it starts the program, none of which a user's start of it does.
    const Clock::time_point start = Clock::now();
    pid_t program = -1;
    if (posix_spawn(&program, args[0], nullptr, nullptr, args.data(), environment.data()) != 0)
        return -1;

    auto titled = [&](Window window) {
        return TitleMatches(TextProperty(display, window, netName, utf8), before, after) ||
               TitleMatches(TextProperty(display, window, XA_WM_NAME, XA_STRING), before, after);
    };
    double elapsed = -1;
    const int fd = ConnectionNumber(display);
    while (elapsed < 0 && MillisecondsSince(start) < timeoutMs) {
        while (elapsed < 0 && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                const Window window = event.xcreatewindow.window;
                XSelectInput(display, window, PropertyChangeMask);
                // The title may have been set before the window was watched.
                if (titled(window))
                    elapsed = MillisecondsSince(start);
            } else if (event.type == PropertyNotify &&
                       (event.xproperty.atom == netName || event.xproperty.atom == XA_WM_NAME)) {
                if (titled(event.xproperty.window))
                    elapsed = MillisecondsSince(start);
            }
        }
        if (elapsed >= 0)
            break;
        if (waitpid(program, nullptr, WNOHANG) == program)
            return -1;
        pollfd ready{fd, POLLIN, 0};
        poll(&ready, 1, 20);
    }
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    XSelectInput(display, root, NoEventMask);
    XSync(display, True);
    return elapsed;
}
