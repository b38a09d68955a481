#pragma once

#include "engine/Behaviour.h"
#include "engine/TypeRegistry.h"

// Lets a map be started on its own: it creates the application-wide managers from their
// template when the first scene has not, and leaves them alone when they are there.
class PersistentManagers : public engine::Behaviour {
public:
    engine::TemplateRef managers = nullptr;

    void Awake() override;
};
