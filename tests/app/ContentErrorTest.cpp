#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/RunProgram.h"
#include "app/Runner.h"
#include "engine/Content.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "run/LevelManager.h"

namespace fs = std::filesystem;

namespace {

// No shipped behaviour refers to objects or templates, so this one stands in for those that will.
class Pointer : public engine::Behaviour {
public:
    engine::Ref<engine::Object> target;
    engine::Ref<engine::BoxCollider> volume;
    engine::TemplateRef prototype = nullptr;
};

using Files = std::map<std::string, std::string>;

const char* const kBuild =
    R"({"scenes": ["Scenes/Main"], "layers": ["Default", "Traffic"], "tags": ["Player"]})";

void WriteFolder(const fs::path& dir, Files files) {
    files.try_emplace("build.json", kBuild);
    for (const auto& [name, text] : files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
}

// A scene with one object, to keep the cases short.
Files SceneWith(const std::string& object, Files more = {}) {
    more.emplace("Scenes/Main.json", R"({"objects": [)" + object + "]}");
    return more;
}

std::optional<engine::ContentError> LoadError(const fs::path& dir) {
    try {
        engine::World world(dir);
        world.content().LoadAll();
    } catch (const engine::ContentError& e) {
        return e;
    }
    return std::nullopt;
}

using app_test::Ran;
using app_test::TempDir;

Ran RunBinary(const std::string& args, const fs::path& home) {
    return app_test::RunCommand(app_test::GameCommand(args, home, home) + " 2>&1");
}

class ContentErrorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        powerlane::RegisterGameTypes();
        engine::TypeRegistry::Global()
            .Add<Pointer>("Pointer")
            .Field("target", &Pointer::target)
            .Field("volume", &Pointer::volume)
            .Field("prototype", &Pointer::prototype);
    }
};

}  // namespace

TEST_F(ContentErrorTest, BadContentIsReportedAtItsFileObjectAndFieldAndFailsTheRun) {
    const std::string road = R"({"name": "Road", "behaviours": [{"type": "Shape"}]})";
    const struct {
        const char* fault;
        Files files;
        std::string file, objectPath, field;
    } cases[] = {
        {"scene is not JSON",
         {{"Scenes/Main.json", R"({"objects": [)"}},
         "Scenes/Main.json",
         "",
         ""},
        {"template is not JSON",
         SceneWith(R"({"template": "Prefabs/Car"})",
                   {{"Prefabs/Car.json", R"({"name": "Car",,})"}}),
         "Prefabs/Car.json", "", ""},
        {"unknown behaviour type",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shap"}]})"), "Scenes/Main.json",
         "Road", "type"},
        {"unknown behaviour field",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shape", "colour": "#ffffff"}]})"),
         "Scenes/Main.json", "Road", "colour"},
        {"unknown object field", SceneWith(R"({"name": "Road", "postion": [0, 0, 0]})"),
         "Scenes/Main.json", "Road", "postion"},
        {"text where a number goes, in a child", SceneWith(R"({"name": "Road", "children": [
             {"name": "Lane", "behaviours": [{"type": "Body", "mass": "heavy"}]}]})"),
         "Scenes/Main.json", "Road/Lane", "mass"},
        {"2 numbers where 3 go, in a behaviour",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "BoxCollider", "size": [1, 2]}]})"),
         "Scenes/Main.json", "Road", "size"},
        {"2 numbers where 3 go, in an object", SceneWith(R"({"name": "Road", "position": [1, 2]})"),
         "Scenes/Main.json", "Road", "position"},
        {"colour that is not a colour",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shape", "color": "#12345g"}]})"),
         "Scenes/Main.json", "Road", "color"},
        {"name that is not one of the kinds",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shape", "kind": "Blob"}]})"),
         "Scenes/Main.json", "Road", "kind"},
        {"instance of a template that does not exist",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Missing"})"), "Scenes/Main.json", "Car",
         "template"},
        {"template field naming a template that does not exist",
         SceneWith(R"({"name": "Holder", "behaviours": [
             {"type": "Pointer", "prototype": "Prefabs/Missing"}]})"),
         "Scenes/Main.json", "Holder", "prototype"},
        {"object path that does not exist", SceneWith(road + R"(, {"name": "Holder", "behaviours": [
             {"type": "Pointer", "target": "Road/Nowhere"}]})"),
         "Scenes/Main.json", "Holder", "target"},
        {"object path to an object without the needed behaviour",
         SceneWith(road + R"(, {"name": "Holder", "behaviours": [
             {"type": "Pointer", "volume": "Road"}]})"),
         "Scenes/Main.json", "Holder", "volume"},
        {"path within a template that does not exist",
         SceneWith(R"({"template": "Prefabs/Car"})",
                   {{"Prefabs/Car.json", R"({"name": "Car", "behaviours": [
                       {"type": "Pointer", "target": "Wheel"}]})"}}),
         "Prefabs/Car.json", "Car", "target"},
        {"unknown tag", SceneWith(R"({"name": "Road", "tag": "Enemy"})"), "Scenes/Main.json",
         "Road", "tag"},
        {"unknown layer", SceneWith(R"({"name": "Road", "layer": "Water"})"), "Scenes/Main.json",
         "Road", "layer"},
        {"unknown layer in the layer matrix",
         {{"Scenes/Main.json", R"({"layerMatrix": {"Water": ["Default"]}, "objects": []})"}},
         "Scenes/Main.json",
         "",
         "layerMatrix"},
        {"build list names a missing scene",
         SceneWith(road, {{"build.json", R"({"scenes": ["Scenes/Main", "Scenes/Gone"]})"}}),
         "build.json", "", "scenes[1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteFolder(dir.path(), c.files);

        const auto error = LoadError(dir.path());
        ASSERT_TRUE(error.has_value()) << "the content loaded";
        EXPECT_EQ(error->file(), c.file) << error->what();
        EXPECT_EQ(error->objectPath(), c.objectPath) << error->what();
        EXPECT_EQ(error->field(), c.field) << error->what();
        EXPECT_FALSE(error->reason().empty());

        powerlane::RunOptions options;
        options.headless = true;
        options.seconds = 0.1;
        options.seed = 1;
        options.content = dir.path();
        options.prefs = dir.path() / "prefs.json";
        std::ostringstream out, log;
        EXPECT_EQ(powerlane::RunHeadless(options, out, log), powerlane::kExitContentError);
        EXPECT_EQ(out.str(), "") << "no summary for a run that never started";
        const std::string line = log.str();
        EXPECT_EQ(line.rfind("error: " + c.file, 0), 0u) << line;
        if (!c.objectPath.empty()) {
            EXPECT_NE(line.find("object \"" + c.objectPath + "\""), std::string::npos) << line;
        }
        if (!c.field.empty()) {
            EXPECT_NE(line.find("field \"" + c.field + "\""), std::string::npos) << line;
        }
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    }
}

