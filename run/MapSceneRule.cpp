/*
 * Checks a scene description against the rule for maps and reports each breach through a callback,
 * without stopping at the first. Collect flattens the object tree, templates included, into one
 * list, which CheckMapScene sorts by behaviour type name. The counts then decide whether the scene
 * is a map at all, and only then are missing parts, surplus parts and an unset player reference
 * reported.
 */
#include "run/MapSceneRule.h"

#include <array>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace powerlane {
namespace {

// Borrows the behaviour from the scene description or its template, so it must not outlive them.
struct Found {
    std::string objectPath;
    const engine::BehaviourDesc* behaviour;
};

// Every behaviour of the scene with the object it sits on, those a template brings included.
void Collect(const engine::ObjectDesc& d, const std::string& path, std::vector<Found>& out) {
    // Template behaviours are listed under the path of the object that uses the template, so an
    // error points into the scene being checked.
    if (d.prototype) {
        Collect(d.prototype->root, path, out);
    }
    for (const auto& b : d.behaviours) {
        out.push_back({path, &b});
    }
    for (const auto& c : d.children) {
        // A child without a path of its own is reported under its nearest ancestor's path.
        Collect(c, c.path.empty() ? path : c.path, out);
    }
}

bool Names(const engine::BehaviourDesc& b, const std::string& field) {
    for (const auto& fv : b.fields) {
        // A field that is present but null counts as not set.
        if (fv.field->name == field && !fv.value.is_null()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CheckMapScene(const engine::SceneDesc& scene,
                   const std::function<void(const engine::ContentError&)>& report) {
    std::vector<Found> all;
    for (const auto& root : scene.roots) {
        Collect(root, root.path, all);
    }
    struct Part {
        const char* type;
        const char* role;
    };
    // The order matters: the checks below use index 0 for the run manager, 1 for the player and 2
    // for the traffic generator. The type strings must match the registered names.
    constexpr std::array<Part, 3> kParts{{{"GameManager", "run manager"},
                                          {"PlayerController", "player"},
                                          {"CarsGenerator", "traffic generator"}}};
    std::array<std::vector<Found>, kParts.size()> found;
    for (const Found& f : all) {
        for (size_t i = 0; i < kParts.size(); ++i) {
            if (f.behaviour->type->name == kParts[i].type) {
                found[i].push_back(f);
            }
        }
    }
    // The run manager with a player or traffic makes a map; a scene of traffic, of a car or of
    // a run manager's buttons alone is a bench's or a test's.
    if (found[0].empty() || (found[1].empty() && found[2].empty())) {
        return;
    }
    for (size_t i = 0; i < kParts.size(); ++i) {
        if (found[i].empty()) {
            report(engine::ContentError(scene.file, "", "objects",
                                        fmt::format("a map needs one {} ({}); there is none",
                                                    kParts[i].type, kParts[i].role)));
        }
        // Starts at 1 so the first one found is accepted; three players give two reports, each at
        // the surplus object's path.
        for (size_t extra = 1; extra < found[i].size(); ++extra) {
            report(engine::ContentError(
                scene.file, found[i][extra].objectPath, "behaviours",
                fmt::format("a map holds exactly one {} ({}); this is one more", kParts[i].type,
                            kParts[i].role)));
        }
    }
    // Checked only for a single run manager; with several, the surplus reports above already cover
    // the scene.
    if (found[0].size() == 1 && !Names(*found[0][0].behaviour, "playerController")) {
        report(engine::ContentError(scene.file, found[0][0].objectPath, "playerController",
                                    "the run manager needs the player's car"));
    }
}

}  // namespace powerlane
