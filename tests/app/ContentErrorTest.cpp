/*
 * Gives the engine broken content folders and checks that each is refused with an error that tells
 * where the fault lies. A case is a map from file name to text, written into a fresh temporary
 * folder and, where text cannot express the fault, changed further by a callback. The folder then
 * goes through an in-process load and headless run, or through the built program, whose exit code
 * and output are checked. Later tests copy the game's own content and edit or remove a part of it,
 * and a few check that valid content still passes.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/RunProgram.h"
#include "app/Runner.h"
#include "engine/Content.h"
#include "engine/Physics.h"
#include "engine/World.h"
#include "game/GameTypes.h"
#include "run/LevelManager.h"
#include "support/AnotherUser.h"

namespace fs = std::filesystem;

namespace {

// No shipped behaviour refers to objects or templates, so this one stands in for those that will.
class Pointer : public engine::Behaviour {
public:
    // Filled from a path through the object tree, such as "Road/Nowhere"; a path that leads to no
    // object is a content error.
    engine::Ref<engine::Object> target;
    // Also given as an object path, but the object found must carry a BoxCollider. Pointing it at
    // "Road", which has only a Shape, is refused.
    engine::Ref<engine::BoxCollider> volume;
    // Given as a template path. A missing template is reported at load, even though nothing here
    // ever makes an instance of it.
    engine::TemplateRef prototype = nullptr;
};

using Files = std::map<std::string, std::string>;

// The build list a folder gets when its case brings none. The cases with an unknown tag or layer
// depend on "Enemy" and "Water" not being in it, so take care when adding names.
const char* const kBuild =
    R"({"scenes": ["Scenes/Main"], "layers": ["Default", "Traffic"], "tags": ["Player"]})";

// Takes the files by value, so that the default can be added without touching the caller's case.
// Names are paths relative to the folder.
void WriteFolder(const fs::path& dir, Files files) {
    // try_emplace leaves an existing entry alone, so a case with its own build.json keeps it.
    files.try_emplace("build.json", kBuild);
    for (const auto& [name, text] : files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << text;
    }
}

// A scene with one object, to keep the cases short.
Files SceneWith(const std::string& object, Files more = {}) {
    // The text is pasted between the brackets as it is, so it may also hold several objects
    // separated by commas. An entry for the same scene already in `more` would win, as emplace
    // does not overwrite.
    more.emplace("Scenes/Main.json", R"({"objects": [)" + object + "]}");
    return more;
}

// Returns the content error that stopped the load, or nothing if the whole folder loaded. The
// world is built inside the try as well, so an error from either step is caught. Exceptions of
// another type pass through and fail the test.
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

// Merging stderr into the output lets a test demand that the error is all the program printed. The
// caller quotes the paths in args for the shell.
Ran RunBinary(const std::string& args, const fs::path& home) {
    return app_test::RunCommand(app_test::GameCommand(args, home, home) + " 2>&1");
}

// Where an error must point. An empty objectPath is for faults that belong to no object, such as a
// file that is not JSON; a child is written with its parents, as in "Road/Lane".
struct Expected {
    std::string file, objectPath, field;
    std::string reason;  // a part of it; empty for any
};

// Both the loader and the headless run refuse the folder: the error names the file, object and
// field, and the run writes that as one readable line and exits 1.
void ExpectBadContent(const fs::path& dir, const Expected& e, bool fieldIsPrefix = false) {
    // Without an error there is nothing to inspect, so the helper returns here. The assertion ends
    // only this function, and the calling loop goes on with its next case.
    const auto error = LoadError(dir);
    ASSERT_TRUE(error.has_value()) << "the content loaded";
    EXPECT_EQ(error->file(), e.file) << error->what();
    EXPECT_EQ(error->objectPath(), e.objectPath) << error->what();
    if (fieldIsPrefix) {
        // rfind with position 0 can match only at the start, so this asks whether the field begins
        // with the expected text without searching the rest of a very long one.
        EXPECT_EQ(error->field().rfind(e.field, 0), 0u) << error->what();
    } else {
        EXPECT_EQ(error->field(), e.field) << error->what();
    }
    EXPECT_FALSE(error->reason().empty());
    // An empty reason is found at position 0 of any text, so cases that leave it empty accept
    // whatever wording the error has.
    EXPECT_NE(error->reason().find(e.reason), std::string::npos) << error->what();

    // The same folder once more, now through the headless run, which must turn the exception into
    // an exit code and a line in the log.
    powerlane::RunOptions options;
    options.headless = true;
    options.seconds = 0.1;
    options.seed = 1;
    options.content = dir;
    // Kept inside the temporary folder, so that the run uses a preferences file of its own.
    options.prefs = dir / "prefs.json";
    std::ostringstream out, log;
    EXPECT_EQ(powerlane::RunHeadless(options, out, log), powerlane::kExitContentError);
    EXPECT_EQ(out.str(), "") << "no summary for a run that never started";
    const std::string line = log.str();
    EXPECT_EQ(line.rfind("error: " + e.file, 0), 0u) << line;
    // Errors about a whole file name no object, and some name no field either, so these parts are
    // looked for only where the case expects them.
    if (!e.objectPath.empty()) {
        EXPECT_NE(line.find("object \"" + e.objectPath + "\""), std::string::npos) << line;
    }
    if (!e.field.empty()) {
        // The closing quote is left out of the search on purpose of prefixes:
        // "objects[0].children[0]" must match the start of a much deeper path.
        EXPECT_NE(line.find("field \"" + e.field), std::string::npos) << line;
    }
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    // The field name and the path of a hostile case can be a megabyte long, so this holds only if
    // they are shortened on the way into the line.
    EXPECT_LE(line.size(), 800u) << "a line a person can read";
}

// Registers the types once, before the first test of the suite, in the registry shared by the
// whole process. The built program is a separate process that never sees Pointer, so cases using
// that type can only go through the in-process checks.
class ContentErrorTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        powerlane::RegisterGameTypes();
        // The names given here are the keys used in the content files, and the same names come
        // back as the field of an error.
        engine::TypeRegistry::Global()
            .Add<Pointer>("Pointer")
            .Field("target", &Pointer::target)
            .Field("volume", &Pointer::volume)
            .Field("prototype", &Pointer::prototype);
    }
};

}  // namespace

// Each row has one fault, and the error must give the exact file, object and field. The file is
// the one holding the fault: a bad path inside a template is reported against the template, not
// against the scene using it.
TEST_F(ContentErrorTest, BadContentIsReportedAtItsFileObjectAndFieldAndFailsTheRun) {
    // A valid object with a Shape and nothing else. It serves as a sound neighbour for the faulty
    // object, and as a target that exists but lacks the BoxCollider a Pointer's volume needs.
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
        // A new folder for each row, so no file of an earlier case can hide or cause an error.
        TempDir dir;
        WriteFolder(dir.path(), c.files);
        ExpectBadContent(dir.path(), {c.file, c.objectPath, c.field, ""});
    }
}

// Files, links and sizes a text cannot describe.
using Prepare = std::function<void(const fs::path& dir)>;

// Opening a pipe like this for reading normally waits for a writer, and none ever comes, so a
// loader that simply opened it would hang. Returns void because the assertion needs it.
void MakeFifo(const fs::path& file) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
}

// Wraps the inner text in depth pairs of open and close: "[", "1", "]" with depth 3 gives
// "[[[1]]]".
std::string Nested(const std::string& open, const std::string& inner, const std::string& close,
                   int depth) {
    std::string text;
    // The final length is known beforehand, so the text is allocated once and not regrown during
    // the 100000 rounds.
    text.reserve((open.size() + close.size()) * depth + inner.size());
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// A scene whose generator has one bad value, with the car templates a generator asks for.
Files GeneratorWith(const std::string& field) {
    // The field is a whole JSON member, such as "lineNumber": 2147483647, and is placed right
    // after the type.
    Files files = SceneWith(R"({"name": "CarGenerator", "behaviours": [
        {"type": "CarsGenerator", )" +
                            field + "}]}");
    // All eleven car templates are present, so that the bad field stays the only fault and no
    // missing template is reported in its place.
    for (const int number : {2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}) {
        files.emplace(fmt::format("Prefabs/Cars/Car{}.json", number),
                      fmt::format(R"({{"name": "Car{}"}})", number));
    }
    return files;
}

// Here the reason counts too. A link loop, a locked folder and an overflowing number must each be
// reported as what they are, not as a missing file or a general failure.
TEST_F(ContentErrorTest, HostileContentIsBadContentWithItsRealReason) {
    // 1 << 20 is 1048576 characters, used once as a field name and once as a value.
    const std::string huge(1 << 20, 'x');
    const struct {
        const char* fault;
        Files files;
        // Runs after the files are written, so it can lock, replace or enlarge one of them. Left
        // empty where the text alone makes the fault.
        Prepare prepare;
        Expected expected;              // the field is a prefix: deep paths are long
        // Root is not held back by permission bits, so a locked folder would open for it and the
        // case would show nothing.
        bool needsPermissions = false;  // run by another user than root
    } cases[] = {
        {"a number beyond double range in a behaviour",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Body", "mass": 1e999}]})"),
         {},
         {"Scenes/Main.json", "", "objects[0].behaviours[0].mass", "number overflow"}},
        {"a number beyond double range in a template",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Car"})",
                   {{"Prefabs/Car.json", R"({"name": "Car", "position": [0, -1e999, 0]})"}}),
         {},
         {"Prefabs/Car.json", "", "position[1]", "number overflow"}},
        {"a number beyond float range in a vector",
         SceneWith(R"({"name": "Road", "position": [0, 1e300, 0]})"),
         {},
         {"Scenes/Main.json", "Road", "position", "outside the range -100000 to 100000"}},
        {"a template path over 255 characters",
         SceneWith(R"({"name": "Car", "template": "Prefabs/)" + std::string(300, 'a') + R"("})"),
         [](const fs::path& dir) { fs::create_directories(dir / "Prefabs"); },
         {"Scenes/Main.json", "Car", "template", "cannot be read (File name too long)"}},
        {"a template that is a symlink loop",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Loop"})"),
         [](const fs::path& dir) {
             // The link's target is relative to its own folder, so Loop.json points at itself and
             // following it never reaches a file.
             fs::create_directories(dir / "Prefabs");
             fs::create_symlink("Loop.json", dir / "Prefabs/Loop.json");
         },
         {"Scenes/Main.json", "Car", "template", "cannot be read (Too many levels"}},
        {"a template in a folder that cannot be entered",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Locked/Car"})",
                   {{"Prefabs/Locked/Car.json", R"({"name": "Car"})"}}),
         [](const fs::path& dir) { fs::permissions(dir / "Prefabs/Locked", fs::perms::none); },
         {"Scenes/Main.json", "Car", "template", "cannot be read (Permission denied)"},
         true},
        {"a scene of the build list that is a symlink loop",
         {},
         [](const fs::path& dir) {
             // The case brings no files, so the default build.json names this scene, and the error
             // belongs to that entry of the list.
             fs::create_directories(dir / "Scenes");
             fs::create_symlink("Main.json", dir / "Scenes/Main.json");
         },
         {"build.json", "", "scenes[0]", "cannot be read (Too many levels"}},
        {"100000 levels of nested children",
         SceneWith(Nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 100000)),
         {},
         {"Scenes/Main.json", "", "objects[0].children[0].children[0]",
          "nested deeper than 64 levels"}},
        {"100000 levels of nested arrays in a field",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shape", "size": )" +
                   Nested("[", "1", "]", 100000) + "}]}"),
         {},
         {"Scenes/Main.json", "", "objects[0].behaviours[0].size[0][0]", "nested deeper"}},
        {"lines out of range",
         GeneratorWith(R"("lineNumber": 2147483647)"),
         {},
         {"Scenes/Main.json", "CarGenerator", "lineNumber", "outside the range 2 to 100"}},
        {"lanes out of range",
         GeneratorWith(R"("laneNumber": 2147483647)"),
         {},
         {"Scenes/Main.json", "CarGenerator", "laneNumber", "outside the range 4 to 12"}},
        {"a negative count",
         GeneratorWith(R"("obstacleCount": -1)"),
         {},
         {"Scenes/Main.json", "CarGenerator", "obstacleCount", "outside the range 0 to 20"}},
        {"a float out of range",
         GeneratorWith(R"("carSpeed": 1e30)"),
         {},
         {"Scenes/Main.json", "CarGenerator", "carSpeed", "outside the range 1 to 100"}},
        {"a vector component out of range",
         SceneWith(
             R"({"name": "Road", "behaviours": [{"type": "BoxCollider", "size": [1, -2, 1]}]})"),
         {},
         {"Scenes/Main.json", "Road", "size", "outside the range 0 to 10000"}},
        {"a tween's duration out of range",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "TweenAnimator", "tweens": [
             {"id": "bob", "duration": -1}]}]})"),
         {},
         {"Scenes/Main.json", "Road", "tweens", "outside the range 0 to 600"}},
        {"a colour channel out of range",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shape", "color": [2, 0, 0]}]})"),
         {},
         {"Scenes/Main.json", "Road", "color", "outside the range 0 to 1"}},
        {"an integer field holding 2^64 - 1",
         GeneratorWith(R"("poolCapacity": 18446744073709551615)"),
         {},
         {"Scenes/Main.json", "CarGenerator", "poolCapacity", "is out of range"}},
        {"a scene that is a FIFO",
         {},
         [](const fs::path& dir) { MakeFifo(dir / "Scenes/Main.json"); },
         {"build.json", "", "scenes[0]", "is not a regular file"}},
        {"a template that is a FIFO",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Car"})"),
         [](const fs::path& dir) { MakeFifo(dir / "Prefabs/Car.json"); },
         {"Scenes/Main.json", "Car", "template", "is not a regular file"}},
        {"a template that is /dev/zero",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Car"})"),
         [](const fs::path& dir) {
             // Reading /dev/zero never reaches an end, so the file has to be refused for its kind
             // and not after its contents are read.
             fs::create_directories(dir / "Prefabs");
             fs::create_symlink("/dev/zero", dir / "Prefabs/Car.json");
         },
         {"Scenes/Main.json", "Car", "template", "is not a regular file"}},
        {"a template beyond the size limit",
         SceneWith(R"({"name": "Car", "template": "Prefabs/Car"})", {{"Prefabs/Car.json", "{}"}}),
         [](const fs::path& dir) { fs::resize_file(dir / "Prefabs/Car.json", 17 << 20); },
         {"Prefabs/Car.json", "", "", "is larger than the limit"}},
        {"a template path leaving the content folder",
         SceneWith(R"({"name": "Car", "template": "Prefabs/../../Car"})"),
         {},
         {"Scenes/Main.json", "Car", "template", "leaves the content folder"}},
        {"an absolute template path",
         SceneWith(R"({"name": "Car", "template": "/etc/passwd"})"),
         {},
         {"Scenes/Main.json", "Car", "template", "not a path within the content folder"}},
        {"a template field leaving the content folder",
         SceneWith(R"({"name": "Holder", "behaviours": [
             {"type": "Pointer", "prototype": "../Car"}]})"),
         {},
         {"Scenes/Main.json", "Holder", "prototype", "leaves the content folder"}},
        {"a build list leaving the content folder",
         {{"build.json", R"({"scenes": ["../Main"]})"}},
         {},
         {"build.json", "", "scenes[0]", "leaves the content folder"}},
        {"a field name of a megabyte",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Shape", ")" + huge + R"(": 1}]})"),
         {},
         {"Scenes/Main.json", "Road", "xxxx", "Shape has no such field"}},
        {"a text of a megabyte where a number goes",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Body", "mass": ")" + huge +
                   "\"}]}"),
         {},
         {"Scenes/Main.json", "Road", "mass", "expected a number"}},
    };
    // Collects the names of the cases that could not be run, for one message at the end.
    std::string skipped;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        WriteFolder(dir.path(), c.files);
        if (c.prepare) {
            c.prepare(dir.path());
        }
        // Wrapped in a lambda so that the same check can run directly or be handed over to run as
        // another user.
        const auto check = [&] {
            ExpectBadContent(dir.path(), c.expected, /*fieldIsPrefix=*/true);
        };
        if (!c.needsPermissions) {
            check();
        } else {
            test_support::OpenToOtherUsers(dir.path());
            // When root cannot be dropped, the case is noted and the loop goes on, so that one
            // such case does not keep the rest from being checked.
            if (test_support::AsAnotherUser(check) ==
                test_support::AsAnotherUserResult::CannotDropRoot) {
                skipped += std::string(skipped.empty() ? "" : ", ") + c.fault;
            }
        }
        // Let the temporary folder be removed.
        std::error_code ignored;
        // In a case without this folder the call fails, which is why the error goes into a
        // variable nobody reads instead of being thrown.
        fs::permissions(dir.path() / "Prefabs/Locked", fs::perms::owner_all, ignored);
    }
    // Skipping comes after the loop, so every other case has been checked by then and the message
    // names just the untested ones.
    if (!skipped.empty()) {
        GTEST_SKIP() << "root could not drop to another user, so these cases are untested: "
                     << skipped;
    }
}

