/*
 * Checks trigger contacts, the world boxes of colliders and shapes, and forces that act for one
 * step. In the contact tests, volumes that overlap during Step get a callback on both sides, a log
 * behaviour keeps the names met, and the test reads them afterwards. The logs grow until a test
 * clears them, and only overlaps that are new in a step are reported. Two tests with seeded random
 * volumes compare the logs with a test of every pair by bounds(), and another holds bounds() to
 * the matrix form.
 */
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Shape.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

class ContactLog : public Behaviour {
public:
    std::vector<std::string> others;
    void OnTriggerEnter(BoxCollider& other) override { others.push_back(other.object().name()); }
};

Object* MakeVolume(World& world, const std::string& name, Vec3 position, int layer = 0) {
    Object* o = world.CreateObject(name);
    o->SetPosition(position);
    o->SetLayer(layer);
    o->Add<BoxCollider>();
    o->Add<ContactLog>();
    return o;
}

const std::vector<std::string>& Contacts(Object* o) {
    return o->Get<ContactLog>()->others;
}

}  // namespace

TEST(Physics, OneEnterContactPerNewOverlapDeliveredToBothSides) {
    World world;
    Object* car = MakeVolume(world, "car", {0, 0, 10});
    Object* player = MakeVolume(world, "player", {0, 0, 0});
    world.Step(kStep);
    EXPECT_TRUE(Contacts(car).empty());

    car->SetPosition({0, 0, 0.5f});
    for (int i = 0; i < 5; ++i) {
        world.Step(kStep);  // staying inside is not a new contact
    }
    EXPECT_EQ(Contacts(car), std::vector<std::string>{"player"});
    EXPECT_EQ(Contacts(player), std::vector<std::string>{"car"});

    car->SetPosition({0, 0, 10});
    // A step has to run while they are apart. Without it the world would never see the overlap
    // end, and the return would count as staying inside.
    world.Step(kStep);
    car->SetPosition({0, 0, 0});
    world.Step(kStep);
    EXPECT_EQ(Contacts(player), (std::vector<std::string>{"car", "car"}))
        << "leaving and coming back is a new overlap";
}

TEST(Physics, ReactivatedVolumeMeetsItsNeighbourAfresh) {
    World world;
    Object* pooled = MakeVolume(world, "pooled", {0, 0, 0});
    Object* trigger = MakeVolume(world, "trigger", {0, 0, 0});
    world.Step(kStep);
    pooled->SetActive(false);
    // Neither volume moves; the frame spent inactive is what ends the overlap, so being active
    // again makes a second contact.
    world.Step(kStep);
    pooled->SetActive(true);
    world.Step(kStep);
    EXPECT_EQ(Contacts(trigger), (std::vector<std::string>{"pooled", "pooled"}));
}

TEST(Physics, LayerMatrixDecidesWhichLayersMeet) {
    World world;
    // A row is a mask with one bit per layer: 1u << 6 = 64 lets blocks meet relays, but neither
    // traffic on layer 2 nor other blocks on their own layer 5.
    constexpr int kBlock = 5, kRelay = 6, kTraffic = 2;
    // Block volumes meet only the relay trigger.
    world.physics().layerMatrix().SetRow(kBlock, 1u << kRelay);
    Object* block = MakeVolume(world, "block", {0, 0, 0}, kBlock);
    MakeVolume(world, "relay", {0, 0, 0}, kRelay);
    MakeVolume(world, "car", {0, 0, 0}, kTraffic);
    MakeVolume(world, "other block", {0, 0, 0}, kBlock);
    world.Step(kStep);
    EXPECT_EQ(Contacts(block), std::vector<std::string>{"relay"});
    // The car's own row was not touched. It misses the block because setting the block's row
    // changed both directions.
    EXPECT_EQ(Contacts(world.Find("car")), std::vector<std::string>{"relay"});
    EXPECT_TRUE(world.physics().layerMatrix().Touches(kRelay, kBlock)) << "the matrix is symmetric";
}

