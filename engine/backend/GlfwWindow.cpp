#include "engine/backend/GlfwWindow.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#include <dlfcn.h>

namespace engine {
namespace {

// The last error GLFW reported, for the one line that says why no window opened.
std::string& LastGlfwError() {
    static std::string error;
    return error;
}

void OnGlfwError(int code, const char* description) {
    (void)code;
    LastGlfwError() = description ? description : "unknown error";
}

Key KeyFromGlfw(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) {
        return static_cast<Key>(static_cast<int>(Key::A) + key - GLFW_KEY_A);
    }
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + key - GLFW_KEY_0);
    }
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F12) {
        return static_cast<Key>(static_cast<int>(Key::F1) + key - GLFW_KEY_F1);
    }
    switch (key) {
        case GLFW_KEY_SPACE:
            return Key::Space;
        case GLFW_KEY_ENTER:
            return Key::Enter;
        case GLFW_KEY_KP_ENTER:
            return Key::Enter;
        case GLFW_KEY_ESCAPE:
            return Key::Escape;
        case GLFW_KEY_TAB:
            return Key::Tab;
        case GLFW_KEY_BACKSPACE:
            return Key::Backspace;
        case GLFW_KEY_LEFT:
            return Key::Left;
        case GLFW_KEY_RIGHT:
            return Key::Right;
        case GLFW_KEY_UP:
            return Key::Up;
        case GLFW_KEY_DOWN:
            return Key::Down;
        case GLFW_KEY_LEFT_SHIFT:
            return Key::LeftShift;
        case GLFW_KEY_RIGHT_SHIFT:
            return Key::RightShift;
        case GLFW_KEY_LEFT_CONTROL:
            return Key::LeftControl;
        case GLFW_KEY_RIGHT_CONTROL:
            return Key::RightControl;
        default:
            return Key::Unknown;
    }
}

// A pad's buttons stand for the keys the game listens to: the d-pad steers like the arrows, A
// and the right bumper fire like U, Start and B are Escape.
struct PadButton {
    int button;
    Key key;
};
constexpr PadButton kPadButtons[] = {
    {GLFW_GAMEPAD_BUTTON_DPAD_LEFT, Key::Left},
    {GLFW_GAMEPAD_BUTTON_DPAD_RIGHT, Key::Right},
    {GLFW_GAMEPAD_BUTTON_DPAD_UP, Key::Up},
    {GLFW_GAMEPAD_BUTTON_DPAD_DOWN, Key::Down},
    {GLFW_GAMEPAD_BUTTON_A, Key::U},
    {GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER, Key::U},
    {GLFW_GAMEPAD_BUTTON_START, Key::Escape},
    {GLFW_GAMEPAD_BUTTON_B, Key::Escape},
};
constexpr float kTriggerPressed = 0.5f;  // triggers rest at -1
// A resting window looks at a plugged-in pad this often; a stick must move this far to count.
constexpr double kPadLook = 1.0 / 60.0;
constexpr float kPadNudge = 0.05f;

// The first pad that has a standard mapping; false when none is plugged in.
bool ReadPad(GLFWgamepadstate& state) {
    for (int pad = GLFW_JOYSTICK_1; pad <= GLFW_JOYSTICK_LAST; ++pad) {
        if (glfwJoystickIsGamepad(pad) && glfwGetGamepadState(pad, &state)) {
            return true;
        }
    }
    state = {};
    return false;
}

uint32_t ButtonBits(const GLFWgamepadstate& state) {
    uint32_t bits = 0;
    for (int b = 0; b <= GLFW_GAMEPAD_BUTTON_LAST; ++b) {
        bits |= state.buttons[b] == GLFW_PRESS ? 1u << b : 0u;
    }
    return bits;
}

GLFWwindow* CreateWindow(const WindowSettings& settings, int contextApi) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, contextApi);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    // On a HiDPI screen the window keeps its size to the eye and the framebuffer gets every pixel.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
    GLFWmonitor* monitor = nullptr;
    int width = settings.width;
    int height = settings.height;
    if (settings.fullscreen) {
        monitor = glfwGetPrimaryMonitor();
        if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) {
            width = mode->width;
            height = mode->height;
        }
    }
    return glfwCreateWindow(width, height, settings.title.c_str(), monitor, nullptr);
}

