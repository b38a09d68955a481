#include "engine/backend/web/WebWindow.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Console.h"
#include "engine/Input.h"
#include "engine/backend/web/MotionAxes.h"

namespace engine {
namespace {

using Event = WebWindow::Event;

WebWindow& Of(void* user) {
    return *static_cast<WebWindow*>(user);
}

int ScreenAngle() {
    EmscriptenOrientationChangeEvent status{};
    if (emscripten_get_orientation_status(&status) != EMSCRIPTEN_RESULT_SUCCESS) {
        return 0;
    }
    return status.orientationAngle;
}

// Every changed finger of the event, in the order the page lists them; the page's identifiers
// are the touches' ids, so a finger keeps its id while it is down.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    const Event::Kind kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? Event::Kind::TouchDown
                             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? Event::Kind::TouchMove
                                                                  : Event::Kind::TouchUp;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) {
            continue;
        }
        Of(user).Push({.kind = kind,
                       .id = static_cast<int>(t.identifier),
                       .position = {static_cast<float>(t.targetX), static_cast<float>(t.targetY)}});
    }
    // Handled here: no scrolling, no zoom, and no mouse events made up from the touch.
    return EM_TRUE;
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    const Vec2 at{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    Of(user).Push({.kind = Event::Kind::Mouse, .position = at});
    if (type != EMSCRIPTEN_EVENT_MOUSEMOVE && e->button >= 0 && e->button < Input::kMouseButtons) {
        Of(user).Push({.kind = Event::Kind::MouseButton,
                       .id = e->button,
                       .position = at,
                       .flag = type == EMSCRIPTEN_EVENT_MOUSEDOWN});
    }
    return EM_TRUE;
}

// The toolchain's event struct never fills its supported-fields mask, so a missing reading is
// told by its values: absent fields arrive as NaN, null ones as 0 (no phone at rest reads 0 g).
EM_BOOL OnMotion(int, const EmscriptenDeviceMotionEvent* e, void* user) {
    const Vec3 motion{static_cast<float>(e->accelerationIncludingGravityX),
                      static_cast<float>(e->accelerationIncludingGravityY),
                      static_cast<float>(e->accelerationIncludingGravityZ)};
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z) ||
        motion == Vec3(0.0f)) {
        return EM_FALSE;
    }
    Of(user).Push({.kind = Event::Kind::Motion, .motion = motion});
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    Of(user).Push({.kind = Event::Kind::Visible, .flag = !e->hidden});
    return EM_FALSE;
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* user) {
    Of(user).Resize();
    return EM_FALSE;
}

EM_BOOL OnRotate(int, const EmscriptenOrientationChangeEvent*, void* user) {
    Of(user).Resize();
    return EM_FALSE;
}

// clang-format off
// The page makes the canvas's context early, while its files download; the browser then hands
// that one to whoever asks, whatever settings they ask for.
EM_JS(int, ContextSettingsDiffer, (int alpha, int depth, int antialias, int preserve), {
    const given = GLctx.getContextAttributes();
    return given.alpha !== !!alpha || given.depth !== !!depth || given.antialias !== !!antialias ||
           given.preserveDrawingBuffer !== !!preserve ? 1 : 0;
});
// clang-format on

// The drawing buffer at the size the page shows it: given its size only after the context,
// the browser would make its buffers twice.
bool SizeCanvas(const char* canvas, Vec2& cssSize, Vec2& size) {
    double cssWidth = 0.0, cssHeight = 0.0;
    emscripten_get_element_css_size(canvas, &cssWidth, &cssHeight);
    if (cssWidth < 1.0 || cssHeight < 1.0) {
        return false;
    }
    const double ratio = emscripten_get_device_pixel_ratio();
    const int width = static_cast<int>(std::lround(cssWidth * ratio));
    const int height = static_cast<int>(std::lround(cssHeight * ratio));
    int current[2] = {0, 0};
    emscripten_get_canvas_element_size(canvas, &current[0], &current[1]);
    // Setting a canvas's size, even to the one it has, throws its drawing buffer away.
    if (current[0] != width || current[1] != height) {
        emscripten_set_canvas_element_size(canvas, width, height);
    }
    cssSize = {static_cast<float>(cssWidth), static_cast<float>(cssHeight)};
    size = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

}  // namespace

