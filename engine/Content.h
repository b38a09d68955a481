#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/TypeRegistry.h"

namespace engine {

class World;
class Object;

// Bad content: names the file, the object path and the field where it went wrong.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string objectPath, std::string field, std::string reason);

    const std::string& file() const { return file_; }
    const std::string& objectPath() const { return objectPath_; }
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_, objectPath_, field_, reason_;
};

struct FieldValue {
    const FieldInfo* field;
    nlohmann::json value;
};

struct BehaviourDesc {
    const TypeInfo* type = nullptr;
    std::vector<FieldValue> fields;
};

// The ranges of an object's transform in content, per component.
inline constexpr Range kPositionRange{-100000.0, 100000.0};
inline constexpr Range kRotationRange{-360.0, 360.0};  // degrees
inline constexpr Range kScaleRange{-1000.0, 1000.0};

// One object of a template or scene as read and checked from its file.
struct ObjectDesc {
    std::string path;                     // within its document, for messages
    const Template* prototype = nullptr;  // set when the object is an instance of a template
    std::optional<std::string> name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    bool hasTag = false, hasLayer = false, hasActive = false;
    std::optional<Vec3> position;
    std::optional<Vec3> rotation;  // degrees
    std::optional<Vec3> scale;
    std::vector<BehaviourDesc> behaviours;
    std::vector<ObjectDesc> children;
};

// A stored object tree from which instances are made.
struct Template {
    std::string path;  // "Prefabs/Cars/Car2"
    std::string file;
    ObjectDesc root;
};

struct SceneDesc {
    std::string name;
    std::string file;
    std::vector<ObjectDesc> roots;
    LayerMatrix layers;
};

// The content folder: the build list, layer and tag names, templates and scenes, each read and
// checked once. Paths are relative to the folder and have no extension ("Prefabs/FX/Highlight").
// Files the build makes (sound clips and the like) live in a second, generated folder that is
// searched after the content folder, so a file of either is found by the same relative path.
class Content {
public:
    // Reads build.json and checks that every scene it names exists. An empty `generated` means
    // everything is in `root`.
    explicit Content(std::filesystem::path root, std::filesystem::path generated = {});
    ~Content();

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& generated() const { return generated_; }
    // Where a relative file is: in the content folder if it is there, else in the generated
    // folder if it is there, else where it would be in the content folder (for messages).
    std::filesystem::path Find(std::string_view relativeFile) const;
    const Template& GetTemplate(std::string_view path);
    const SceneDesc& Scene(int buildIndex);
    // A scene that is not in the build list (tests, tools).
    const SceneDesc& SceneFile(std::string_view path);
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    void CheckSceneIndex(int buildIndex) const;
    // Reads every scene of the build list and every template they use.
    void LoadAll();
    // Reads every scene of the build list and every template of the folder, and returns every
    // error found (a file's in the order they were met) instead of stopping at the first.
    std::vector<ContentError> CheckAll();

    // A rule a scene must keep beyond its types and fields (the game's: what a map must hold),
    // checked when the scene is read; it reports each break it finds.
    using SceneRule =
        std::function<void(const SceneDesc&, const std::function<void(const ContentError&)>&)>;
    static void AddSceneRule(SceneRule rule);

    int LayerIndex(std::string_view name) const;  // -1 when unknown
    const std::vector<std::string>& layerNames() const { return layers_; }
    bool HasTag(std::string_view tag) const;

    // Any other file of the folder, with a clear error when it is missing.
    std::string ReadText(std::string_view relativeFile) const;
    nlohmann::json ReadJson(std::string_view relativeFile) const;
    std::filesystem::path FileOf(std::string_view path) const;
    // Why the content at `path` cannot be used ("does not exist", "leaves the content folder",
    // "cannot be read (...)"), or nothing when it is a readable file.
    std::optional<std::string> CheckPath(std::string_view path) const;

private:
    static std::vector<SceneRule>& SceneRules();
    // Throws the error, or keeps it when every error is being collected.
    void Report(const ContentError& error) const;
    nlohmann::json Parse(const std::string& file) const;
    // `unnamed` is how an error names the object when it has no name ("objects[3]").
    ObjectDesc ReadObject(const nlohmann::json& j, const std::string& file,
                          const std::string& parentPath, const std::string& unnamed);
    void ReadIdentity(const nlohmann::json& j, const std::string& file,
                      const std::string& parentPath, ObjectDesc& d);
    void ReadPlacement(const std::string& key, const nlohmann::json& value, const std::string& file,
                       ObjectDesc& d) const;
    void ReadParts(const std::string& key, const nlohmann::json& value, const std::string& file,
                   ObjectDesc& d);
    BehaviourDesc ReadBehaviour(const nlohmann::json& j, const std::string& file,
                                const std::string& path, size_t index);
    void CheckFields(ObjectDesc& desc, const std::string& file, const ObjectDesc* templateRoot,
                     const std::vector<ObjectDesc>* sceneRoots);
    LayerMatrix ReadLayerMatrix(const nlohmann::json& j, const std::string& file) const;

    std::filesystem::path root_;
    std::filesystem::path generated_;
    std::vector<std::string> scenes_;
    std::vector<std::string> layers_;
    std::vector<std::string> tags_;
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
    std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> sceneCache_;
    std::vector<std::string>
        loading_;  // templates being read, to catch a template that contains itself
    std::vector<ContentError>* collected_ = nullptr;  // while CheckAll runs
};

// Content paths stay inside their folder: no absolute path, no "..", no control characters.
// Says what is wrong, or nothing for a sound path.
std::optional<std::string> PathOutsideFolder(std::string_view path);

// The world-space box of the rendered shape of a template's object (childPath below its root,
// "" for the root), placed as the template places it; none when that object has no shape.
std::optional<Bounds> TemplateShapeBounds(const Template& prototype, std::string_view childPath);

// Builds objects from content (used by World).
Object* BuildFromTemplate(World& world, const Template& prototype, Object* parent);
void BuildScene(World& world, const SceneDesc& scene);

}  // namespace engine