TEST(Physics, HandlerThatDeactivatesItsVolumeStillLetsTheOtherSideHearButStopsLaterPairs) {
    struct Consumer : Behaviour {
        int hits = 0;
        void OnTriggerEnter(BoxCollider&) override {
            ++hits;
            // Runs while the contacts of this step are still being handed out.
            object().SetActive(false);  // a pick-up consumed by the first toucher
        }
    };
    World world;
    Object* pickup = world.CreateObject("pickup");
    pickup->Add<BoxCollider>();
    auto* consumer = pickup->Add<Consumer>();
    MakeVolume(world, "a", {0, 0, 0});
    // All three boxes overlap, which makes three pairs. The checks rely on the pick-up meeting a
    // before b, which lies 0.2 further along z.
    MakeVolume(world, "b", {0, 0, 0.2f});
    world.Step(kStep);
    EXPECT_EQ(consumer->hits, 1);
    // The first toucher still hears of the pick-up it met; the later pair with b is never
    // delivered, since the pick-up was gone by then. a and b still meet each other.
    EXPECT_EQ(Contacts(world.Find("a")), (std::vector<std::string>{"pickup", "b"}));
    EXPECT_EQ(Contacts(world.Find("b")), std::vector<std::string>{"a"});
}

// The sweep along z must find exactly the pairs a test of every pair finds.
TEST(Physics, SweepFindsTheSameOverlapsAsTheFullPairTest) {
    World world;
    // The seed fixes the layout, since a braced list draws its random numbers from left to right.
    Random::Seed(42);
    std::vector<Object*> volumes;
    for (int i = 0; i < 200; ++i) {
        Object* o = MakeVolume(world, "v" + std::to_string(i),
                               {Random::Range(-20.0f, 20.0f), 0, Random::Range(-50.0f, 50.0f)});
        // Depths from 0.5 to 8 let some boxes reach past their neighbours, so looking only at the
        // next box along z would miss overlaps.
        o->Get<BoxCollider>()->SetSize({Random::Range(0.5f, 4.0f), 1, Random::Range(0.5f, 8.0f)});
        volumes.push_back(o);
    }
    world.Step(kStep);
    // Pairs are ordered, since both sides are told: one overlap gives (v1, v2) and (v2, v1). In a
    // first step every overlap is new, so contacts and overlaps must agree.
    std::set<std::pair<std::string, std::string>> expected, found;
    for (size_t i = 0; i < volumes.size(); ++i) {
        for (size_t j = 0; j < volumes.size(); ++j) {
            if (i != j && volumes[i]->Get<BoxCollider>()->bounds().Intersects(
                              volumes[j]->Get<BoxCollider>()->bounds())) {
                expected.insert({volumes[i]->name(), volumes[j]->name()});
            }
        }
        for (const auto& other : Contacts(volumes[i])) {
            found.insert({volumes[i]->name(), other});
        }
    }
    // Two empty sets would also be equal, so this makes sure that there was something to find.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(found, expected);
}