// A window destroyed under the game (a bare X server's close) makes every later draw fail with
// an X error, and Xlib's own handler ends the program on the spot. Caught here, the error reads
// as a close instead, so the game flushes its preferences and prints its summary. Xlib is
// reached through the library GLFW has already loaded, so the build needs no X headers. GLFW
// puts Xlib's handler back after some of its own calls, so the handler is set again each frame.
std::atomic<bool> xErrorSeen{false};

int OnXError(void* /*display*/, void* /*event*/) {
    xErrorSeen = true;
    return 0;
}

// The X server gone (it crashed, the session ended) leaves nothing to draw on: Xlib calls this
// from whatever call found the connection dead, and ends the program if it returns. The game's
// last words (its settings, its summary) go out first.
std::function<int()> displayLost;

int OnXConnectionLost(void* /*display*/) {
    const int code = displayLost ? displayLost() : 1;
    // Not exit(): what the libraries left to tidy at exit would talk to the dead server.
    std::_Exit(code);
}

template <typename SetHandler>
SetHandler FindInXlib(const char* name) {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) {
        return nullptr;
    }
    // The library stays loaded: GLFW holds it too.
    auto found = reinterpret_cast<SetHandler>(dlsym(x11, name));
    dlclose(x11);
    return found;
}

void CatchXErrors() {
    using Handler = int (*)(void*, void*);
    using IoHandler = int (*)(void*);
    static const auto set = FindInXlib<Handler (*)(Handler)>("XSetErrorHandler");
    static const auto setIo = FindInXlib<IoHandler (*)(IoHandler)>("XSetIOErrorHandler");
    if (set) {
        set(&OnXError);
    }
    if (setIo) {
        setIo(&OnXConnectionLost);
    }
}

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// A window destroyed under the game fails a size query and leaves the sizes undefined: no
// pixels then, which ends the run as a close.
Vec2 SizeOf(GLFWwindow* window, void (*query)(GLFWwindow*, int*, int*)) {
    int width = 0;
    int height = 0;
    query(window, &width, &height);
    if (xErrorSeen) {
        return {0.0f, 0.0f};
    }
    return {static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace

std::unique_ptr<GlfwWindow> GlfwWindow::Open(const WindowSettings& settings, std::string& error) {
    glfwSetErrorCallback(OnGlfwError);
    if (!HasDisplay()) {
        error = "no display to open the window on (DISPLAY is not set)";
        return nullptr;
    }
    if (!glfwInit()) {
        error = "no display to open the window on (" + LastGlfwError() + ")";
        return nullptr;
    }
    // Before the window exists: a player (or a loaded test machine) may close it before the
    // first frame, and an error then must not reach Xlib's handler, which ends the program.
    CatchXErrors();
    // The native context API first; EGL where the native one has no GL ES.
    GLFWwindow* window = CreateWindow(settings, GLFW_NATIVE_CONTEXT_API);
    if (!window) {
        window = CreateWindow(settings, GLFW_EGL_CONTEXT_API);
    }
    if (!window) {
        error = "could not open an OpenGL ES 3.0 window (" + LastGlfwError() + ")";
        glfwTerminate();
        return nullptr;
    }
    // A probe that failed while the window was made is not a close; a window really gone keeps
    // failing at every draw.
    xErrorSeen = false;
    auto result = std::unique_ptr<GlfwWindow>(new GlfwWindow(window));
    result->SetVsync(settings.vsync);
    return result;
}

GlfwWindow::GlfwWindow(GLFWwindow* window) : window_(window) {
    glfwMakeContextCurrent(window_);
    glfwSetWindowUserPointer(window_, this);
    glfwSetKeyCallback(window_, OnKey);
    glfwSetMouseButtonCallback(window_, OnMouseButton);
    glfwSetCursorPosCallback(window_, OnCursor);
    glfwSetWindowFocusCallback(window_, OnFocus);
    glfwSetWindowRefreshCallback(window_, OnRedraw);
    glfwSetFramebufferSizeCallback(window_, OnResize);
    focused_ = glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE;
    // The window's frame is drawn through a viewport into the surface's renderbuffers.
    GLint viewport[2] = {0, 0};
    GLint renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const auto limit = [](GLint a, GLint b) {
        // A query the driver did not answer limits nothing.
        return static_cast<float>(std::min(a > 0 ? a : INT32_MAX, b > 0 ? b : INT32_MAX));
    };
    largestFramebuffer_ = {limit(viewport[0], renderbuffer), limit(viewport[1], renderbuffer)};
    double x = 0.0;
    double y = 0.0;
    glfwGetCursorPos(window_, &x, &y);
    cursor_ = ToScreen(x, y);
}

GlfwWindow::~GlfwWindow() {
    displayLost = nullptr;
    glfwDestroyWindow(window_);
    glfwTerminate();
}

GlfwWindow& GlfwWindow::Of(GLFWwindow* window) {
    return *static_cast<GlfwWindow*>(glfwGetWindowUserPointer(window));
}

void GlfwWindow::OnDisplayLost(std::function<int()> lastWords) {
    displayLost = std::move(lastWords);
}

void GlfwWindow::SetVsync(bool on) {
    glfwSwapInterval(on ? 1 : 0);
}

void GlfwWindow::PollEvents(Input& input) {
    CatchXErrors();
    // A minimised window has no pixels; the game keeps the last real size.
    const Vec2 size = framebufferSize();
    if (size.x > 0 && size.y > 0) {
        screenSize_ = size;
    }
    input.SetScreenSize(screenSize_);
    const Vec2 window = windowSize();
    const float windowWidth = window.x;
    if (windowWidth > 0) {
        input.SetPixelDensity(screenSize_.x / static_cast<float>(windowWidth));
    }

    // Events go to the input model as they come, so a press let go before the frame still
    // shows as a press there.
    input_ = &input;
    glfwPollEvents();
    ReadGamepad();
    input.SetMousePosition(cursor_);
    // Focus that went and came back within one poll (or rest) still shows as lost for one frame.
    input.SetFocused(focused_ && !focusLostInPoll_);
    focusLostInPoll_ = false;
    input_ = nullptr;
}

void GlfwWindow::WaitEvents(Input& input, double seconds) {
    // The events of the rest go to the input model as they come, as a poll's do.
    input_ = &input;
    woken_ = false;
    const double until = Now() + seconds;
    for (double left = seconds; left > 0.0 && !woken_ && !closeRequested(); left = until - Now()) {
        GLFWgamepadstate pad{};
        const bool padPlugged = ReadPad(pad);
        glfwWaitEventsTimeout(padPlugged ? std::min(left, kPadLook) : left);
        if (padPlugged && PadMoved()) {
            break;
        }
    }
    input_ = nullptr;
    PollEvents(input);
}

double GlfwWindow::refreshRate() const {
    GLFWmonitor* monitor = glfwGetWindowMonitor(window_);
    if (!monitor) {
        monitor = glfwGetPrimaryMonitor();
    }
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    return mode && mode->refreshRate > 0 ? mode->refreshRate : 0.0;
}

void GlfwWindow::Present() {
    glfwSwapBuffers(window_);
}

bool GlfwWindow::closeRequested() const {
    return glfwWindowShouldClose(window_) == GLFW_TRUE || xErrorSeen;
}

bool GlfwWindow::gone() const {
    return xErrorSeen;
}

Vec2 GlfwWindow::framebufferSize() const {
    return SizeOf(window_, glfwGetFramebufferSize);
}

Vec2 GlfwWindow::windowSize() const {
    return SizeOf(window_, glfwGetWindowSize);
}

double GlfwWindow::Now() const {
    return glfwGetTime();
}

Vec2 GlfwWindow::ToScreen(double x, double y) const {
    const Vec2 window = windowSize();
    const Vec2 pixels = framebufferSize();
    if (window.x <= 0 || window.y <= 0) {
        return cursor_;
    }
    const double sx = pixels.x / window.x;
    const double sy = pixels.y / window.y;
    return {static_cast<float>(x * sx), static_cast<float>(pixels.y - y * sy)};
}

void GlfwWindow::OnKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    (void)scancode;
    (void)mods;
    const Key k = KeyFromGlfw(key);
    if (k == Key::Unknown || action == GLFW_REPEAT) {
        return;
    }
    GlfwWindow& self = Of(window);
    self.woken_ = true;
    const auto i = static_cast<size_t>(k);
    self.keyboard_[i] = action == GLFW_PRESS;
    self.WriteKey(k);
}

void GlfwWindow::OnMouseButton(GLFWwindow* window, int button, int action, int mods) {
    (void)mods;
    if (button != GLFW_MOUSE_BUTTON_LEFT || action == GLFW_REPEAT) {
        return;
    }
    Of(window).woken_ = true;
    Of(window).PressPointer(action == GLFW_PRESS);
}

// The left button is also the first finger, so every touch control plays with a mouse.
void GlfwWindow::PressPointer(bool down) {
    if (down == mouseHeld_) {
        return;
    }
    mouseHeld_ = down;
    input_->SetMouseButton(0, down);
    if (down) {
        input_->TouchDown(0, cursor_);
    } else {
        input_->TouchUp(0);
    }
}

void GlfwWindow::OnCursor(GLFWwindow* window, double x, double y) {
    GlfwWindow& self = Of(window);
    self.woken_ = true;
    self.cursor_ = self.ToScreen(x, y);
    if (self.mouseHeld_ && self.input_) {
        self.input_->TouchMove(0, self.cursor_);
    }
}

void GlfwWindow::OnFocus(GLFWwindow* window, int focused) {
    GlfwWindow& self = Of(window);
    self.woken_ = true;
    self.focused_ = focused == GLFW_TRUE;
    if (!self.focused_) {
        self.focusLostInPoll_ = true;
    }
}

void GlfwWindow::OnRedraw(GLFWwindow* window) {
    Of(window).woken_ = true;
}

void GlfwWindow::OnResize(GLFWwindow* window, int width, int height) {
    (void)width;
    (void)height;
    Of(window).woken_ = true;
}

bool GlfwWindow::PadMoved() const {
    GLFWgamepadstate state{};
    ReadPad(state);
    if (ButtonBits(state) != padButtons_) {
        return true;
    }
    for (size_t a = 0; a < padAxes_.size(); ++a) {
        if (std::abs(state.axes[a] - padAxes_[a]) > kPadNudge) {
            return true;
        }
    }
    return false;
}

// The first pad that has a standard mapping drives the sticks and the pad's keys.
void GlfwWindow::ReadGamepad() {
    GLFWgamepadstate state{};
    const bool found = ReadPad(state);
    padButtons_ = ButtonBits(state);
    std::copy(std::begin(state.axes), std::end(state.axes), padAxes_.begin());
    // Up is positive on the sticks, as on the screen.
    input_->SetAxis(GamepadAxis::LeftX, state.axes[GLFW_GAMEPAD_AXIS_LEFT_X]);
    input_->SetAxis(GamepadAxis::LeftY, -state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]);
    input_->SetAxis(GamepadAxis::RightX, state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X]);
    input_->SetAxis(GamepadAxis::RightY, -state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]);
    const std::array<bool, kKeys> before = gamepad_;
    gamepad_.fill(false);
    for (const PadButton& b : kPadButtons) {
        if (state.buttons[b.button] == GLFW_PRESS) {
            gamepad_[static_cast<size_t>(b.key)] = true;
        }
    }
    if (found && state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] > kTriggerPressed) {
        gamepad_[static_cast<size_t>(Key::U)] = true;
    }
    for (size_t i = 1; i < kKeys; ++i) {
        if (gamepad_[i] != before[i]) {
            WriteKey(static_cast<Key>(i));
        }
    }
}

// A key is held while the keyboard or the pad holds it.
void GlfwWindow::WriteKey(Key key) {
    const auto i = static_cast<size_t>(key);
    input_->SetKey(key, keyboard_[i] || gamepad_[i]);
}

}  // namespace engine
