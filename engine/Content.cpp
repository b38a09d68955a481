#include "engine/Content.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

using nlohmann::json;

namespace {

std::string FormatError(const std::string& file, const std::string& objectPath,
                        const std::string& field, const std::string& reason) {
    std::string message = file;
    if (!objectPath.empty()) {
        message += fmt::format(": object \"{}\"", objectPath);
    }
    if (!field.empty()) {
        message += (objectPath.empty() ? ": field \"" : ", field \"") + field + "\"";
    }
    return message + ": " + reason;
}

const std::set<std::string, std::less<>> kObjectKeys{"name",       "template", "tag",      "layer",
                                                     "active",     "position", "rotation", "scale",
                                                     "behaviours", "children"};

std::string ChildPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

const std::string& EffectiveName(const ObjectDesc& d) {
    return d.name ? *d.name : EffectiveName(d.prototype->root);
}

// Children of a described object, including those its template brings.
void ForEachChild(const ObjectDesc& d, const std::function<bool(const ObjectDesc&)>& visit) {
    if (d.prototype) {
        ForEachChild(d.prototype->root, visit);
    }
    for (const auto& c : d.children) {
        if (!visit(c)) {
            return;
        }
    }
}

void ForEachBehaviour(const ObjectDesc& d, const std::function<void(const BehaviourDesc&)>& visit) {
    if (d.prototype) {
        ForEachBehaviour(d.prototype->root, visit);
    }
    for (const auto& b : d.behaviours) {
        visit(b);
    }
}

const ObjectDesc* FindDesc(const ObjectDesc& from, std::string_view path) {
    const ObjectDesc* current = &from;
    while (!path.empty() && current) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const ObjectDesc* next = nullptr;
        ForEachChild(*current, [&](const ObjectDesc& c) {
            if (EffectiveName(c) == part) {
                next = &c;
                return false;
            }
            return true;
        });
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current;
}

std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path) {
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        return {path, {}};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

ContentError::ContentError(std::string file, std::string objectPath, std::string field,
                           std::string reason)
    : std::runtime_error(FormatError(file, objectPath, field, reason)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

namespace {

ReadContext FieldContext(const std::string& file, const std::string& objectPath,
                         const FieldValue& fv, Content* content) {
    ReadContext ctx;
    ctx.file = file;
    ctx.objectPath = objectPath;
    ctx.field = fv.field->name;
    ctx.content = content;
    return ctx;
}

}  // namespace

// ---- Loading ----

Content::Content(std::filesystem::path root, std::filesystem::path generated)
    : root_(std::move(root)), generated_(std::move(generated)) {
    const std::string file = "build.json";
    const json build = Parse(file);
    if (!build.is_object()) {
        throw ContentError(file, "", "", "expected an object");
    }
    for (const auto& [key, value] : build.items()) {
        if (key != "scenes" && key != "layers" && key != "tags") {
            throw ContentError(file, "", key, "unknown field");
        }
        if (!value.is_array() ||
            !std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); })) {
            throw ContentError(file, "", key, "expected an array of texts");
        }
    }
    scenes_ = build.value("scenes", std::vector<std::string>{});
    layers_ = build.value("layers", std::vector<std::string>{"Default"});
    tags_ = build.value("tags", std::vector<std::string>{});
    if (layers_.size() > LayerMatrix::kLayers) {
        throw ContentError(file, "", "layers", "more than 32 layers");
    }
    for (size_t i = 0; i < scenes_.size(); ++i) {
        if (!std::filesystem::exists(FileOf(scenes_[i]))) {
            throw ContentError(file, "", fmt::format("scenes[{}]", i),
                               fmt::format("the scene \"{}\" does not exist", scenes_[i]));
        }
    }
}

Content::~Content() = default;

std::filesystem::path Content::FileOf(std::string_view path) const {
    return Find(std::string(path) + ".json");
}

