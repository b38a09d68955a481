/*
 * Steps four stored choices through their values and shows them on button labels. A button call
 * goes through Step, which writes the preferences, and then Show, which reads them back. Show also
 * runs every frame, so a change made elsewhere reaches the labels and the interface scale too.
 */
#include "shell/InterfaceSettings.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/Preferences.h"
#include "engine/World.h"

namespace {

// Both tables are indexed by the stored size, 0 to 2, so they must keep the same order and length.
constexpr std::array<float, 3> kScales{0.85f, 1.0f, 1.12f};
constexpr std::array<const char*, 3> kSizeNames{"Small", "Normal", "Large"};

const char* OnOff(int value) {
    return value != 0 ? "On" : "Off";
}

void Label(engine::Button* button, const std::string& text) {
    if (button && button->label != text) {
        button->label = text;
    }
}

}  // namespace

float InterfaceSettings::ScaleOf(int interfaceSize) {
    // A stored size out of range takes the nearest end: 7 gives 1.12 and -4 gives 0.85.
    return kScales[static_cast<size_t>(std::clamp(interfaceSize, 0, 2))];
}

void InterfaceSettings::Start() {
    Show();
}

void InterfaceSettings::Update() {
    Show();
}

void InterfaceSettings::OnLeftHanded() {
    Step(kLeftHanded, 2, 0);
}

void InterfaceSettings::OnInterfaceSize() {
    // Three choices, starting from 1, which is Normal; the default must match the one Show uses
    // for the same key.
    Step(kInterfaceSize, 3, 1);
}

void InterfaceSettings::OnReducedMotion() {
    Step(kReducedMotion, 2, 0);
}

void InterfaceSettings::OnVibration() {
    Step(kVibration, 2, 1);
}

void InterfaceSettings::Step(const char* key, int choices, int defaultValue) {
    engine::Preferences& prefs = world().preferences();
    // Clamped before the step, so the result is always a valid choice: a stored interface size of
    // 7 counts as 2 and steps to 0.
    const int now = std::clamp(prefs.GetInt(key, defaultValue), 0, choices - 1);
    prefs.SetInt(key, (now + 1) % choices);
    Show();
}

void InterfaceSettings::Show() {
    const engine::Preferences& prefs = world().preferences();
    // The on-off values are reduced to 0 or 1, so two different nonzero numbers do not look like a
    // change.
    const Choices now{prefs.GetInt(kLeftHanded, 0) != 0 ? 1 : 0,
                      std::clamp(prefs.GetInt(kInterfaceSize, 1), 0, 2),
                      prefs.GetInt(kReducedMotion, 0) != 0 ? 1 : 0,
                      prefs.GetInt(kVibration, 1) != 0 ? 1 : 0};
    // Applied before the early return, so the scale is set every frame even when no label changes.
    world().input().SetInterfaceSize(ScaleOf(now.interfaceSize));
    // The labels are written only when a choice changed, so a frame allocates nothing.
    if (now == shown_) {
        return;
    }
    shown_ = now;
    Label(leftHandedButton.get(), std::string("Left-handed: ") + OnOff(now.leftHanded));
    Label(interfaceSizeButton.get(),
          std::string("Interface size: ") + kSizeNames[static_cast<size_t>(now.interfaceSize)]);
    Label(reducedMotionButton.get(), std::string("Reduced motion: ") + OnOff(now.reducedMotion));
    Label(vibrationButton.get(), std::string("Vibration: ") + OnOff(now.vibration));
}
