#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "engine/Input.h"
#include "engine/Window.h"

struct GLFWwindow;

namespace engine {

struct WindowSettings {
    int width = 540;  // in screen units; the framebuffer may hold more pixels (HiDPI)
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    std::string title = "Powerlane";
};

// A desktop window with an OpenGL ES 3.0 context, made current on the calling thread. Its
// events reach the input model in the order they happened: keys, the left mouse button as the
// first touch, a gamepad through its standard mapping, focus and the framebuffer size.
class GlfwWindow final : public Window {
public:
    // Null when no window can be opened; `error` then says why in one line (no display, no GL ES
    // 3.0). Only one window exists at a time.
    static std::unique_ptr<GlfwWindow> Open(const WindowSettings& settings, std::string& error);
    ~GlfwWindow() override;

    void PollEvents(Input& input) override;
    // Any of the window's events ends the rest; a pad, which sends none, is looked at every
    // sixtieth of a second while one is plugged in.
    void WaitEvents(Input& input, double seconds) override;
    void Present() override;
    bool closeRequested() const override;
    // The window was destroyed under the game (its requests fail): nothing more can be drawn.
    bool gone() const;
    bool focused() const override { return focused_; }
    Vec2 framebufferSize() const override;
    // The window's size in screen coordinates (not pixels); none once the window is gone.
    Vec2 windowSize() const;
    // The rate of the monitor the window is full screen on, else of the primary one.
    double refreshRate() const override;
    double Now() const override;

    void SetVsync(bool on);
    // The largest frame, in pixels a side, that the GL driver draws into.
    Vec2 largestFramebuffer() const { return largestFramebuffer_; }
    // Called when the connection to the display is lost, from inside the call that found out;
    // the program then ends with the exit code it returns. Nothing may be drawn in it.
    void OnDisplayLost(std::function<int()> lastWords);

private:
    explicit GlfwWindow(GLFWwindow* window);

    static GlfwWindow& Of(GLFWwindow* window);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);
    static void OnCursor(GLFWwindow* window, double x, double y);
    static void OnFocus(GLFWwindow* window, int focused);
    static void OnRedraw(GLFWwindow* window);
    static void OnResize(GLFWwindow* window, int width, int height);

    // Cursor position in framebuffer pixels with the origin at the bottom left.
    Vec2 ToScreen(double x, double y) const;
    void PressPointer(bool down);
    void ReadGamepad();
    bool PadMoved() const;
    void WriteKey(Key key);

    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    GLFWwindow* window_ = nullptr;
    Input* input_ = nullptr;  // set while events are being polled
    std::array<bool, kKeys> keyboard_{};
    std::array<bool, kKeys> gamepad_{};
    bool mouseHeld_ = false;
    Vec2 cursor_{0.0f};
    bool focused_ = true;
    bool focusLostInPoll_ = false;
    bool woken_ = false;  // an event came while resting
    // The pad as the last frame read it: buttons held, one bit each, and the axes.
    uint32_t padButtons_ = 0;
    std::array<float, 6> padAxes_{};
    Vec2 screenSize_{0.0f};
    Vec2 largestFramebuffer_{0.0f};
};

}  // namespace engine