std::filesystem::path Content::Find(std::string_view relativeFile) const {
    std::filesystem::path inContent = root_ / relativeFile;
    std::error_code ec;
    if (generated_.empty() || std::filesystem::exists(inContent, ec)) {
        return inContent;
    }
    std::filesystem::path inGenerated = generated_ / relativeFile;
    return std::filesystem::exists(inGenerated, ec) ? inGenerated : inContent;
}

std::string Content::ReadText(std::string_view relativeFile) const {
    std::ifstream in(Find(relativeFile), std::ios::binary);
    if (!in) {
        throw ContentError(std::string(relativeFile), "", "", "the file does not exist");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json Content::Parse(const std::string& file) const {
    const std::string text = ReadText(file);
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        throw ContentError(file, "", "", fmt::format("not valid JSON ({})", e.what()));
    }
}

json Content::ReadJson(std::string_view relativeFile) const {
    return Parse(std::string(relativeFile));
}

int Content::LayerIndex(std::string_view name) const {
    auto it = std::find(layers_.begin(), layers_.end(), name);
    return it == layers_.end() ? -1 : static_cast<int>(it - layers_.begin());
}

bool Content::HasTag(std::string_view tag) const {
    return tag == "Untagged" || std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void Content::CheckSceneIndex(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        throw std::out_of_range(
            fmt::format("there is no scene with build index {} (the build list has {})", buildIndex,
                        sceneCount()));
    }
}

const Template& Content::GetTemplate(std::string_view path) {
    if (auto it = templates_.find(path); it != templates_.end()) {
        return *it->second;
    }
    const std::string key(path);
    const std::string file = key + ".json";
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        throw ContentError(file, "", "template", "the template contains itself");
    }
    loading_.push_back(key);
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};

    auto t = std::make_unique<Template>();
    t->path = key;
    t->file = file;
    const json j = Parse(file);
    t->root = ReadObject(j, file, "");
    CheckFields(t->root, file, &t->root, nullptr);
    return *templates_.emplace(key, std::move(t)).first->second;
}

const SceneDesc& Content::Scene(int buildIndex) {
    CheckSceneIndex(buildIndex);
    return SceneFile(scenes_[buildIndex]);
}

const SceneDesc& Content::SceneFile(std::string_view path) {
    if (auto it = sceneCache_.find(path); it != sceneCache_.end()) {
        return *it->second;
    }
    const std::string file = std::string(path) + ".json";
    const json j = Parse(file);
    if (!j.is_object()) {
        throw ContentError(file, "", "", "expected an object with \"objects\"");
    }
    auto scene = std::make_unique<SceneDesc>();
    scene->file = file;
    scene->name = std::filesystem::path(path).filename().string();
    for (const auto& [key, value] : j.items()) {
        if (key == "name") {
            if (!value.is_string()) {
                throw ContentError(file, "", key, "expected a text");
            }
            scene->name = value.get<std::string>();
        } else if (key == "layerMatrix") {
            scene->layers = ReadLayerMatrix(value, file);
        } else if (key == "objects") {
            if (!value.is_array()) {
                throw ContentError(file, "", key, "expected an array of objects");
            }
            std::set<std::string> names;
            for (const auto& o : value) {
                scene->roots.push_back(ReadObject(o, file, ""));
            }
        } else {
            throw ContentError(file, "", key, "unknown field");
        }
    }
    for (auto& root : scene->roots) {
        CheckFields(root, file, nullptr, &scene->roots);
    }
    return *sceneCache_.emplace(std::string(path), std::move(scene)).first->second;
}

void Content::LoadAll() {
    for (int i = 0; i < sceneCount(); ++i) {
        Scene(i);
    }
}

