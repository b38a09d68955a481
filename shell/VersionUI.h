#pragma once

#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/UI.h"

// The version label: "ver. " and the application's version code.
class VersionUI : public engine::Behaviour {
public:
    engine::Ref<engine::Text> versionTextLabel;

    void Awake() override;
};
