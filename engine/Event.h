#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// A multicast event. Handlers are identified (object and member function, or a token), so one can
// be removed. A raise calls the handlers that were subscribed when it began: a handler may
// subscribe or unsubscribe, itself or others, during the raise. A handler whose object has been
// destroyed is skipped, and leaves the list with the next change to it.
template <typename... Args>
class Event {
public:
    using Token = uint64_t;

    // obj->*Method is called on each raise while obj lives.
    template <auto Method, typename T>
    void Subscribe(T* obj) {
        Add({obj, &Thunk<Method, T>, {}, 0, Ref<Tracked>(static_cast<Tracked*>(obj))});
    }
    template <auto Method, typename T>
    void Unsubscribe(T* obj) {
        Remove([&](const Handler& h) { return h.target == obj && h.thunk == &Thunk<Method, T>; });
    }
    template <auto Method, typename T>
    bool IsSubscribed(T* obj) const {
        return Find(
            [&](const Handler& h) { return h.target == obj && h.thunk == &Thunk<Method, T>; });
    }

    // A free handler; keep the token to remove it.
    Token Subscribe(std::function<void(Args...)> call) {
        const Token token = ++lastToken_;
        Add({nullptr, nullptr, std::move(call), token, {}});
        return token;
    }
    void Unsubscribe(Token token) {
        Remove([&](const Handler& h) { return h.token == token; });
    }

    void Raise(Args... args) const {
        const auto snapshot = handlers_;  // shares, does not copy: subscribers replace the list
        if (!snapshot) {
            return;
        }
        for (const Handler& h : *snapshot) {
            if (h.thunk) {
                if (h.life) {
                    h.thunk(h.target, args...);
                }
            } else {
                h.call(args...);
            }
        }
    }

    // The handlers that can still be called.
    size_t size() const {
        return handlers_
                   ? static_cast<size_t>(std::count_if(handlers_->begin(), handlers_->end(),
                                                       [](const Handler& h) { return Live(h); }))
                   : 0;
    }
    bool empty() const { return size() == 0; }
    // Every handler the list holds, those of destroyed objects too: what a leak test counts.
    size_t storedHandlers() const { return handlers_ ? handlers_->size() : 0; }
    void Clear() { handlers_.reset(); }

private:
    struct Handler {
        void* target;
        void (*thunk)(void*, Args...);
        std::function<void(Args...)> call;
        Token token;
        Ref<Tracked> life;
    };
    using List = std::vector<Handler>;

    template <auto Method, typename T>
    static void Thunk(void* target, Args... args) {
        (static_cast<T*>(target)->*Method)(args...);
    }

    static bool Live(const Handler& h) { return !h.thunk || static_cast<bool>(h.life); }

    // Handlers of destroyed objects go whenever the list is copied anyway, so an event that
    // outlives many subscribers (a service across scene loads) does not grow.
    void Add(Handler handler) {
        auto next = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
        std::erase_if(*next, [](const Handler& h) { return !Live(h); });
        next->push_back(std::move(handler));
        handlers_ = std::move(next);
    }
    template <typename Pred>
    void Remove(Pred pred) {
        if (!handlers_) {
            return;
        }
        // Removes the last match only, as one unsubscribe undoes one subscribe.
        auto it = std::find_if(handlers_->rbegin(), handlers_->rend(), pred);
        if (it == handlers_->rend()) {
            return;
        }
        auto next = std::make_shared<List>(*handlers_);
        next->erase(next->begin() + (std::distance(it, handlers_->rend()) - 1));
        std::erase_if(*next, [](const Handler& h) { return !Live(h); });
        handlers_ = next->empty() ? nullptr : std::move(next);
    }
    template <typename Pred>
    bool Find(Pred pred) const {
        return handlers_ && std::any_of(handlers_->begin(), handlers_->end(), pred);
    }

    std::shared_ptr<const List> handlers_;
    Token lastToken_ = 0;
};

// Removes a free handler when it goes out of scope.
template <typename... Args>
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(Event<Args...>& event, std::function<void(Args...)> call)
        : event_(&event), token_(event.Subscribe(std::move(call))) {}
    ScopedSubscription(ScopedSubscription&& other) noexcept
        : event_(std::exchange(other.event_, nullptr)), token_(other.token_) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            event_ = std::exchange(other.event_, nullptr);
            token_ = other.token_;
        }
        return *this;
    }
    ~ScopedSubscription() { Reset(); }
    void Reset() {
        if (event_) {
            event_->Unsubscribe(token_);
            event_ = nullptr;
        }
    }

private:
    Event<Args...>* event_ = nullptr;
    typename Event<Args...>::Token token_ = 0;
};

}  // namespace engine
