/*
 * Covers the singleton bases through the objects of a small world: which copy gets the slot, what
 * becomes of a second one, and what Instance returns once the registered object is gone. Destroy
 * takes effect at the end of a frame, so the tests call Step before expecting the object gone. The
 * slot belongs to the type and outlasts a world, which is why tests use separate types or check
 * that a leftover entry does no harm.
 */
#include "core/Singleton.h"

#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/GlobalSingleton.h"
#include "engine/Console.h"
#include "engine/Content.h"
#include "engine/World.h"

using engine::Object;
using engine::ObjectRef;
using engine::World;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts into a variable of the test, which outlives the object.
class UpdateCounter : public engine::Behaviour {
public:
    // Has to be set before the first Update, which writes through it.
    int* updates = nullptr;
    void Update() override { ++*updates; }
};

class RunManager : public Singleton<RunManager> {
public:
    int ownSetUps = 0;
    int starts = 0;
    // Counts only the set-ups that the base lets through; for a condemned copy it stays 0.
    void AwakeInstance() override { ++ownSetUps; }
    void Start() override { ++starts; }
};

// The same manager on either persistent base, each with its own slot.
template <template <typename> class Base>
class Keeper : public Base<Keeper<Base>> {
public:
    float volume = 0;
};

// One type per test, so that a slot filled in one cannot decide the outcome of another.
class Gadget : public Global::Singleton<Gadget> {};
class Lonely : public Global::Singleton<Lonely> {};
class Fleeting : public Global::Singleton<Fleeting> {};

}  // namespace

// A condemned copy does nothing of its own: no set-up, no start, and the behaviours beside it
// don't run either; it is gone at the end of the frame.
TEST(Singleton, SecondCopyInOneSceneDoesNothingAndIsRemovedAtFrameEnd) {
    World world;
    world.BeginBuild();
    Object* firstObject = world.CreateObject("first");
    auto* first = firstObject->Add<RunManager>();
    Object* secondObject = world.CreateObject("second");
    auto* second = secondObject->Add<RunManager>();
    int companionUpdates = 0;
    secondObject->Add<UpdateCounter>()->updates = &companionUpdates;
    // Hands over both objects in this order, and the first gets the slot; its set-up has run by
    // the time the call returns, before any Step.
    world.EndBuild(std::vector<Object*>{firstObject, secondObject});

    EXPECT_EQ(RunManager::Instance(), first);
    EXPECT_EQ(first->ownSetUps, 1);
    EXPECT_EQ(second->ownSetUps, 0) << "the condemned copy set itself up";
    EXPECT_FALSE(firstObject->destroyed());
    // The references are taken before the step because the second object's raw pointer is no
    // longer usable after it; a reference to a removed object reads false.
    ObjectRef firstRef(firstObject), secondRef(secondObject);

    world.Step(kFrame);
    EXPECT_EQ(first->starts, 1);
    EXPECT_EQ(companionUpdates, 0) << "the condemned copy's other behaviours ran";
    EXPECT_FALSE(secondRef);
    EXPECT_TRUE(firstRef);
    EXPECT_EQ(RunManager::Instance(), first);
}

TEST(Singleton, InstanceOfDestroyedRegisteredCopyReadsAbsent) {
    World world;
    Object* holder = world.CreateObject("GameManager");
    auto* manager = holder->Add<RunManager>();
    world.Step(kFrame);
    ASSERT_EQ(RunManager::Instance(), manager);

    world.Destroy(holder);
    EXPECT_EQ(RunManager::Instance(), manager) << "the copy lives until the frame ends";
    world.Step(kFrame);
    EXPECT_EQ(RunManager::Instance(), nullptr);
}

TEST(Singleton, CopyRegistersAlthoughSlotRefersToDestroyedOne) {
    {
        World previousMap;
        previousMap.CreateObject("GameManager")->Add<RunManager>();
        previousMap.Step(kFrame);
    }
    // The slot still refers to the manager of the world that just ended, and a new copy must take
    // it over instead of condemning itself.
    World world;
    auto* manager = world.CreateObject("GameManager")->Add<RunManager>();
    EXPECT_EQ(RunManager::Instance(), manager);
    EXPECT_FALSE(manager->object().destroyed());

    world.LoadSceneNow(engine::SceneDesc{});
    auto* next = world.CreateObject("GameManager")->Add<RunManager>();
    EXPECT_EQ(RunManager::Instance(), next) << "a scene unload leaves the slot like a new world";
    EXPECT_FALSE(next->object().destroyed());
}

