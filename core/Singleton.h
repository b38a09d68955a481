#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/World.h"

// Base of a manager that exists once per scene. The first copy created registers; a later copy
// removes its whole object at the end of the frame. The slot is never cleared: once the
// registered copy is destroyed, Instance() reads as absent until a new copy registers.
template <typename T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() { return instance_.get(); }

    void Awake() override {
        if (instance_) {
            world().Destroy(&object());
            return;
        }
        instance_ = static_cast<T*>(this);
    }

private:
    static inline engine::Ref<T> instance_;
};

// Base of a manager that lives for the whole application: like Singleton, and the registered
// copy's object survives scene loads.
template <typename T>
class SingletonPersistent : public engine::Behaviour {
public:
    static T* Instance() { return instance_.get(); }

    void Awake() override {
        if (instance_) {
            world().Destroy(&object());
            return;
        }
        instance_ = static_cast<T*>(this);
        world().DontDestroyOnLoad(&object());
    }

private:
    static inline engine::Ref<T> instance_;
};
