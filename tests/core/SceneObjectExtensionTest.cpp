/*
 * Builds small object trees and checks which object FindDeepChild returns. The expected paths
 * describe the order: the name is looked up directly under the parent first, then in the same way
 * under each child in turn, going to the bottom of one child before the next. The parent itself is
 * not a match.
 */
#include "core/SceneObjectExtension.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/World.h"

using Global::SceneObjectExtension::FindDeepChild;

namespace {

// A tree below "root" from paths listed parents first, children in the listed order.
engine::Object* BuildTree(engine::World& world, const std::vector<std::string>& paths) {
    engine::Object* root = world.CreateObject("root");
    for (const std::string& path : paths) {
        const size_t slash = path.rfind('/');
        engine::Object* parent =
            slash == std::string::npos ? root : root->Find(path.substr(0, slash));
        // Without a slash, npos + 1 wraps to 0 and the whole path is the name; "A/A1/t" puts "t"
        // under "A/A1", which has to exist already.
        world.CreateObject(path.substr(slash + 1), parent);
    }
    return root;
}

}  // namespace

TEST(SceneObjectExtension, FindDeepChildPicksTheFirstMatchInSearchOrder) {
    struct Case {
        // Names the mistake that the case would catch, not the behaviour expected.
        const char* fault;
        std::vector<std::string> tree;
        std::string name;
        std::string found;  // path of the result, empty for none
    };
    const std::vector<Case> cases = {
        {"grandchild under an earlier child beats a later child",
         {"X", "X/wheel", "wheel"},
         "wheel",
         "root/wheel"},
        {"later child's grandchild beats the earlier child's",
         {"A", "A/t", "B", "B/t"},
         "t",
         "root/A/t"},
        {"descent is not depth first", {"A", "A/A1", "A/A1/t", "B", "B/t"}, "t", "root/A/A1/t"},
        {"unknown name gives something", {"A", "A/B", "C"}, "D", ""},
        {"parent matches itself", {"A", "A/B"}, "root", ""},
        {"parent shadows its namesake below", {"A", "A/root"}, "root", "root/A/root"},
        {"path is not read below the parent", {"b", "a", "a/b"}, "a/b", "root/a/b"},
        {"path is not tried below children", {"x", "x/a", "x/a/b"}, "a/b", "root/x/a/b"},
        {"path falls back to its last name", {"a", "a/c", "b"}, "a/b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        engine::World world;
        const engine::Object* root = BuildTree(world, c.tree);
        const engine::Object* result = FindDeepChild(*root, c.name);
        // A null result is compared as the empty path.
        EXPECT_EQ(result ? result->Path() : "", c.found);
    }
}