template <typename T>
class PersistentSingleton : public testing::Test {};

// Supplies the suffix of the typed tests' names, so a failure tells which of the two bases it
// concerns; the index is not needed.
struct BaseName {
    template <typename T>
    static std::string GetName(int) {
        return std::is_same_v<T, Keeper<Global::SingletonPersistent>> ? "Global" : "Core";
    }
};

using PersistentBases =
    testing::Types<Keeper<SingletonPersistent>, Keeper<Global::SingletonPersistent>>;
TYPED_TEST_SUITE(PersistentSingleton, PersistentBases, BaseName);

TYPED_TEST(PersistentSingleton, RegisteredCopySurvivesSceneUnloadWithItsState) {
    using Manager = TypeParam;
    World world;
    auto* manager = world.CreateObject("SoundManager")->Add<Manager>();
    manager->volume = 0.25f;
    ObjectRef road(world.CreateObject("Road"));
    world.Step(kFrame);

    world.LoadSceneNow(engine::SceneDesc{});
    EXPECT_FALSE(road) << "the unload must remove the scene's own objects";
    ASSERT_EQ(Manager::Instance(), manager);
    // One more frame after the load, so that a removal put off to the frame's end would show.
    world.Step(kFrame);
    ASSERT_EQ(Manager::Instance(), manager);
    EXPECT_EQ(manager->volume, 0.25f);
}

TYPED_TEST(PersistentSingleton, CopyInReloadedSceneRemovesItselfAndKeepsTheFirst) {
    using Manager = TypeParam;
    World world;
    auto* manager = world.CreateObject("SoundManager")->Add<Manager>();
    manager->volume = 0.25f;
    world.Step(kFrame);
    world.LoadSceneNow(engine::SceneDesc{});

    ObjectRef copy(world.CreateObject("SoundManager"));
    // A different volume tells whose state is left: 0.25 belongs to the first, 1.0 to the copy.
    copy->Add<Manager>()->volume = 1.0f;
    world.Step(kFrame);
    EXPECT_FALSE(copy);
    ASSERT_EQ(Manager::Instance(), manager);
    EXPECT_EQ(manager->volume, 0.25f);
    EXPECT_EQ(world.roots().size(), 1u);
}

TEST(GlobalSingleton, InstanceWithNoneInSceneCreatesOneOnHiddenObject) {
    World world;
    engine::ConsoleCapture cap;
    Lonely* created = Lonely::Instance();
    ASSERT_NE(created, nullptr);
    const Object& holder = created->object();
    EXPECT_EQ(holder.name(), "");
    EXPECT_EQ(holder.tag(), "HideAndDontSave");
    EXPECT_EQ(holder.parent(), nullptr);
    EXPECT_EQ(Lonely::Instance(), created) << "a second call must not create another";
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_TRUE(cap.Lines().empty());
}

TEST(GlobalSingleton, InstanceWithTwoInSceneLogsErrorOnceAndReturnsTheFirst) {
    World world;
    auto* first = world.CreateObject("a")->Add<Gadget>();
    world.CreateObject("b")->Add<Gadget>();
    // Started after both copies exist, so it records only what Instance logs.
    engine::ConsoleCapture cap;

    EXPECT_EQ(Gadget::Instance(), first);
    EXPECT_EQ(Gadget::Instance(), first);
    ASSERT_EQ(cap.Lines().size(), 1u) << "the search runs only while the slot is empty";
    EXPECT_EQ(cap.Lines()[0].text, "There is more than one Gadget in the scene");
    EXPECT_EQ(cap.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(world.roots().size(), 2u);
}

TEST(GlobalSingleton, InstanceSearchesAgainOnceTheFoundOneIsDestroyed) {
    World world;
    Object* holder = world.CreateObject("a");
    // Two statements: the order in which a comparison's operands run is up to the compiler.
    Fleeting* first = holder->Add<Fleeting>();
    ASSERT_EQ(Fleeting::Instance(), first);
    world.Destroy(holder);
    world.Step(kFrame);

    // The slot refers to a removed object and the world holds no other, so a new one is created;
    // the tag tells it apart from the old holder, whose address might be reused.
    Fleeting* replacement = Fleeting::Instance();
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->object().tag(), "HideAndDontSave");
}