LayerMatrix Content::ReadLayerMatrix(const json& j, const std::string& file) const {
    if (!j.is_object()) {
        throw ContentError(file, "", "layerMatrix", "expected an object of layer rows");
    }
    LayerMatrix matrix;
    for (const auto& [layer, touches] : j.items()) {
        const int row = LayerIndex(layer);
        if (row < 0) {
            throw ContentError(file, "", "layerMatrix", fmt::format("unknown layer \"{}\"", layer));
        }
        if (!touches.is_array()) {
            throw ContentError(file, "", "layerMatrix." + layer,
                               "expected an array of layer names");
        }
        uint32_t mask = 0;
        for (const auto& other : touches) {
            const int column = other.is_string() ? LayerIndex(other.get<std::string>()) : -1;
            if (column < 0) {
                throw ContentError(file, "", "layerMatrix." + layer,
                                   fmt::format("unknown layer {}", other.dump()));
            }
            mask |= 1u << column;
        }
        matrix.SetRow(row, mask);
    }
    return matrix;
}

ObjectDesc Content::ReadObject(const json& j, const std::string& file,
                               const std::string& parentPath) {
    if (!j.is_object()) {
        throw ContentError(file, parentPath, "", "expected an object");
    }
    ObjectDesc d;
    std::string name;
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty()) {
            throw ContentError(file, parentPath, "name", "expected a non-empty text");
        }
        name = it->get<std::string>();
        d.name = name;
    }
    if (auto it = j.find("template"); it != j.end()) {
        if (!it->is_string()) {
            throw ContentError(file, ChildPath(parentPath, name), "template",
                               "expected a template path");
        }
        const std::string templatePath = it->get<std::string>();
        if (!std::filesystem::exists(FileOf(templatePath))) {
            throw ContentError(file, ChildPath(parentPath, name), "template",
                               fmt::format("the template \"{}\" does not exist", templatePath));
        }
        d.prototype = &GetTemplate(templatePath);
        if (!d.name) {
            name = EffectiveName(d.prototype->root);
        }
    } else if (!d.name) {
        throw ContentError(file, parentPath, "name", "every object needs a name");
    }
    d.path = ChildPath(parentPath, name);

    auto vec3 = [&](const json& v, const char* key) {
        if (!v.is_array() || v.size() != 3 ||
            !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
            throw ContentError(file, d.path, key, "expected an array of 3 numbers");
        }
        return Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    };
    for (const auto& [key, value] : j.items()) {
        if (!kObjectKeys.contains(key)) {
            throw ContentError(file, d.path, key, "unknown field");
        }
        if (key == "tag") {
            if (!value.is_string() || !HasTag(value.get<std::string>())) {
                throw ContentError(file, d.path, key, fmt::format("unknown tag {}", value.dump()));
            }
            d.tag = value.get<std::string>();
            d.hasTag = true;
        } else if (key == "layer") {
            const int layer = value.is_string() ? LayerIndex(value.get<std::string>()) : -1;
            if (layer < 0) {
                throw ContentError(file, d.path, key,
                                   fmt::format("unknown layer {}", value.dump()));
            }
            d.layer = layer;
            d.hasLayer = true;
        } else if (key == "active") {
            if (!value.is_boolean()) {
                throw ContentError(file, d.path, key, "expected true or false");
            }
            d.active = value.get<bool>();
            d.hasActive = true;
        } else if (key == "position") {
            d.position = vec3(value, "position");
        } else if (key == "rotation") {
            d.rotation = vec3(value, "rotation");
        } else if (key == "scale") {
            d.scale = vec3(value, "scale");
        } else if (key == "behaviours") {
            if (!value.is_array()) {
                throw ContentError(file, d.path, key, "expected an array of behaviours");
            }
            for (size_t i = 0; i < value.size(); ++i) {
                d.behaviours.push_back(ReadBehaviour(value[i], file, d.path, i));
            }
        } else if (key == "children") {
            if (!value.is_array()) {
                throw ContentError(file, d.path, key, "expected an array of objects");
            }
            for (const auto& c : value) {
                d.children.push_back(ReadObject(c, file, d.path));
            }
        }
    }
    return d;
}