// The same kind of fault through the real program: the exception must end as exit code 1 and one
// line, not as an abort.
TEST_F(ContentErrorTest, ProgramExitsWithContentErrorCodeInsteadOfCrashing) {
    TempDir dir;
    // "postion" is not a field of an object, so the loader must stop at it and not ignore a
    // misspelt key.
    WriteFolder(dir.path(), SceneWith(R"({"name": "Road", "postion": [0, 0, 0]})"));
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);

    const Ran ran =
        RunBinary("--headless --scene 0 --seconds 1 --seed 1 --content '" + dir.path().string() +
                      "' --prefs '" + (dir.path() / "prefs.json").string() + "'",
                  home);
    EXPECT_EQ(ran.exitCode, 1);
    // Everything up to the reason is fixed, with file, object and field in that order; the wording
    // of the reason is left open.
    const std::string prefix = "error: Scenes/Main.json: object \"Road\", field \"postion\": ";
    EXPECT_EQ(ran.output.rfind(prefix, 0), 0u) << ran.output;
    EXPECT_EQ(ran.output.find('\n'), ran.output.size() - 1)
        << "nothing but the error: " << ran.output;
}

// Repeats the cases most likely to exhaust the stack, wait for ever or read without end in a
// process of its own, where a crash would show as a wrong exit code.
TEST_F(ContentErrorTest, ProgramRefusesHostileContentWithOneLineInsteadOfCrashingOrHanging) {
    const struct {
        const char* fault;
        Files files;
        Prepare prepare;
        // How the line must begin. The nested case stops in the middle of the field, as the rest
        // of that path depends on where the loader gives up.
        std::string prefix;
    } cases[] = {
        {"1e999",
         SceneWith(R"({"name": "Road", "behaviours": [{"type": "Body", "mass": 1e999}]})"),
         {},
         "error: Scenes/Main.json: field \"objects[0].behaviours[0].mass\": "},
        {"100000 nested children",
         SceneWith(Nested(R"({"name": "A", "children": [)", R"({"name": "B"})", "]}", 100000)),
         {},
         "error: Scenes/Main.json: field \"objects[0].children[0]"},
        {"2^64 - 1 in an int field",
         GeneratorWith(R"("poolCapacity": 18446744073709551615)"),
         {},
         "error: Scenes/Main.json: object \"CarGenerator\", field \"poolCapacity\": "},
        {"a FIFO template", SceneWith(R"({"name": "Car", "template": "Prefabs/Car"})"),
         [](const fs::path& dir) { MakeFifo(dir / "Prefabs/Car.json"); },
         "error: Scenes/Main.json: object \"Car\", field \"template\": "},
        {"a /dev/zero scene",
         {},
         [](const fs::path& dir) {
             fs::create_directories(dir / "Scenes");
             fs::create_symlink("/dev/zero", dir / "Scenes/Main.json");
         },
         "error: build.json: field \"scenes[0]\": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        // The content gets a folder of its own, with the preferences and the home directory
        // outside it, so the program's own files never mix with the content under test.
        const fs::path content = dir.path() / "content";
        WriteFolder(content, c.files);
        if (c.prepare) {
            c.prepare(content);
        }
        const Ran ran = RunBinary("--headless --seconds 1 --seed 1 --content '" + content.string() +
                                      "' --prefs '" + (dir.path() / "prefs.json").string() + "'",
                                  dir.path());
        EXPECT_EQ(ran.exitCode, 1) << ran.output;
        EXPECT_EQ(ran.output.rfind(c.prefix, 0), 0u) << ran.output;
        EXPECT_EQ(ran.output.find('\n'), ran.output.size() - 1) << ran.output;
    }
}

// The traffic asks for every level's car and the cars for their highlight while a run is under
// way; a missing one must fail the scene's load, not empty the road half-way through a run.
TEST_F(ContentErrorTest, MissingTemplateTheTrafficAsksForFailsTheLoad) {
    // The first, a middle and the last level of the cars, and the highlight: one file is taken out
    // at a time from an otherwise complete copy.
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
        // The output must name the missing file itself, as exit code 1 alone would also fit some
        // other content error.
        EXPECT_NE(ran.output.find(std::string(missing) + ".json"), std::string::npos) << ran.output;
    }
}