std::unique_ptr<WebWindow> WebWindow::Open(const std::string& canvas) {
    Vec2 cssSize, size;
    SizeCanvas(canvas.c_str(), cssSize, size);
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    // A phone's pixels are small enough to show no steps, and a browser that draws in software
    // would pay for every sample.
    attributes.antialias = EM_FALSE;
    // Each frame is drawn whole, so the browser may hand the buffer to the screen as it is
    // rather than copy it to keep it; a screenshot of the page is the browser's own.
    attributes.preserveDrawingBuffer = EM_FALSE;
    // The renderer needs no extension of WebGL 2, and turning every one on costs a round trip
    // to the browser's graphics process each, before the first frame.
    attributes.enableExtensionsByDefault = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(canvas.c_str(), &attributes);
    if (context <= 0) {
        Console::Error(fmt::format("This browser gives no WebGL 2 context ({})", context));
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    // Where the browser has it, the shaders compile on threads of their own while the game
    // reads its start screen.
    emscripten_webgl_enable_extension(context, "KHR_parallel_shader_compile");
    if (ContextSettingsDiffer(attributes.alpha, attributes.depth, attributes.antialias,
                              attributes.preserveDrawingBuffer) != 0) {
        Console::Error(
            "The page made the canvas's WebGL context with other settings than the "
            "game asks for");
    }
    return std::unique_ptr<WebWindow>(new WebWindow(canvas, context));
}

WebWindow::WebWindow(std::string canvas, int context)
    : canvas_(std::move(canvas)), context_(context) {
    const char* target = canvas_.c_str();
    emscripten_set_touchstart_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(target, this, EM_TRUE, OnMouse);
    // Released outside the canvas is still released.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnMouse);
    emscripten_set_devicemotion_callback(this, EM_TRUE, OnMotion);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnResize);
    emscripten_set_orientationchange_callback(this, EM_TRUE, OnRotate);
    EmscriptenVisibilityChangeEvent visibility{};
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
        visible_ = !visibility.hidden;
    }
    Resize();
}

WebWindow::~WebWindow() {
    const char* target = canvas_.c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_devicemotion_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_orientationchange_callback(nullptr, EM_TRUE, nullptr);
    emscripten_webgl_destroy_context(context_);
}

double WebWindow::Now() const {
    return emscripten_get_now() / 1000.0;
}

// The canvas fills the page (its style says so); its drawing buffer follows at the screen's
// full pixel density.
void WebWindow::Resize() {
    SizeCanvas(canvas_.c_str(), cssSize_, size_);
}

// Screen pixels from the bottom left, as the game's touches are.
Vec2 WebWindow::ToScreen(Vec2 css) const {
    const Vec2 scale = size_ / cssSize_;
    return {css.x * scale.x, size_.y - css.y * scale.y};
}

// Far more than a frame of fingers, mouse and motion brings; a page that has stopped drawing
// (hidden, throttled) must not hoard every touch until it comes back.
constexpr size_t kMaxEvents = 256;

void WebWindow::Push(const Event& event) {
    if (events_.size() >= kMaxEvents) {
        // The oldest press goes: its moves and lift then find no finger and are passed over.
        auto oldest = std::find_if(events_.begin(), events_.end(),
                                   [](const Event& e) { return e.kind == Event::Kind::TouchDown; });
        if (oldest == events_.end()) {
            oldest = events_.begin();
        }
        droppedPresses_ += oldest->kind == Event::Kind::TouchDown ? 1 : 0;
        events_.erase(oldest);
    }
    events_.push_back(event);
}

bool WebWindow::inputWaiting() const {
    return size_ != polledSize_ || std::any_of(events_.begin(), events_.end(), [](const Event& e) {
               return e.kind != Event::Kind::Motion;
           });
}

void WebWindow::PollEvents(Input& input) {
    // Every event of the frame is applied: a press let go before the frame has seen it still
    // begins this frame and ends in the next (the input model keeps it), so a tap is one press.
    for (const Event& event : events_) {
        Apply(event, input);
    }
    events_.clear();
    if (droppedPresses_ > 0) {
        Console::Warning(
            fmt::format("{} touches came faster than the game could take them; "
                        "the oldest were dropped",
                        droppedPresses_));
        droppedPresses_ = 0;
    }
    input.SetAcceleration(acceleration_);
    input.SetFocused(visible_);
    input.SetScreenSize(size_);
    polledSize_ = size_;
    if (cssSize_.x > 0.0f) {
        input.SetPixelDensity(size_.x / cssSize_.x);
    }
}

void WebWindow::Apply(const Event& event, Input& input) {
    switch (event.kind) {
        case Event::Kind::TouchDown:
            input.TouchDown(event.id, ToScreen(event.position));
            break;
        case Event::Kind::TouchMove:
            input.TouchMove(event.id, ToScreen(event.position));
            break;
        case Event::Kind::TouchUp:
            input.TouchMove(event.id, ToScreen(event.position));
            input.TouchUp(event.id);
            break;
        case Event::Kind::Mouse:
            input.SetMousePosition(ToScreen(event.position));
            break;
        case Event::Kind::MouseButton:
            input.SetMouseButton(event.id, event.flag);
            break;
        case Event::Kind::Motion:
            acceleration_ = AccelerationFromMotion(event.motion, ScreenAngle());
            break;
        case Event::Kind::Visible:
            visible_ = event.flag;
            break;
    }
}

}  // namespace engine