BehaviourDesc Content::ReadBehaviour(const json& j, const std::string& file,
                                     const std::string& path, size_t index) {
    const std::string where = fmt::format("behaviours[{}]", index);
    if (!j.is_object()) {
        throw ContentError(file, path, where, "expected an object with a \"type\"");
    }
    auto typeIt = j.find("type");
    if (typeIt == j.end() || !typeIt->is_string()) {
        throw ContentError(file, path, where + ".type", "every behaviour needs a type name");
    }
    BehaviourDesc b;
    const std::string typeName = typeIt->get<std::string>();
    b.type = TypeRegistry::Global().Find(typeName);
    if (!b.type) {
        throw ContentError(file, path, "type",
                           fmt::format("unknown behaviour type \"{}\"", typeName));
    }
    for (const auto& [key, value] : j.items()) {
        if (key == "type") {
            continue;
        }
        const FieldInfo* field = b.type->FindField(key);
        if (!field) {
            throw ContentError(file, path, key, fmt::format("{} has no such field", typeName));
        }
        b.fields.push_back({field, value});
    }
    // Checked now, so that a missing one fails the load and not some step in the middle of a run.
    for (const std::string& needed : b.type->templates) {
        try {
            GetTemplate(needed);
        } catch (const ContentError& e) {
            throw ContentError(
                file, path, "type",
                fmt::format("{} needs the template \"{}\": {}", typeName, needed, e.what()));
        }
    }
    return b;
}

// Reads every field into a scratch behaviour to check its value, and every reference against the
// document's tree.
void Content::CheckFields(ObjectDesc& d, const std::string& file, const ObjectDesc* templateRoot,
                          const std::vector<ObjectDesc>* sceneRoots) {
    auto locate = [&](std::string_view path) -> const ObjectDesc* {
        if (templateRoot) {
            return (path.empty() || path == ".") ? templateRoot : FindDesc(*templateRoot, path);
        }
        auto [first, rest] = SplitFirst(path);
        for (const auto& root : *sceneRoots) {
            if (EffectiveName(root) == first) {
                return rest.empty() ? &root : FindDesc(root, rest);
            }
        }
        return nullptr;
    };
    auto checkPath = [&](std::string_view path, const std::function<bool(const Behaviour&)>& has) {
        const ObjectDesc* target = locate(path);
        if (!target) {
            return false;
        }
        if (!has) {
            return true;
        }
        bool found = false;
        ForEachBehaviour(*target, [&](const BehaviourDesc& bd) {
            if (!found) {
                found = has(*bd.type->create());
            }
        });
        return found;
    };
    for (const auto& b : d.behaviours) {
        auto scratch = b.type->create();
        for (const auto& fv : b.fields) {
            ReadContext ctx = FieldContext(file, d.path, fv, this);
            ctx.validating = true;
            ctx.checkPath = checkPath;
            fv.field->read(*scratch, fv.value, ctx);
        }
    }
    for (auto& c : d.children) {
        CheckFields(c, file, templateRoot, sceneRoots);
    }
}

std::optional<Bounds> TemplateShapeBounds(const Template& prototype, std::string_view childPath) {
    auto localOf = [](const ObjectDesc& d) {
        const Vec3 p = d.position.value_or(Vec3(0.0f));
        const Quat r = d.rotation ? EulerDegrees(*d.rotation) : IdentityRotation();
        const Vec3 s = d.scale.value_or(Vec3(1.0f));
        return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
    };
    const ObjectDesc* current = &prototype.root;
    Mat4 m = localOf(*current);
    std::string_view rest = childPath;
    while (!rest.empty()) {
        auto [first, tail] = SplitFirst(rest);
        current = FindDesc(*current, first);
        if (!current) {
            return std::nullopt;
        }
        m = m * localOf(*current);
        rest = tail;
    }
    std::optional<Bounds> result;
    ForEachBehaviour(*current, [&](const BehaviourDesc& b) {
        if (result || b.type->name != "Shape") {
            return;
        }
        Vec3 size(1.0f), center(0.0f);
        for (const auto& fv : b.fields) {
            const auto& v = fv.value;
            if (fv.field->name == "size") {
                size = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            } else if (fv.field->name == "center") {
                center = Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
            }
        }
        result = TransformBox(m, center, size);
    });
    return result;
}