TEST_F(ContentErrorTest, ProgramExitsWithContentErrorCodeInsteadOfCrashing) {
    TempDir dir;
    WriteFolder(dir.path(), SceneWith(R"({"name": "Road", "postion": [0, 0, 0]})"));
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);

    const Ran ran =
        RunBinary("--headless --scene 0 --seconds 1 --seed 1 --content '" + dir.path().string() +
                      "' --prefs '" + (dir.path() / "prefs.json").string() + "'",
                  home);
    EXPECT_EQ(ran.exitCode, 1);
    const std::string prefix = "error: Scenes/Main.json: object \"Road\", field \"postion\": ";
    EXPECT_EQ(ran.output.rfind(prefix, 0), 0u) << ran.output;
    EXPECT_EQ(ran.output.find('\n'), ran.output.size() - 1)
        << "nothing but the error: " << ran.output;
}

// The traffic asks for every level's car and the cars for their highlight while a run is under
// way; a missing one must fail the scene's load, not empty the road half-way through a run.
TEST_F(ContentErrorTest, MissingTemplateTheTrafficAsksForFailsTheLoad) {
    for (const char* missing : {"Prefabs/Cars/Car2", "Prefabs/Cars/Car64", "Prefabs/Cars/Car2048",
                                "Prefabs/FX/Highlight"}) {
        SCOPED_TRACE(missing);
        TempDir dir;
        const fs::path content = dir.path() / "content";
        fs::copy(POWERLANE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        fs::remove(content / (std::string(missing) + ".json"));
        const fs::path home = dir.path() / "home";
        fs::create_directories(home);

        const Ran ran =
            RunBinary("--headless --scene 2 --seconds 1 --seed 1 --content '" + content.string() +
                          "' --prefs '" + (dir.path() / "prefs.json").string() + "'",
                      home);
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        EXPECT_NE(ran.output.find(std::string(missing) + ".json"), std::string::npos) << ran.output;
    }
}

// A map scene may carry a LevelManager, which takes no part in the run.
TEST_F(ContentErrorTest, MapCarryingALevelManagerLoadsAndRuns) {
    TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(POWERLANE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path scene = content / "Scenes/Map1.json";
    nlohmann::json map = nlohmann::json::parse(std::ifstream(scene));
    map["objects"].push_back(
        {{"name", "LevelManager"}, {"behaviours", {{{"type", "LevelManager"}}}}});
    std::ofstream(scene) << map.dump(2);

    engine::World world(content, POWERLANE_TEST_GENERATED_DIR);
    world.LoadSceneNow(2);
    for (int frame = 0; frame < 60; ++frame) {
        world.Step(1.0f / 60.0f);
    }
    engine::Object* holder = world.Find("LevelManager");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->Get<LevelManager>(), nullptr);
}