// A map scene may carry a LevelManager, which takes no part in the run.
TEST_F(ContentErrorTest, MapCarryingALevelManagerLoadsAndRuns) {
    TempDir dir;
    const fs::path content = dir.path() / "content";
    fs::copy(POWERLANE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path scene = content / "Scenes/Map1.json";
    // The stream is a temporary and closes at the end of the statement, so the same file can be
    // written again below.
    nlohmann::json map = nlohmann::json::parse(std::ifstream(scene));
    // The braces matter: the innermost pair makes a key and its value, the next an object, and the
    // outer one an array around it, giving [{"type": "LevelManager"}]. With one level less the
    // list would be a plain object.
    map["objects"].push_back(
        {{"name", "LevelManager"}, {"behaviours", {{{"type", "LevelManager"}}}}});
    // This temporary stream also closes at once, so the whole file is on disk before the world
    // reads it.
    std::ofstream(scene) << map.dump(2);

    engine::World world(content, POWERLANE_TEST_GENERATED_DIR);
    // Scene 2 has to be the edited Map1; otherwise the object looked up below would not be there.
    world.LoadSceneNow(2);
    // 60 steps of 1/60 second make one second of play, enough to show that the extra behaviour
    // does not stop the map from running.
    for (int frame = 0; frame < 60; ++frame) {
        world.Step(1.0f / 60.0f);
    }
    engine::Object* holder = world.Find("LevelManager");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->Get<LevelManager>(), nullptr);
}