// ---- Building ----

namespace {

struct Builder {
    World& world;
    Content* content;  // absent for a world without a content folder
    std::vector<std::function<void()>> fixups;

    using Finder = std::function<Object*(std::string_view)>;

    // `rootSlot`, when given, learns the new object as soon as it exists, so that a template's
    // finder knows its root before any field of the tree is read.
    Object* Build(const ObjectDesc& d, Object* parent, const Finder& find, const std::string& file,
                  const std::shared_ptr<Object*>& rootSlot = nullptr) {
        Object* object = nullptr;
        if (d.prototype) {
            object = BuildTemplateRoot(*d.prototype, parent);
            if (d.name) {
                object->SetName(*d.name);
            }
        } else {
            object = world.CreateObject(*d.name, parent);
        }
        if (rootSlot) {
            *rootSlot = object;
        }
        if (!d.prototype || d.hasTag) {
            object->SetTag(d.tag);
        }
        if (!d.prototype || d.hasLayer) {
            object->SetLayer(d.layer);
        }
        if (d.position) {
            object->SetLocalPosition(*d.position);
        }
        if (d.rotation) {
            object->SetLocalEulerAngles(*d.rotation);
        }
        if (d.scale) {
            object->SetLocalScale(*d.scale);
        }
        if (!d.prototype || d.hasActive) {
            object->SetActive(d.active);
        }
        for (const auto& b : d.behaviours) {
            auto behaviour = b.type->create();
            for (const auto& fv : b.fields) {
                ReadContext ctx = FieldContext(file, d.path, fv, content);
                ctx.findObject = find;
                ctx.fixups = &fixups;
                fv.field->read(*behaviour, fv.value, ctx);
            }
            object->Attach(std::move(behaviour));
        }
        for (const auto& c : d.children) {
            Build(c, object, find, file);
        }
        return object;
    }

    // A template's references are relative to its own root. The finder runs only once the tree
    // is built, from the fixups, so it holds the root by a shared slot.
    Object* BuildTemplateRoot(const Template& t, Object* parent) {
        auto root = std::make_shared<Object*>(nullptr);
        Finder find = [root](std::string_view path) -> Object* {
            return (path.empty() || path == ".") ? *root : (*root)->Find(path);
        };
        return Build(t.root, parent, find, t.file, root);
    }

    void ResolveReferences() {
        for (auto& fix : fixups) {
            fix();
        }
        fixups.clear();
    }
};

}  // namespace

Object* BuildFromTemplate(World& world, const Template& prototype, Object* parent) {
    Builder builder{world, world.hasContent() ? &world.content() : nullptr, {}};
    Object* root = builder.BuildTemplateRoot(prototype, parent);
    builder.ResolveReferences();
    return root;
}

void BuildScene(World& world, const SceneDesc& scene) {
    world.BeginBuild();
    Builder builder{world, world.hasContent() ? &world.content() : nullptr, {}};
    auto roots = std::make_shared<std::vector<Object*>>();
    Builder::Finder find = [roots](std::string_view path) -> Object* {
        auto [first, rest] = SplitFirst(path);
        for (Object* root : *roots) {
            if (root->name() == first) {
                return rest.empty() ? root : root->Find(rest);
            }
        }
        return nullptr;
    };
    for (const auto& d : scene.roots) {
        roots->push_back(builder.Build(d, nullptr, find, scene.file));
    }
    builder.ResolveReferences();
    world.EndBuild(*roots);
}

}  // namespace engine
