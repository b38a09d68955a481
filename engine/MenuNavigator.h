#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/UI.h"

namespace engine {

// Menus without a pointer: the arrow keys (a pad's d-pad) move a visible focus between the
// controls of the topmost screen, Return, Space or U (a pad's A) press the focused one, and Left
// and Right move a focused slider or drop-down. While the road is being driven (a joystick is on
// the topmost screen) the keys are the driver's. Escape (a pad's B) is the scenes' own: it
// closes the settings, goes back a screen or pauses. A pointer press hides the focus again.
class MenuNavigator : public Behaviour {
public:
    // The control the keys would press; null while the pointer is in use.
    const Widget* focused() const { return shown_ ? focused_.get() : nullptr; }

    void Update() override;

private:
    struct Screen {
        std::vector<Widget*> controls;
        bool driving = false;
    };
    Screen TopScreen() const;
    void Act(const Input& input, const Screen& screen, Widget* current, bool press);
    void Move(const Screen& screen, Vec2 direction);
    void Press();

    Ref<Widget> focused_;
    bool shown_ = false;
};

}  // namespace engine
