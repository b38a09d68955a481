/*
 * Builds objects from template and scene fixtures and checks what comes out: field values,
 * resolved references, layers, overrides and the moment at which one scene replaces another. The
 * suite first registers the engine types and Linker in the global registry, so that content can
 * fill their fields by name. Each test then opens its own world on the fixture directory. Linker
 * is the probe that ends up holding the loaded values.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Content.h"
#include "engine/EngineTypes.h"
#include "engine/Shape.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Reads one field of every kind and checks in its creation step that references are resolved.
class Linker : public Behaviour {
public:
    ObjectRef target;
    Ref<BoxCollider> volume;
    int count = 0;
    float speed = 0;
    TemplateRef marker = nullptr;
    std::vector<std::string> names;
    bool keep = false;
    // Recorded in Awake, so it stays false if target was resolved only later.
    bool resolvedAtAwake = false;

    void Awake() override {
        resolvedAtAwake = static_cast<bool>(target);
        // Read in Awake, so the loader must have filled in the field before that step runs.
        if (keep) {
            world().DontDestroyOnLoad(&object());
        }
    }
};

class ContentTest : public testing::Test {
protected:
    // Runs once for the whole suite, because the registry is global and outlives each test's
    // world. resolvedAtAwake is left unregistered, so only Awake can set it.
    static void SetUpTestSuite() {
        RegisterEngineTypes(TypeRegistry::Global());
        TypeRegistry::Global()
            .Add<Linker>("Linker")
            .Field("target", &Linker::target)
            .Field("volume", &Linker::volume)
            .Field("count", &Linker::count, Range{-1000, 1000})
            .Field("speed", &Linker::speed, Range{-1000, 1000})
            .Field("marker", &Linker::marker)
            .Field("names", &Linker::names)
            .Field("keep", &Linker::keep);
    }
    // The path is joined by literal concatenation, so the macro must expand to a string literal.
    World world{POWERLANE_TEST_FIXTURES_DIR "/engine/content"};
};

}  // namespace

TEST_F(ContentTest, TemplateInstanceGetsItsFieldsAndReferencesWithinItself) {
    const Template& car = world.content().GetTemplate("Prefabs/Car");
    Object* a = world.Instantiate(car, Vec3(3, 0, 10), IdentityRotation());
    Object* b = world.Instantiate(car);
    auto* linker = a->Get<Linker>();
    ASSERT_NE(linker, nullptr);
    EXPECT_EQ(linker->count, 3);
    EXPECT_FLOAT_EQ(linker->speed, 2.5f);
    EXPECT_EQ(linker->names, (std::vector<std::string>{"a", "b"}));
    // Templates are compared by address, so asking for the same path again must give the same
    // Template.
    EXPECT_EQ(linker->marker, &world.content().GetTemplate("Prefabs/Marker"));
    EXPECT_TRUE(linker->resolvedAtAwake) << "references must be resolved before creation steps";
    EXPECT_EQ(linker->target.get(), a->Find("Cube"))
        << "a template's paths are relative to its root";
    EXPECT_EQ(linker->volume.get(), a->Get<BoxCollider>());
    EXPECT_EQ(b->Get<Linker>()->target.get(), b->Find("Cube"))
        << "each instance refers to its own parts";
    EXPECT_EQ(a->position(), Vec3(3, 0, 10));
    // Looked up by name, so the test does not depend on the layer's place in the list.
    EXPECT_EQ(a->layer(), world.content().LayerIndex("Traffic"));
    EXPECT_EQ(a->Find("Cube")->Get<Shape>()->color, (Color{1, 0, 0, 1}));
}

TEST_F(ContentTest, SceneLoadsByBuildIndexWithTemplatesOverridesAndPaths) {
    world.LoadSceneNow(0);
    EXPECT_EQ(world.activeSceneBuildIndex(), 0);
    EXPECT_EQ(world.activeSceneName(), "First");
    Object* player = world.Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->tag(), "Player");
    EXPECT_EQ(player->position(), Vec3(0, 0.5f, 0));
    EXPECT_NE(player->Find("Cube"), nullptr) << "the template's children come along";
    EXPECT_NE(player->Find("Extra"), nullptr) << "and the scene may add its own";
    auto* watcher = world.Find("Watcher")->Get<Linker>();
    // Scene references may cross objects: Watcher points into the player's template instance, at a
    // child and at a component.
    EXPECT_EQ(watcher->target.get(), player->Find("Cube"));
    EXPECT_EQ(watcher->volume.get(), player->Get<BoxCollider>());
    const int traffic = world.content().LayerIndex("Traffic");
    EXPECT_FALSE(world.physics().layerMatrix().Touches(traffic, traffic));
    EXPECT_TRUE(world.physics().layerMatrix().Touches(traffic, 0));
}

TEST_F(ContentTest, RequestedSceneLoadHappensAtTheEndOfTheFrameAndKeepsPersistentObjects) {
    world.LoadSceneNow(0);
    world.Step(kStep);
    // The reference turns false once its object is destroyed, which a raw pointer could not show.
    ObjectRef player(world.Find("Player"));
    // Unlike LoadSceneNow, this only notes the request; the swap happens inside the next Step, so
    // the build index is still 0 until then.
    world.LoadScene(1);
    EXPECT_TRUE(player) << "the current scene runs to the end of the frame";
    EXPECT_EQ(world.activeSceneBuildIndex(), 0);
    world.Step(kStep);
    EXPECT_FALSE(player);
    EXPECT_EQ(world.activeSceneBuildIndex(), 1);
    EXPECT_NE(world.Find("Lonely"), nullptr);
    EXPECT_NE(world.Find("Keeper"), nullptr) << "an object kept across loads survives";
    // An unknown index throws at the call itself, not later when the frame ends.
    EXPECT_THROW(world.LoadScene(7), std::out_of_range);
}

TEST_F(ContentTest, InactiveTemplateRootStaysAsleepUntilActivated) {
    Object* marker = world.Instantiate(world.content().GetTemplate("Prefabs/Marker"));
    EXPECT_FALSE(marker->activeSelf());
    // The world's Find skips inactive objects, so the lookup by name shows whether the marker is
    // awake.
    EXPECT_EQ(world.Find("Marker"), nullptr);
    marker->SetActive(true);
    EXPECT_EQ(world.Find("Marker"), marker);
}
