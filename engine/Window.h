#pragma once

#include "engine/Math.h"

namespace engine {

class Input;

// The window (or page) the game runs in: where its input comes from, its size and focus. A
// backend provides these few calls; the null twin is the headless run, which has none of them.
class Window {
public:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Moves the events that arrived since the last call into the input model's next state, and
    // the drawable size into its screen size.
    virtual void PollEvents(Input& input) = 0;
    // PollEvents after resting until an event arrives (or the window is closed) or `seconds`
    // have passed, so a window with nothing new to show waits without spinning. A page, which
    // cannot block, only polls.
    virtual void WaitEvents(Input& input, double seconds) = 0;
    // After the frame has been drawn.
    virtual void Present() = 0;
    // The user asked to close (window close button, the page going away).
    virtual bool closeRequested() const = 0;
    virtual bool focused() const = 0;
    // Drawable size in pixels (full HiDPI resolution).
    virtual Vec2 framebufferSize() const = 0;
    // The display's frames per second; 0 when it does not say.
    virtual double refreshRate() const = 0;
    // Seconds since an arbitrary start, for the frame's dt.
    virtual double Now() const = 0;
};

}  // namespace engine
