#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// Anything a weak reference can point to. The liveness block outlives the thing itself for as
// long as some reference still holds it, so a reference to a destroyed object reads as absent
// instead of dangling.
class Tracked {
public:
    struct Life {
        uint32_t refs = 1;  // the tracked thing holds one
        bool alive = true;
    };

    Tracked() : life_(new Life) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() {
        life_->alive = false;
        Release(life_);
    }

    Life* life() const { return life_; }

    static void Retain(Life* life) {
        if (life) {
            ++life->refs;
        }
    }
    static void Release(Life* life) {
        if (life && --life->refs == 0) {
            delete life;
        }
    }

protected:
    // Called when the thing is destroyed (it may stay in memory a little longer).
    void MarkDead() { life_->alive = false; }

private:
    Life* life_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    Ref(const Ref& other) : target_(other.target_), life_(other.life_) { Tracked::Retain(life_); }
    Ref(Ref&& other) noexcept
        : target_(std::exchange(other.target_, nullptr)),
          life_(std::exchange(other.life_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}
    ~Ref() { Tracked::Release(life_); }

    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Tracked::Retain(other.life_);
            Tracked::Release(life_);
            target_ = other.target_;
            life_ = other.life_;
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Tracked::Release(life_);
            target_ = std::exchange(other.target_, nullptr);
            life_ = std::exchange(other.life_, nullptr);
        }
        return *this;
    }
    Ref& operator=(T* target) {
        Reset(target);
        return *this;
    }

    // The target, or null once it has been destroyed.
    T* get() const { return (life_ && life_->alive) ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // True when both refer to the same thing, alive or not.
    bool SameAs(const T* other) const { return target_ == other; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    void Reset(T* target) {
        Tracked::Life* life = target ? static_cast<const Tracked*>(target)->life() : nullptr;
        Tracked::Retain(life);
        Tracked::Release(life_);
        target_ = target;
        life_ = life;
    }

    T* target_ = nullptr;
    Tracked::Life* life_ = nullptr;
};

// Removes the first reference to `item` from a list, whether or not it still lives.
template <typename T>
void EraseRef(std::vector<Ref<T>>& list, const T* item) {
    auto it =
        std::find_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.SameAs(item); });
    if (it != list.end()) {
        list.erase(it);
    }
}

}  // namespace engine
