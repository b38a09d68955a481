/*
 * Pins down what an event does when its handler list changes: during a raise, by an explicit
 * removal, or because a subscriber was destroyed. Handlers come in two forms, callables removed by
 * the token that Subscribe returns and member functions removed by naming the object and function
 * again. A raise works on the handlers present when it began, and handlers of destroyed objects
 * drop out without an Unsubscribe.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Event.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct Listener : Tracked {
    // Must be set before OnValueOnce runs, which dereferences it; OnValue does not need it.
    Event<int>* event = nullptr;
    std::vector<int> seen;
    void OnValue(int v) { seen.push_back(v); }
    void OnValueOnce(int v) {
        seen.push_back(v);
        event->Unsubscribe<&Listener::OnValueOnce>(this);
    }
};

}  // namespace

TEST(Event, RaiseWithoutHandlersDoesNothing) {
    Event<int> e;
    e.Raise(1);
    EXPECT_TRUE(e.empty());
}

TEST(Event, HandlerThatUnsubscribesItselfDuringRaiseDoesNotDisturbOthers) {
    Event<int> e;
    Listener once, always;
    once.event = &e;
    // The handler that removes itself comes first on purpose: its removal could shift the next one
    // into its place, and a plain walk by index would then skip it.
    e.Subscribe<&Listener::OnValueOnce>(&once);
    e.Subscribe<&Listener::OnValue>(&always);
    e.Raise(1);
    e.Raise(2);
    EXPECT_EQ(once.seen, std::vector<int>{1});
    EXPECT_EQ(always.seen, (std::vector<int>{1, 2}))
        << "the handler after the removed one must still run";
}

TEST(Event, RaiseCallsTheHandlersSubscribedWhenItBegan) {
    Event<int> e;
    std::vector<std::string> calls;
    // Declared ahead so that the first lambda can capture it by reference; it receives the real
    // token before the raise.
    Event<int>::Token second = 0;
    Event<int>::Token first = e.Subscribe([&](int) {
        calls.push_back("first");
        e.Unsubscribe(second);                                // removed during the raise:
        e.Subscribe([&](int) { calls.push_back("added"); });  // still called / not yet called
    });
    second = e.Subscribe([&](int) { calls.push_back("second"); });
    e.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    calls.clear();
    // Without this the second raise would add yet another handler. Now only the one added during
    // the first raise is left.
    e.Unsubscribe(first);
    e.Raise(0);
    EXPECT_EQ(calls, std::vector<std::string>{"added"});
}

TEST(Event, MemberHandlersAreIdentifiedByObjectAndFunction) {
    Event<int> e;
    Listener a, b;
    e.Subscribe<&Listener::OnValue>(&a);
    e.Subscribe<&Listener::OnValue>(&b);
    e.Unsubscribe<&Listener::OnValueOnce>(&a);  // another function: nothing removed
    e.Unsubscribe<&Listener::OnValue>(&a);
    e.Raise(7);
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, std::vector<int>{7});
    EXPECT_FALSE(e.IsSubscribed<&Listener::OnValue>(&a));
    EXPECT_TRUE(e.IsSubscribed<&Listener::OnValue>(&b));
}

TEST(Event, HandlerOfDestroyedBehaviourIsSkipped) {
    // The count lives outside the behaviour, which is freed before the raise.
    static int calls;
    struct Catcher : Behaviour {
        void OnHit(int) { ++calls; }
    };
    // A local class can use a static local but not an automatic one. Being static, the count must
    // be reset in case the test runs more than once in a process.
    calls = 0;
    World world;
    Event<int> e;
    auto* c = world.CreateObject("catcher")->Add<Catcher>();
    e.Subscribe<&Catcher::OnHit>(c);
    e.Raise(1);
    ASSERT_EQ(calls, 1);
    world.Destroy(&c->object());
    // Destroy takes effect at the end of the step, so the behaviour is gone only after this line.
    world.Step(1.0f / 60.0f);
    e.Raise(2);  // must not touch the freed behaviour
    EXPECT_EQ(calls, 1) << "the handler of a destroyed behaviour was called";
    EXPECT_EQ(e.size(), 0u) << "a handler of a destroyed object still counts";
}

// An event that outlives its subscribers (a service kept across scene loads, each scene's
// manager subscribing anew) must not keep one dead handler per scene.
TEST(Event, HandlersLeaveWithTheirObjects) {
    struct Catcher : Behaviour {
        void OnHit(int) {}
    };
    World world;
    Event<int> e;
    const Event<int>::Token free = e.Subscribe([](int) {});
    // If dead handlers were kept, the list would hold 102 entries at the end: the free one, 100
    // dead ones and the last.
    for (int scene = 0; scene < 100; ++scene) {
        auto* c = world.CreateObject("catcher")->Add<Catcher>();
        e.Subscribe<&Catcher::OnHit>(c);
        world.Destroy(&c->object());
        world.Step(1.0f / 60.0f);
    }
    auto* last = world.CreateObject("catcher")->Add<Catcher>();
    e.Subscribe<&Catcher::OnHit>(last);
    // size counts live handlers and storedHandlers the entries held. A list that merely skipped
    // its dead entries would pass the first check and fail the second.
    EXPECT_EQ(e.size(), 2u);
    EXPECT_EQ(e.storedHandlers(), 2u) << "dead handlers pile up in the list";
    e.Unsubscribe(free);
    EXPECT_EQ(e.size(), 1u);
    EXPECT_TRUE(e.IsSubscribed<&Catcher::OnHit>(last));
}

TEST(Event, ScopedSubscriptionEndsWithItsScope) {
    Event<int> e;
    int calls = 0;
    {
        ScopedSubscription<int> sub(e, [&](int) { ++calls; });
        e.Raise(1);
    }
    e.Raise(1);
    EXPECT_EQ(calls, 1);
}