// After the first frame the boxes are refreshed in place from a copy of each collider's local box,
// unturned ones by a shortcut: plain, turned, mirrored and parented volumes moved, resized and
// recentred between frames meet exactly the volumes their bounds say.
TEST(Physics, VolumesMovedOrResizedBetweenFramesMeetExactlyWhatTheirBoundsSay) {
    World world;
    Random::Seed(7);
    Object* turnedParent = world.CreateObject("turned parent");
    turnedParent->SetEulerAngles({0, 30, 0});
    turnedParent->SetLocalScale({1, 1, 1.5f});
    Object* scaledParent = world.CreateObject("scaled parent");
    scaledParent->SetPosition({2, 0, -3});
    scaledParent->SetLocalScale({-1, 1, 1.25f});
    Object* nestedParent = world.CreateObject("nested parent", scaledParent);
    nestedParent->SetLocalPosition({1.5f, 0, 4});
    // Below the scaled parent the z scales multiply: 1.25 * 0.75 = 0.9375.
    nestedParent->SetLocalScale({1, 1, 0.75f});
    std::vector<Object*> volumes;
    for (int i = 0; i < 240; ++i) {
        Object* o = MakeVolume(world, "v" + std::to_string(i),
                               {Random::Range(-20.0f, 20.0f), 0, Random::Range(-50.0f, 50.0f)});
        auto* box = o->Get<BoxCollider>();
        box->SetSize({Random::Range(0.5f, 4.0f), 1, Random::Range(0.5f, 8.0f)});
        box->SetCenter({0, 0.5f, Random::Range(-1.0f, 1.0f)});
        // Spreads the 240 volumes evenly, 40 to each kind; those with i % 6 = 0 stay plain.
        switch (i % 6) {
            case 1:
                o->SetEulerAngles({0, Random::Range(5.0f, 85.0f), 0});
                break;
            case 2:
                o->SetLocalScale({-1, 1, 2});
                break;
            case 3:
                o->SetParent(turnedParent);
                break;
            case 4:
                o->SetParent(scaledParent);
                break;
            case 5:
                o->SetParent(nestedParent);
                break;
            default:
                break;
        }
        volumes.push_back(o);
    }
    auto overlapping = [&] {
        std::set<std::pair<std::string, std::string>> pairs;
        for (Object* a : volumes) {
            for (Object* b : volumes) {
                if (a != b &&
                    a->Get<BoxCollider>()->bounds().Intersects(b->Get<BoxCollider>()->bounds())) {
                    pairs.insert({a->name(), b->name()});
                }
            }
        }
        return pairs;
    };
    // Uses up the contacts of the starting layout, so that the frames below go through the refresh
    // in place.
    world.Step(kStep);
    for (int frame = 0; frame < 3; ++frame) {
        // Taken before anything moves, so it is what the last step saw; these pairs are left out
        // later, as staying inside is no new contact.
        const auto before = overlapping();
        for (size_t i = 0; i < volumes.size(); ++i) {
            Object* o = volumes[i];
            auto* box = o->Get<BoxCollider>();
            // Frame 0 only moves the volumes, frame 1 only resizes and recentres some, and frame 2
            // does both, so moving and reshaping are also tried apart.
            if (frame != 1) {
                o->MoveBackZ(Random::Range(-3.0f, 3.0f));
            }
            if (frame != 0 && i % 3 == 0) {
                box->SetSize({Random::Range(0.5f, 4.0f), 1, Random::Range(0.5f, 12.0f)});
            }
            if (frame != 0 && i % 4 == 1) {
                box->SetCenter({Random::Range(-2.0f, 2.0f), 0.5f, Random::Range(-3.0f, 3.0f)});
            }
            o->Get<ContactLog>()->others.clear();
        }
        world.Step(kStep);
        std::set<std::pair<std::string, std::string>> expected, found;
        for (const auto& pair : overlapping()) {
            if (!before.contains(pair)) {
                expected.insert(pair);
            }
        }
        for (Object* o : volumes) {
            for (const auto& other : Contacts(o)) {
                found.insert({o->name(), other});
            }
        }
        EXPECT_FALSE(expected.empty()) << "frame " << frame;
        EXPECT_EQ(found, expected) << "frame " << frame;
    }
}

