#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

// What a desktop does to a window, done from a test: find it, move the pointer and click
// (xdotool, which synthesises real X input through XTEST), move the focus, resize, close.
namespace window_test {

class XClient {
public:
    explicit XClient(const std::string& display)
        : name_(display), display_(XOpenDisplay(display.c_str())) {}
    ~XClient() {
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool connected() const { return display_ != nullptr; }
    unsigned long root() const { return DefaultRootWindow(display_); }

    // The top-level window with this title, once it is mapped; 0 if none shows in time.
    unsigned long WaitForWindow(const std::string& title, double seconds = 60.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (const Window w = FindMapped(title)) {
                return w;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    // What a window manager sends when the close button is pressed.
    void RequestClose(unsigned long window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

    // Runs xdotool on this display; true when it succeeded.
    bool Xdo(const std::string& args) const {
        const std::string command = "DISPLAY='" + name_ + "' xdotool " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static bool HaveXdo() {
        const int status = std::system("command -v xdotool >/dev/null 2>&1");
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    Window FindMapped(const std::string& title) {
        Window rootReturn = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (!XQueryTree(display_, root(), &rootReturn, &parent, &children, &count)) {
            return 0;
        }
        for (unsigned int i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes{};
            if (XFetchName(display_, children[i], &name) && name && title == name &&
                XGetWindowAttributes(display_, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            if (name) {
                XFree(name);
            }
        }
        if (children) {
            XFree(children);
        }
        return found;
    }

    std::string name_;
    Display* display_;
};

}  // namespace window_test
