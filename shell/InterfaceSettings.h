#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The settings players ask for beside the controls and volumes: left-handed controls, the
// interface size, reduced motion and vibration. Each is a button in the settings panel that steps
// through its choices (its label names the choice); each is stored at once under its key, read back
// every frame (so a cleared store shows its defaults at once), and the interface size is applied to
// the whole screen.
class InterfaceSettings : public engine::Behaviour {
public:
    static constexpr const char* kLeftHanded = "leftHanded";
    static constexpr const char* kInterfaceSize = "interfaceSize";
    static constexpr const char* kReducedMotion = "reducedMotion";
    static constexpr const char* kVibration = "vibration";

    // Scene values.
    engine::Ref<engine::Button> leftHandedButton;
    engine::Ref<engine::Button> interfaceSizeButton;
    engine::Ref<engine::Button> reducedMotionButton;
    engine::Ref<engine::Button> vibrationButton;

    // The screen's scale for each stored interface size: small, normal, large.
    static float ScaleOf(int interfaceSize);

    // The buttons' calls: each steps to the next choice.
    void OnLeftHanded();
    void OnInterfaceSize();
    void OnReducedMotion();
    void OnVibration();

    void Start() override;
    void Update() override;

private:
    void Step(const char* key, int choices, int defaultValue);
    void Show();

    struct Choices {
        int leftHanded = -1;
        int interfaceSize = -1;
        int reducedMotion = -1;
        int vibration = -1;
        bool operator==(const Choices&) const = default;
    };
    Choices shown_;
};
