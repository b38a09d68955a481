#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Window.h"

namespace engine {

// The page's canvas as the game's window: a WebGL 2 context on it, the page's touch, mouse,
// device-motion, visibility and resize events queued as they arrive and handed to the input
// model in their order, so a press shorter than a frame is still seen.
class WebWindow final : public Window {
public:
    // Null when the browser gives no WebGL 2 context (the reason goes to the console).
    static std::unique_ptr<WebWindow> Open(const std::string& canvas = "#canvas");
    ~WebWindow() override;

    void PollEvents(Input& input) override;
    void WaitEvents(Input& input, double seconds) override {
        (void)seconds;
        PollEvents(input);
    }
    void Present() override {}
    bool closeRequested() const override { return false; }
    bool focused() const override { return visible_; }
    Vec2 framebufferSize() const override { return size_; }
    // The page's animation frames come at the display's pace; the browser does not say it.
    double refreshRate() const override { return 0.0; }
    // Whether an event the next frame must show has come since the last poll: a touch, the
    // mouse, the page hidden or shown, a resize. The tilt sensor, which never rests, does not
    // count.
    bool inputWaiting() const;
    double Now() const override;

    // The event handlers' way in; not for the game.
    struct Event {
        enum class Kind { TouchDown, TouchMove, TouchUp, Mouse, MouseButton, Motion, Visible };
        Kind kind = Kind::TouchDown;
        int id = 0;
        Vec2 position{0.0f};  // CSS pixels from the canvas's top left
        Vec3 motion{0.0f};
        bool flag = false;
    };
    void Push(const Event& event);
    void SetVisible(bool visible) { visible_ = visible; }
    void Resize();

private:
    WebWindow(std::string canvas, int context);
    Vec2 ToScreen(Vec2 css) const;
    void Apply(const Event& event, Input& input);

    std::string canvas_;
    int context_ = 0;
    std::vector<Event> events_;
    int droppedPresses_ = 0;  // since the last frame, for its warning
    Vec2 size_{1.0f};
    Vec2 polledSize_{0.0f};
    Vec2 cssSize_{1.0f};
    bool visible_ = true;
    std::optional<Vec3> acceleration_;
};

}  // namespace engine