namespace {

using Json = nlohmann::json;

// Looks among the root objects only, not their children. A missing name gives the end iterator,
// which callers use unchecked, so the name must exist. The empty default covers objects that have
// no name.
Json::iterator RootNamed(Json& map, const std::string& name) {
    auto& objects = map["objects"];
    return std::find_if(objects.begin(), objects.end(),
                        [&](const Json& o) { return o.value("name", "") == name; });
}

// Returns a reference into the map, so erasing or setting a field through it changes the map
// itself. Finding no manager throws, which fails the test instead of editing the wrong thing.
Json& RunManager(Json& map) {
    for (Json& b : (*RootNamed(map, "GameManager"))["behaviours"]) {
        if (b["type"] == "GameManager") {
            return b;
        }
    }
    throw std::runtime_error("no run manager in the map");
}

}  // namespace

// Hand-edited maps that would start broken without a word: the load refuses each, naming the
// file, the object and the field, and the checker lists every error of the folder at once.
TEST_F(ContentErrorTest, MapsThatWouldStartBrokenAreRefusedWithEveryErrorListedAtOnce) {
    const struct {
        const char* fault;
        // Changes the parsed map in place, before it is written back over the copied scene.
        std::function<void(Json& map)> edit;
        std::vector<std::string> errors;  // a part of each line the checker must write
    } cases[] = {
        {"the run manager's player removed",
         [](Json& map) { RunManager(map).erase("playerController"); },
         {"object \"GameManager\", field \"playerController\""}},
        {"the run manager's player null",
         [](Json& map) { RunManager(map)["playerController"] = nullptr; },
         {"object \"GameManager\", field \"playerController\""}},
        {"two run managers on one object",
         [](Json& map) {
             Json& list = (*RootNamed(map, "GameManager"))["behaviours"];
             // Adds a copy of the manager to the very list that holds it, so that one object
             // carries two of them.
             list.push_back(RunManager(map));
         },
         {"exactly one GameManager"}},
        {"no traffic generator",
         [](Json& map) { map["objects"].erase(RootNamed(map, "CarGenerator")); },
         {"one CarsGenerator (traffic generator); there is none"}},
        {"an empty objects list",
         [](Json& map) { map["objects"] = Json::array(); },
         {"field \"objects\": a scene needs at least one object"}},
        {"a root object given twice",
         [](Json& map) { map["objects"].push_back(*RootNamed(map, "GameManager")); },
         {"another root object is named \"GameManager\"", "exactly one GameManager"}},
        {"an object without a name, and two more faults",
         [](Json& map) {
             // Three faults in one map: an object without a name, no generator and no player. A
             // checker that stopped at the first would miss the others. With no name to show, the
             // error has to identify the object by its place in "objects[".
             map["objects"].push_back({{"position", {0, 0, 0}}});
             map["objects"].erase(RootNamed(map, "CarGenerator"));
             RunManager(map).erase("playerController");
         },
         {"object \"objects[", "field \"name\": every object needs a name", "there is none",
          "field \"playerController\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        const fs::path content = dir.path() / "content";
        fs::copy(POWERLANE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path scene = content / "Scenes/Map1.json";
        Json map = Json::parse(std::ifstream(scene));
        c.edit(map);
        std::ofstream(scene) << map.dump(2);

        const auto run = app_test::RunGameIn("--check-content '" + content.string() + "'", dir);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("error: Scenes/Map1.json: "), std::string::npos) << run.err;
        // Each part may stand anywhere in the error output, so the order in which the checker
        // lists its findings does not matter.
        for (const std::string& error : c.errors) {
            EXPECT_NE(run.err.find(error), std::string::npos) << error << "\n" << run.err;
        }

        // An ordinary run of the same folder must refuse it as well. Only the file is looked for
        // here, since listing every error is asked of the checker alone.
        const auto load = app_test::RunGameIn(
            "--headless --scene 2 --seconds 0.1 --seed 1 --content '" + content.string() + "'",
            dir);
        EXPECT_EQ(load.exitCode, 1) << load.err;
        EXPECT_NE(load.err.find("error: Scenes/Map1.json"), std::string::npos) << load.err;
    }
}

// Faults of the text and of the build list, and the game's own content checking clean.
TEST_F(ContentErrorTest, CheckerRefusesRepeatedKeysAndScenesAndPassesTheGamesOwnContent) {
    const struct {
        const char* fault;
        const char* file;
        // The edit is made on the text because a parsed JSON object cannot hold the same key
        // twice: the repeat would be lost before it was written back. An empty `from` leaves the
        // copy as it is.
        std::string from, to;
        // A part of the expected error, or null where the folder has to pass.
        const char* error;
    } cases[] = {
        {
            "a key given twice in one object",
            "Scenes/Map1.json",
            "\"name\": \"GameManager\",",
            "\"name\": \"GameManager\", \"name\": \"GameManager\",",
            "field \"objects[",
        },
        {"a map listed twice in the build list", "build.json", "\"Scenes/Map1\",",
         "\"Scenes/Map1\", \"Scenes/Map1\",", "is listed twice"},
        {"none", "build.json", "", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        const fs::path content = dir.path() / "content";
        fs::copy(POWERLANE_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
        std::string text = app_test::ReadWholeFile(content / c.file);
        if (!c.from.empty()) {
            const size_t at = text.find(c.from);
            // If the wording of the content changes, the test stops here; without a match, replace
            // would be given an invalid position and throw.
            ASSERT_NE(at, std::string::npos);
            // Only the first match is replaced, so exactly one repeat is added.
            text.replace(at, c.from.size(), c.to);
            std::ofstream(content / c.file) << text;
        }
        const auto run = app_test::RunGameIn("--check-content '" + content.string() + "'", dir);
        // The untouched copy must pass, which shows that the refusals above come from the edits.
        // The continue is needed because the checks below would search for a null text.
        if (!c.error) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.out.find(": 0 errors"), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(std::string("error: ") + c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}
