#pragma once

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/World.h"

// Base of a manager that exists once per scene. The first copy created registers and then runs
// its own creation step (AwakeInstance). A later copy is condemned: its object is switched off at
// once, so neither it nor the behaviours beside it set anything up, start or run, and it is removed
// at the end of the frame. The slot is never cleared: once the registered copy is destroyed,
// Instance() reads as absent until a new copy registers.
template <typename T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() { return instance_.get(); }

    void Awake() final {
        if (instance_) {
            object().SetActive(false);
            world().Destroy(&object());
            return;
        }
        instance_ = static_cast<T*>(this);
        AwakeInstance();
    }

protected:
    // The creation step of the registered copy.
    virtual void AwakeInstance() {}

private:
    static inline engine::Ref<T> instance_;
};

// Base of a manager that lives for the whole application: like Singleton, and the registered
// copy's object survives scene loads.
template <typename T>
class SingletonPersistent : public engine::Behaviour {
public:
    static T* Instance() { return instance_.get(); }

    void Awake() final {
        if (instance_) {
            object().SetActive(false);
            world().Destroy(&object());
            return;
        }
        instance_ = static_cast<T*>(this);
        world().DontDestroyOnLoad(&object());
        AwakeInstance();
    }

protected:
    virtual void AwakeInstance() {}

private:
    static inline engine::Ref<T> instance_;
};
