#pragma once

#include <cstdlib>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "engine/Behaviour.h"
#include "engine/Console.h"
#include "engine/Object.h"
#include "engine/Ref.h"
#include "engine/World.h"

namespace Global {

namespace detail {
// The class name without namespaces, as the error text shows it.
template <typename T>
std::string SimpleTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string name = status == 0 ? demangled : typeid(T).name();
    std::free(demangled);
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}
}  // namespace detail

// A lazily found or created instance: the first live T of the scene, or a new one on a hidden
// object when there is none.
template <typename T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!_instance) {
            engine::World* world = engine::World::Current();
            if (!world) {
                return nullptr;
            }
            std::vector<T*> found;
            world->FindObjectsOfType(found);
            if (!found.empty()) {
                _instance = found.front();
                if (found.size() >= 2) {
                    engine::Console::Error("There is more than one " + detail::SimpleTypeName<T>() +
                                           " in the scene");
                }
            }
            if (!_instance) {
                engine::Object* holder = world->CreateObject("");
                holder->SetTag("HideAndDontSave");
                _instance = holder->Add<T>();
            }
        }
        return _instance.get();
    }

private:
    static inline engine::Ref<T> _instance;
};

template <typename T>
class SingletonPersistent : public engine::Behaviour {
public:
    static T* Instance() { return instance.get(); }

    void Awake() override {
        if (instance) {
            world().Destroy(&object());
            return;
        }
        instance = static_cast<T*>(this);
        world().DontDestroyOnLoad(&object());
    }

private:
    static inline engine::Ref<T> instance;
};

}  // namespace Global
