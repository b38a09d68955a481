/*
 * Pins down the rules of objects in a world: when a behaviour's steps run, when something
 * destroyed reads as absent, how placement and activity pass down the tree, and what lookups by
 * path or type may return. Small behaviours count their own calls; a test changes the tree, steps
 * one frame and reads the counts. SetActive wakes and enables behaviours during the call, whereas
 * Start and Update wait for Step and a destroyed object lasts until the end of it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Content.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class Counter : public Behaviour {
public:
    int awakes = 0, starts = 0, updates = 0, enables = 0, disables = 0, destroys = 0;
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnDestroy() override { ++destroys; }
};

// Destroys another object from its per-frame step, as a car leaving the road does.
class Destroyer : public Behaviour {
public:
    ObjectRef target;
    void Update() override {
        // The ref turns false once the target is gone, so the strike happens in one frame and the
        // pointer is not used later.
        if (target) {
            world().Destroy(target.get());
        }
    }
};

}  // namespace

TEST(Object, DestroyedObjectKeepsRunningUntilEndOfFrameThenReadsAbsent) {
    World world;
    Object* car = world.CreateObject("car");
    Object* wheel = world.CreateObject("wheel", car);
    auto* counter = car->Add<Counter>();
    auto* wheelCounter = wheel->Add<Counter>();
    world.Step(kStep);

    ObjectRef carRef(car), wheelRef(wheel);
    Ref<Counter> counterRef(counter);
    auto* killer = world.CreateObject("killer")->Add<Destroyer>();
    world.Step(kStep);
    ASSERT_TRUE(carRef);

    // The frame in which it is destroyed: it and its children still run their steps.
    struct Witness : Behaviour {
        // Points at a count outside the world, since the witness is gone by the time it is read.
        int* frames = nullptr;
        void Update() override { ++*frames; }
    };
    int carFrames = 0;
    wheel->Add<Witness>()->frames = &carFrames;
    world.Step(kStep);  // the witness starts: one frame
    killer->target = car;
    world.Step(kStep);  // the killer strikes: the doomed frame still runs
    EXPECT_EQ(carFrames, 2);
    EXPECT_FALSE(carRef) << "a destroyed object must read as absent after the frame";
    EXPECT_FALSE(wheelRef) << "children go with their parent";
    EXPECT_FALSE(counterRef) << "behaviours go with their object";
    EXPECT_EQ(world.Find("car"), nullptr);
    EXPECT_EQ(world.objectCount(), 1u);
    (void)wheelCounter;
    (void)counter;
}

TEST(Object, DestroyRunsDisableAndDestroyStepsOnceEvenWhenCalledTwice) {
    World world;
    Object* o = world.CreateObject("o");
    struct Probe : Counter {
        // These pointers hide the int members of the same names in Counter. The probe is gone
        // after the step, so its calls are counted in locals of the test.
        int* disables;
        int* destroys;
        void OnDisable() override { ++*disables; }
        void OnDestroy() override { ++*destroys; }
    };
    int disables = 0, destroys = 0;
    auto* p = o->Add<Probe>();
    p->disables = &disables;
    p->destroys = &destroys;
    world.Destroy(o);
    // Comes before the step that carries out the first call: the object is still there, marked as
    // destroyed, and must not go through its last steps twice.
    world.Destroy(o);
    EXPECT_TRUE(o->destroyed());
    world.Step(kStep);
    EXPECT_EQ(disables, 1);
    EXPECT_EQ(destroys, 1);
}

TEST(Object, CreationStepWaitsForFirstActivationAndRunsOnce) {
    World world;
    Object* parent = world.CreateObject("parent");
    parent->SetActive(false);
    Object* child = world.CreateObject("child", parent);
    auto* c = child->Add<Counter>();
    world.Step(kStep);
    EXPECT_EQ(c->awakes, 0) << "an inactive object is not created yet";
    EXPECT_EQ(c->updates, 0);

    parent->SetActive(true);
    // No step has run since the activation, so Awake and OnEnable came from SetActive itself.
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->enables, 1);
    world.Step(kStep);
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->updates, 1);

    parent->SetActive(false);
    EXPECT_EQ(c->disables, 1);
    world.Step(kStep);
    EXPECT_EQ(c->updates, 1) << "inactive objects skip their per-frame step";
    parent->SetActive(true);
    world.Step(kStep);
    // After the second activation only OnEnable has run again. The two updates are one frame from
    // each active spell; the frame between them was skipped.
    EXPECT_EQ(c->awakes, 1);
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->enables, 2);
    EXPECT_EQ(c->updates, 2);
}

TEST(Object, DisabledBehaviourSkipsItsStepsButOthersRun) {
    World world;
    Object* o = world.CreateObject("o");
    auto* a = o->Add<Counter>();
    auto* b = o->Add<Counter>();
    a->SetEnabled(false);
    world.Step(kStep);
    EXPECT_EQ(a->starts, 0);
    EXPECT_EQ(a->updates, 0);
    EXPECT_EQ(b->updates, 1);
    // Start was put off, not lost: the first enabled frame runs both it and Update.
    a->SetEnabled(true);
    world.Step(kStep);
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(a->updates, 1);
}

TEST(Object, WorldTransformFollowsParent) {
    World world;
    Object* parent = world.CreateObject("parent");
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    Object* child = world.CreateObject("child", parent);
    child->SetLocalPosition({0, 0, 1});
    const Vec3 p = child->position();
    // The parent's quarter turn about y carries the child's offset (0, 0, 1) to (1, 0, 0), and 10
    // + 1 = 11.
    EXPECT_NEAR(p.x, 11.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);

    child->SetParent(nullptr);  // keeps its world placement
    EXPECT_NEAR(child->position().x, 11.0f, 1e-5f);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(parent->childCount(), 0u);
}

// The field scrolls by MoveBackZ; at the top of the scene it skips the world round trip, and
// must land on the same bits as the round trip, with the kept world matrix following.
TEST(Object, MovingBackAlongZLandsWhereSettingThePositionWould) {
    World world;
    Object* parent = world.CreateObject("parent");
    parent->SetPosition({3, 0, 7});
    parent->SetEulerAngles({0, 35, 0});
    // Turned and scaled unevenly, so that a move along world z changes more than one local
    // coordinate.
    parent->SetLocalScale({2, 1, 0.5f});
    for (Object* under : {static_cast<Object*>(nullptr), parent}) {
        SCOPED_TRACE(under ? "under a turned, scaled parent" : "at the top of the scene");
        Object* moved = world.CreateObject("moved", under);
        Object* set = world.CreateObject("set", under);
        for (Object* o : {moved, set}) {
            o->SetLocalPosition({1.25f, 0.5f, 40.1f});
            o->localToWorld();  // kept, so that the move has to mark it
        }
        moved->MoveBackZ(0.37f);
        Vec3 p = set->position();
        p.z -= 0.37f;
        set->SetPosition(p);
        // Compared with ==, not within a tolerance: both started from the same local position, so
        // any difference comes from the path taken.
        EXPECT_TRUE(moved->localPosition() == set->localPosition());
        EXPECT_TRUE(moved->localToWorld() == set->localToWorld());
    }

    Object* o = world.CreateObject("o");
    EXPECT_FALSE(o->turned());
    o->SetEulerAngles({0, 10, 0});
    EXPECT_TRUE(o->turned());
    // turned() follows the present rotation; it is not a mark that stays once set.
    o->SetLocalRotation(IdentityRotation());
    EXPECT_FALSE(o->turned());
}

TEST(Object, FindReadsPathsAndSkipsInactiveObjects) {
    World world;
    Object* a = world.CreateObject("A");
    Object* b = world.CreateObject("B", a);
    world.CreateObject("C", b);
    EXPECT_EQ(a->Find("B/C"), b->child(0));
    EXPECT_EQ(world.Find("A/B/C"), b->child(0));
    // A bare name also finds an object deep in the tree, not just one at the top.
    EXPECT_EQ(world.Find("C"), b->child(0));
    b->SetActive(false);
    // C's own flag is still on; its inactive parent is enough to hide it from the world's lookup.
    EXPECT_EQ(world.Find("C"), nullptr);
    EXPECT_EQ(a->Find("B/C"), b->child(0)) << "a child lookup sees inactive children";
}

TEST(Object, ObjectsKeptAcrossLoadSurviveTheNextScene) {
    World world;
    Object* keeper = world.CreateObject("keeper");
    world.DontDestroyOnLoad(keeper);
    ObjectRef gone(world.CreateObject("scene object"));
    auto* c = keeper->Add<Counter>();
    world.Step(kStep);
    world.LoadSceneNow(SceneDesc{});
    EXPECT_FALSE(gone);
    ASSERT_NE(world.Find("keeper"), nullptr);
    world.Step(kStep);
    // One update on each side of the load, which runs none of its own and does not start the
    // behaviour again.
    EXPECT_EQ(c->updates, 2);
    EXPECT_EQ(c->starts, 1);
}

// The world matrix and the activity are kept between reads; whatever moves or switches an
// object, or one above it, must show in the next read.
TEST(Object, KeptWorldMatrixAndActivityFollowEveryChangeAbove) {
    World world;
    Object* root = world.CreateObject("root");
    Object* middle = world.CreateObject("middle", root);
    Object* leaf = world.CreateObject("leaf", middle);
    leaf->SetLocalPosition({0, 0, 1});
    // Column 3 of the matrix is the translation, so this reads the leaf's world x from the kept
    // matrix.
    auto leafX = [&] { return Vec3(leaf->localToWorld()[3]).x; };
    EXPECT_NEAR(leafX(), 0.0f, 1e-5f);

    root->SetLocalPosition({5, 0, 0});
    EXPECT_NEAR(leafX(), 5.0f, 1e-5f);
    middle->SetLocalEulerAngles({0, 90, 0});
    EXPECT_NEAR(leafX(), 6.0f, 1e-5f);
    root->SetLocalScale(Vec3(2.0f));
    // Scaling the root doubles the offset below it but not its own place: 5 + 2 * 1 = 7.
    EXPECT_NEAR(leafX(), 7.0f, 1e-4f);
    Object* other = world.CreateObject("other");
    other->SetPosition({100, 0, 0});
    // false keeps the local placement, so the leaf lands at 100 + 1 = 101, turned by middle and no
    // longer scaled by root.
    middle->SetParent(other, false);
    EXPECT_NEAR(leafX(), 101.0f, 1e-4f);

    other->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    middle->SetParent(root);
    EXPECT_TRUE(leaf->activeInHierarchy()) << "moved out from under the inactive object";
    root->SetActive(false);
    Object* born = world.CreateObject("born", leaf);
    EXPECT_FALSE(born->activeInHierarchy()) << "made under an inactive object";
    root->SetActive(true);
    EXPECT_TRUE(born->activeInHierarchy());
}

// Type queries keep a list per type; it must meet behaviours added and destroyed since it was
// last read, and keep creation order.
TEST(Object, TypeQueriesSeeBehavioursAddedAndDestroyedSinceTheLastQuery) {
    World world;
    std::vector<Counter*> found;
    auto query = [&] {
        found.clear();
        world.FindObjectsOfType(found);
        return found.size();
    };
    Object* a = world.CreateObject("a");
    Counter* first = a->Add<Counter>();
    EXPECT_EQ(query(), 1u);
    Object* b = world.CreateObject("b");
    b->Add<Destroyer>();
    Counter* second = b->Add<Counter>();
    EXPECT_EQ(query(), 2u);
    EXPECT_EQ(found[0], first);
    EXPECT_EQ(found[1], second);
    EXPECT_EQ(world.FindObjectOfType<Destroyer>(), b->Get<Destroyer>());

    world.Destroy(a);
    // Destroyed behaviours last until the end of the frame, so the step has to come before the
    // query.
    world.Step(kStep);
    EXPECT_EQ(query(), 1u);
    EXPECT_EQ(found[0], second);
    b->SetActive(false);
    EXPECT_EQ(query(), 0u) << "inactive objects' behaviours are not found";
    EXPECT_EQ(world.FindObjectOfType<Destroyer>(), nullptr);
}
