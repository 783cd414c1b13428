// Waits for a top-level window whose title starts with a given text and asks it to close,
// the way a window manager does: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW.
//
//     x11_close_window TITLE-PREFIX TIMEOUT-SECONDS
//
// Exits 0 once the request was sent, 1 when no such window appeared in time, 2 without an
// X display. Dialogs (windows transient for another) are left alone, so an unexpected
// message box keeps the program open and the caller notices.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string WindowTitle(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &remaining, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

bool IsCandidate(Display* display, Window window, const std::string& prefix) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    Window owner = None;
    if (XGetTransientForHint(display, window, &owner) && owner != None)
        return false;
    return WindowTitle(display, window).compare(0, prefix.size(), prefix) == 0;
}

// Searches the root's children and their children (a window manager would reparent).
Window FindWindow(Display* display, Window parent, const std::string& prefix, int depth) {
    Window root = None, up = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return None;
    std::vector<Window> list(children, children + count);
    if (children)
        XFree(children);
    for (Window child : list) {
        if (IsCandidate(display, child, prefix))
            return child;
        if (depth > 0) {
            if (Window found = FindWindow(display, child, prefix, depth - 1))
                return found;
        }
    }
    return None;
}

int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}  // windows may vanish while we look

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE-PREFIX TIMEOUT-SECONDS\n", argv[0]);
        return 2;
    }
    const std::string prefix = argv[1];
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    while (std::chrono::steady_clock::now() < deadline) {
        const Window window = FindWindow(display, DefaultRootWindow(display), prefix, 1);
        if (window != None) {
            std::printf("window 0x%lx \"%s\" appeared; asking it to close\n", window,
                        WindowTitle(display, window).c_str());
            XEvent event;
            std::memset(&event, 0, sizeof event);
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            XSync(display, False);
            XCloseDisplay(display);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::fprintf(stderr, "no window titled \"%s...\" appeared\n", prefix.c_str());
    XCloseDisplay(display);
    return 1;
}