// The sweep and bounds() place a box below unturned parents without matrices; it must be the
// box the matrix form gives, to the last bit, or contacts at a touching edge would change.
TEST(Physics, BoxesBelowUnturnedParentsAreTheMatrixFormsToTheBit) {
    struct Case {
        const char* name;
        Vec3 parentPosition, parentScale, position, scale;
        Vec3 center, size;
        bool nested;
    };
    // Values such as 0.1 and 317.3 have no exact binary form, so a different order of multiplying
    // and adding could show in the last bits.
    const Case cases[] = {
        {"moved parent",
         {0.1f, 0, 317.3f},
         {1, 1, 1},
         {-1.75f, 0.3f, 12.9f},
         {1, 1, 1},
         {0, 0.25f, 0.1f},
         {2.1f, 1, 4.3f},
         false},
        {"scaled parent",
         {3.3f, 0.7f, -41.1f},
         {1.3f, 0.9f, 1.7f},
         {0.37f, 0, 5.11f},
         {1.1f, 1, 0.6f},
         {0.2f, 0.5f, -0.7f},
         {1.9f, 1.2f, 3.7f},
         false},
        {"mirrored parent",
         {-7, 0, 11},
         {-1, 1, 1.25f},
         {2.9f, 0, -3.3f},
         {1, 1, -2},
         {0.4f, 0.5f, 0.3f},
         {2, 1, 4},
         false},
        {"two levels",
         {1.1f, 0, 299.9f},
         {0.7f, 1, 1.3f},
         {-0.3f, 0.1f, 7.7f},
         {1.9f, 1, 0.3f},
         {0, 0.5f, 0.9f},
         {1.3f, 0.7f, 6.1f},
         true},
    };
    for (const Case& c : cases) {
        World world;
        Object* parent = world.CreateObject("parent");
        parent->SetLocalPosition(c.parentPosition);
        parent->SetLocalScale(c.parentScale);
        Object* holder = parent;
        if (c.nested) {
            holder = world.CreateObject("middle", parent);
            // The middle object takes half the position and the same scale as the volume, so the z
            // scales multiply to 1.3 * 0.3 * 0.3 = 0.117.
            holder->SetLocalPosition(c.position * 0.5f);
            holder->SetLocalScale(c.scale);
        }
        Object* o = world.CreateObject("volume", holder);
        o->SetLocalPosition(c.position);
        o->SetLocalScale(c.scale);
        auto* box = o->Add<BoxCollider>();
        box->SetSize(c.size);
        box->SetCenter(c.center);
        // The reference: the box put through the full world matrix. The checks below use exact
        // equality.
        const Bounds matrix = TransformBox(o->localToWorld(), c.center, c.size);
        const Bounds b = box->bounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(b.min[axis], matrix.min[axis]) << c.name << " axis " << axis;
            EXPECT_EQ(b.max[axis], matrix.max[axis]) << c.name << " axis " << axis;
        }
    }
}

TEST(Physics, OneStepForceChangesVelocityOnceAndBodyMoves) {
    World world;
    Object* rocket = world.CreateObject("rocket");
    auto* body = rocket->Add<Body>();
    body->mass = 2.0f;
    body->AddForce({0, 0, 120});
    world.Step(kStep);
    // 120 / 2 = 60 of acceleration, over one fixed step.
    const float gained = 120 * Physics::kFixedStep / 2.0f;
    EXPECT_NEAR(body->velocity.z, gained, 1e-5f);
    world.Step(kStep);
    EXPECT_NEAR(body->velocity.z, gained, 1e-5f) << "the force acts for one step only";
    // Two steps at the full gained speed: the first one raises the velocity before it moves the
    // body. Moving first would give only one such distance.
    EXPECT_NEAR(rocket->position().z, 2.0f * gained * kStep, 1e-5f);
}

TEST(Physics, BoundsOfRenderedShapeFollowScaleAndRotation) {
    World world;
    Object* car = world.CreateObject("car");
    Object* cube = world.CreateObject("Cube", car);
    auto* shape = cube->Add<Shape>();
    shape->size = {2, 1, 4};
    car->SetPosition({5, 0, 0});
    cube->SetLocalScale({1.5f, 1, 1});
    // 2 * 1.5 = 3 across and 4 * 1 = 4 along, centred on the car at x = 5.
    Bounds b = shape->bounds();
    EXPECT_NEAR(b.size().x, 3.0f, 1e-5f);
    EXPECT_NEAR(b.size().z, 4.0f, 1e-5f);
    EXPECT_NEAR(b.center().x, 5.0f, 1e-5f);

    car->SetEulerAngles({0, 90, 0});
    // A quarter turn about y swaps the two extents. The earlier box was a copy, so it has to be
    // read again.
    b = shape->bounds();
    EXPECT_NEAR(b.size().x, 4.0f, 1e-4f);
    EXPECT_NEAR(b.size().z, 3.0f, 1e-4f);
}
