/*
 * Reads scenes and templates from JSON, checks them, and builds world objects from the result.
 * Text passes through a parse that limits nesting and tracks the field path, then ReadObject turns
 * it into a tree of descriptions, and CheckFields tries field values and references against the
 * finished tree before the result is cached. A template is loaded when first needed, and its
 * instances point at the cached copy, so descriptions depend on the Content that loaded them.
 * Errors that reading can continue past go to Report, which throws, or stores them while CheckAll
 * is collecting. Building creates the objects first and runs the reference fixups last.
 */
#include "engine/Content.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "engine/FileRead.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

using nlohmann::json;

namespace {

// Each part is cut, so that a huge name or value in a file still makes one readable line.
std::string FormatError(const std::string& file, const std::string& objectPath,
                        const std::string& field, const std::string& reason) {
    // The object and field parts are left out when empty. With all parts given the line reads:
    // a.json: object "Car/Wheel", field "speed": reason. Without an object path the field follows
    // a colon instead of a comma.
    std::string message = Shorten(file, 160);
    if (!objectPath.empty()) {
        message += fmt::format(": object \"{}\"", Shorten(objectPath, 120));
    }
    if (!field.empty()) {
        message += (objectPath.empty() ? ": field \"" : ", field \"") + Shorten(field, 80) + "\"";
    }
    return message + ": " + Shorten(reason, 240);
}

// Deeper documents are refused before anything recursive (reading, copying, printing) meets them.
constexpr int kMaxNesting = 64;
constexpr size_t kMaxFileBytes = 16 * 1024 * 1024;

// The JSON path of the value being parsed ("objects[0].behaviours[1].speed"), kept while parsing
// so that an error inside a value can name its field.
class ParsePath {
public:
    // The parser calls this for each event. Returning true keeps the parsed value; the tracker
    // never filters the document, it only watches it.
    bool OnEvent(int depth, json::parse_event_t event, const json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // The root container arrives with depth 0, so depths 0 to 63 pass and the 65th
                // nested container is refused. The flag is set before the throw because Parse uses
                // it to tell this length_error from one raised elsewhere.
                if (depth >= kMaxNesting) {
                    tooDeep_ = true;
                    throw std::length_error("nested too deep");
                }
                frames_.push_back({event == json::parse_event_t::array_start, {}, 0});
                break;
            case json::parse_event_t::key:
                frames_.back().key = parsed.get<std::string>();
                // The parser keeps the last of two equal keys without a word.
                if (!frames_.back().keys.insert(frames_.back().key).second) {
                    // Text() already ends in the repeated key here, since the frame's key was set
                    // just above, so the stored path names the exact field.
                    repeated_.push_back(Text());
                }
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // The container's own frame must go before Advance, because the finished container
                // counts as one element of the array around it. After the root closes no frame is
                // left, which Advance allows for.
                frames_.pop_back();
                Advance();
                break;
            case json::parse_event_t::value:
                Advance();
                break;
        }
        return true;
    }

    bool tooDeep() const { return tooDeep_; }
    // The paths of keys given twice in one object, in file order.
    const std::vector<std::string>& repeated() const { return repeated_; }

    // Joins one step per open container. An object at key "objects", an array at index 0 and an
    // object at key "name" give "objects[0].name". The root object adds nothing until its first
    // key has been read, so an error before that gives an empty path.
    std::string Text() const {
        std::string path;
        for (const auto& f : frames_) {
            if (f.array) {
                path += fmt::format("[{}]", f.index);
            } else if (!f.key.empty() || &f != &frames_.front()) {
                path += (path.empty() ? "" : ".") + f.key;
            }
        }
        return path;
    }

private:
    // An array frame uses index, the position of the element now being read; an object frame uses
    // key, the latest key seen, and keys, every key seen so far in that object.
    struct Frame {
        bool array;
        std::string key;
        size_t index;
        std::set<std::string> keys;
    };
    void Advance() {
        // Object frames are left alone: their key is replaced when the next key event comes. A
        // value at the root of the document has no frame at all.
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().index;
        }
    }
    std::vector<Frame> frames_;
    std::vector<std::string> repeated_;
    bool tooDeep_ = false;
};

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is for people.
std::string WithoutExceptionTag(const char* what) {
    std::string_view text(what);
    if (text.starts_with("[json.exception.")) {
        if (const size_t end = text.find("] "); end != std::string_view::npos) {
            text.remove_prefix(end + 2);
        }
    }
    return std::string(text);
}

// ReadObject refuses any key not in this set. A key added here also needs a branch in ReadObject
// or ReadPlacement, otherwise it is accepted and silently ignored.
const std::set<std::string, std::less<>> kObjectKeys{"name",       "template", "tag",      "layer",
                                                     "active",     "position", "rotation", "scale",
                                                     "behaviours", "children"};

std::string ChildPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

// Follows the chain of templates until one gives a name. It ends because ReadIdentity refuses an
// object with neither a name nor a template. The reference points into the description, so it
// lasts no longer than that object does.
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

// The template's behaviours come before the object's own, the same order in which Build attaches
// them. The visitor cannot stop the walk, so callers that want one match keep a flag.
void ForEachBehaviour(const ObjectDesc& d, const std::function<void(const BehaviourDesc&)>& visit) {
    if (d.prototype) {
        ForEachBehaviour(d.prototype->root, visit);
    }
    for (const auto& b : d.behaviours) {
        visit(b);
    }
}

// Walks one name per step, comparing effective names, so an unnamed instance is found under its
// template's name. An empty path gives the starting object itself, and a missing step gives null.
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

// "Car/Wheel/Rim" gives "Car" and "Wheel/Rim"; a path without a slash gives itself and an empty
// rest. Both are views into the argument, whose text must outlive them.
std::pair<std::string_view, std::string_view> SplitFirst(std::string_view path) {
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        return {path, {}};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// The base class is initialised before the members, so FormatError reads the four strings before
// they are moved from. The parts are also kept uncut, so that ReadObject can rebuild an error with
// another object path.
ContentError::ContentError(std::string file, std::string objectPath, std::string field,
                           std::string reason)
    : std::runtime_error(FormatError(file, objectPath, field, reason)),
      file_(std::move(file)),
      objectPath_(std::move(objectPath)),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

namespace {

// Fills in what checking and building have in common. CheckFields then adds the path check, and
// Builder adds the object finder and the list of fixups.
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
    // The folders must be set before this, because Parse looks the file up through them.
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
    // Without a "layers" entry there is one layer, "Default", at index 0. A layer's place in this
    // list is its index everywhere else, so reordering the list changes the bit each layer takes
    // in the matrix masks.
    layers_ = build.value("layers", std::vector<std::string>{"Default"});
    tags_ = build.value("tags", std::vector<std::string>{});
    // ReadLayerMatrix shifts a 32-bit one by the layer index, so this limit keeps that shift
    // within the width of the mask.
    if (layers_.size() > LayerMatrix::kLayers) {
        throw ContentError(file, "", "layers", "more than 32 layers");
    }
    for (size_t i = 0; i < scenes_.size(); ++i) {
        // Only the path and the file are checked here; a scene's contents are not parsed until
        // Scene or SceneFile asks for them.
        if (auto problem = CheckPath(scenes_[i])) {
            throw ContentError(
                file, "", fmt::format("scenes[{}]", i),
                fmt::format("the scene \"{}\" {}", Shorten(scenes_[i], 100), *problem));
        }
    }
}

Content::~Content() = default;

std::filesystem::path Content::FileOf(std::string_view path) const {
    return Find(std::string(path) + ".json");
}

// The content folder wins when both folders hold the file. When neither does, the content path is
// returned, so the caller's own file check is what reports the absence. The error_code overloads
// keep a failed lookup from throwing.
std::filesystem::path Content::Find(std::string_view relativeFile) const {
    std::filesystem::path inContent = root_ / relativeFile;
    std::error_code ec;
    if (generated_.empty() || std::filesystem::exists(inContent, ec)) {
        return inContent;
    }
    std::filesystem::path inGenerated = generated_ / relativeFile;
    return std::filesystem::exists(inGenerated, ec) ? inGenerated : inContent;
}

// Returns nothing when the path is usable, otherwise a phrase without a subject, such as "is an
// empty path", which callers put after words like: the scene "x". The textual check comes first,
// so a refused path is not looked up on disk.
std::optional<std::string> Content::CheckPath(std::string_view path) const {
    if (auto bad = PathOutsideFolder(path)) {
        return bad;
    }
    if (auto problem = CheckFile(FileOf(path))) {
        return problem->reason;
    }
    return std::nullopt;
}

// Judges the text alone and touches no file. The reasons are phrases that follow the name of the
// thing being checked.
std::optional<std::string> PathOutsideFolder(std::string_view path) {
    if (path.empty()) {
        return "is an empty path";
    }
    if (path.front() == '/') {
        return "is not a path within the content folder";
    }
    for (const char c : path) {
        // The cast matters where char is signed: bytes of non-ASCII UTF-8 characters would be
        // negative there and be taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\') {
            return "is not a path within the content folder";
        }
    }
    // Compares whole parts, so "a/../b" is refused while "a..b/c" passes. For the last part slash
    // becomes the size of the path, start moves one beyond it, and the loop ends.
    for (size_t start = 0; start <= path.size();) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        if (path.substr(start, slash - start) == "..") {
            return "leaves the content folder";
        }
        start = slash + 1;
    }
    return std::nullopt;
}

std::string Content::ReadText(std::string_view relativeFile) const {
    const std::string file(relativeFile);
    if (auto bad = PathOutsideFolder(file)) {
        throw ContentError(file, "", "", "the file " + *bad);
    }
    std::string text;
    if (auto problem = ReadRegularFile(Find(file), kMaxFileBytes, text)) {
        throw ContentError(file, "", "", "the file " + problem->reason);
    }
    return text;
}

// Code after a call to this runs only while CheckAll is collecting; otherwise the call throws.
// Callers must therefore leave things in a state that suits both cases.
void Content::Report(const ContentError& error) const {
    if (!collected_) {
        throw error;
    }
    collected_->push_back(error);
}

json Content::Parse(const std::string& file) const {
    const std::string text = ReadText(file);
    ParsePath path;
    try {
        json parsed = json::parse(text, [&path](int depth, json::parse_event_t event, json& j) {
            return path.OnEvent(depth, event, j);
        });
        // Repeats are reported after the parse rather than from inside the callback, so all of
        // them can be collected. When Report throws here, the ContentError is none of the types
        // caught below and leaves Parse unchanged.
        for (const std::string& key : path.repeated()) {
            Report(ContentError(file, "", key, "given twice in one object (the last would win)"));
        }
        return parsed;
    } catch (const json::parse_error& e) {
        // The parse_error handler has to stand before the one for json::exception, its base class,
        // or syntax errors would be reported as bad values of a field.
        throw ContentError(file, "", "", "not valid JSON (" + WithoutExceptionTag(e.what()) + ")");
    } catch (const json::exception& e) {
        // A number beyond double range, for one: the value is unusable, the field is known.
        throw ContentError(file, "", path.Text(), WithoutExceptionTag(e.what()));
    } catch (const std::length_error&) {
        if (!path.tooDeep()) {
            throw;
        }
        throw ContentError(file, "", path.Text(),
                           fmt::format("nested deeper than {} levels", kMaxNesting));
    }
}

json Content::ReadJson(std::string_view relativeFile) const {
    return Parse(std::string(relativeFile));
}

// Gives -1 for an unknown name; callers use the same -1 for a JSON value that is not a text, so
// one test covers both.
int Content::LayerIndex(std::string_view name) const {
    auto it = std::find(layers_.begin(), layers_.end(), name);
    return it == layers_.end() ? -1 : static_cast<int>(it - layers_.begin());
}

bool Content::HasTag(std::string_view tag) const {
    return tag == "Untagged" || std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

// A bad index is the caller's mistake, not an error in a file, so it is an out_of_range, which the
// handlers for ContentError let through.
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
    // The list holds the templates now being loaded, outermost first. If A holds B and B holds A,
    // the second request for A finds it here, since A reaches the cache only when complete.
    // Templates that a behaviour type needs come through here as well, so a cycle through them is
    // caught too.
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end()) {
        throw ContentError(file, "", "template", "the template contains itself");
    }
    if (loading_.size() >= kMaxNesting) {
        throw ContentError(file, "", "template",
                           fmt::format("templates nested deeper than {} levels", kMaxNesting));
    }
    loading_.push_back(key);
    // Takes the key off again on every way out, including a throw. Otherwise a template that
    // failed once would later be refused as containing itself.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{loading_};

    auto t = std::make_unique<Template>();
    t->path = key;
    t->file = file;
    const json j = Parse(file);
    t->root = ReadObject(j, file, "", "");
    // Must follow ReadObject, because references may point anywhere in the tree. The root passed
    // here makes paths relative to the template.
    CheckFields(t->root, file, &t->root, nullptr);
    // The map holds pointers, so a Template keeps its address as more are added. The descriptions'
    // prototype pointers rely on that.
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
            if (value.empty()) {
                Report(ContentError(file, "", key, "a scene needs at least one object"));
            }
            std::set<std::string, std::less<>> names;
            for (size_t i = 0; i < value.size(); ++i) {
                try {
                    scene->roots.push_back(
                        ReadObject(value[i], file, "", fmt::format("objects[{}]", i)));
                } catch (const ContentError& e) {
                    Report(e);
                    // The failed object was not added, so roots.back() would be the previous root,
                    // or nothing at all for the first one.
                    continue;
                }
                // A second root of one name could never be found by its path.
                const std::string& name = EffectiveName(scene->roots.back());
                if (!names.insert(name).second) {
                    Report(ContentError(
                        file, fmt::format("objects[{}]", i), "name",
                        fmt::format("another root object is named \"{}\"", Shorten(name, 100))));
                }
            }
        } else {
            throw ContentError(file, "", key, "unknown field");
        }
    }
    // This waits for the whole list of roots, since an object may refer to a root that comes later
    // in the file.
    for (auto& root : scene->roots) {
        CheckFields(root, file, nullptr, &scene->roots);
    }
    // Rules see the scene after its fields are checked and before it is cached. A scene already in
    // the cache is not checked again, so a rule has to be registered before the scene is first
    // loaded.
    for (const SceneRule& rule : SceneRules()) {
        rule(*scene, [this](const ContentError& e) { Report(e); });
    }
    return *sceneCache_.emplace(std::string(path), std::move(scene)).first->second;
}

// The function-local static is created on first use, so a rule can be added during static
// initialisation in any source file, whatever the order. The list is shared by all Content
// objects.
std::vector<Content::SceneRule>& Content::SceneRules() {
    static std::vector<SceneRule> rules;
    return rules;
}

void Content::AddSceneRule(SceneRule rule) {
    SceneRules().push_back(std::move(rule));
}

// Loads each listed scene and each template under "Prefabs" and gathers the errors instead of
// stopping at the first. Anything already cached is returned from the cache and adds no errors.
std::vector<ContentError> Content::CheckAll() {
    std::vector<ContentError> errors;
    collected_ = &errors;
    // Clears the pointer however the function ends; it refers to a local vector, and Report must
    // go back to throwing afterwards.
    struct Stop {
        std::vector<ContentError>*& collected;
        ~Stop() { collected = nullptr; }
    } stop{collected_};
    auto check = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const ContentError& e) {
            errors.push_back(e);  // the rest of that file cannot be read
        }
    };
    std::set<std::string, std::less<>> listed;
    for (int i = 0; i < sceneCount(); ++i) {
        if (!listed.insert(scenes_[i]).second) {
            errors.emplace_back(
                "build.json", "", fmt::format("scenes[{}]", i),
                fmt::format("the scene \"{}\" is listed twice", Shorten(scenes_[i], 100)));
            continue;
        }
        check([&] { Scene(i); });
    }
    // Every template, used by a scene or not.
    std::error_code ec;
    std::vector<std::string> templates;
    // The error_code form makes a missing folder an empty walk instead of an exception, and a
    // failed step ends the walk.
    for (auto it = std::filesystem::recursive_directory_iterator(root_ / "Prefabs", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() == ".json") {
            // The result must look like the paths written in files, because it is the cache key: a
            // file Prefabs/Cars/Red.json under the root gives "Prefabs/Cars/Red", with forward
            // slashes on every platform.
            templates.push_back(
                std::filesystem::relative(it->path(), root_).replace_extension().generic_string());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the errors stable between
    // machines.
    std::sort(templates.begin(), templates.end());
    for (const std::string& path : templates) {
        check([&] { GetTemplate(path); });
    }
    return errors;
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
            // With the layers Default, Water and Player, a row listing Default and Player gives
            // bit 0 and bit 2, so the mask is 5. An empty list gives 0. Layers without a row keep
            // what a new LayerMatrix holds.
            mask |= 1u << column;
        }
        matrix.SetRow(row, mask);
    }
    return matrix;
}

// The name (or the template's) and the template an object is an instance of.
void Content::ReadIdentity(const json& j, const std::string& file, const std::string& parentPath,
                           ObjectDesc& d) {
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
        // Checking the path first lets a missing file be reported at this object's "template"
        // field, not as an error of the template file.
        if (auto problem = CheckPath(templatePath)) {
            throw ContentError(
                file, ChildPath(parentPath, name), "template",
                fmt::format("the template \"{}\" {}", Shorten(templatePath, 100), *problem));
        }
        d.prototype = &GetTemplate(templatePath);
        // d.name stays unset, so Build knows not to rename the instance; the template's name
        // serves only for the path. An unnamed instance of a template whose root is "Wheel", under
        // "Car", gets the path "Car/Wheel".
        if (!d.name) {
            name = EffectiveName(d.prototype->root);
        }
    } else if (!d.name) {
        throw ContentError(file, parentPath, "name", "every object needs a name");
    }
    d.path = ChildPath(parentPath, name);
}

namespace {

Vec3 ReadVec3(const json& v, const std::string& file, const std::string& path, const char* key,
              const Range& range) {
    if (!v.is_array() || v.size() != 3 ||
        !std::all_of(v.begin(), v.end(), [](const json& n) { return n.is_number(); })) {
        throw ContentError(file, path, key, "expected an array of 3 numbers");
    }
    Vec3 out;
    for (int i = 0; i < 3; ++i) {
        const double n = v[i].get<double>();
        // The comparison is made in double, before narrowing to float. Written as a negation, it
        // would also refuse a NaN.
        if (!(n >= range.min && n <= range.max)) {
            throw ContentError(
                file, path, key,
                fmt::format("{} is outside the range {} to {}", n, range.min, range.max));
        }
        out[i] = static_cast<float>(n);
    }
    return out;
}

}  // namespace

// Tag, layer and activity: the object's place among the others.
void Content::ReadPlacement(const std::string& key, const json& value, const std::string& file,
                            ObjectDesc& d) const {
    if (key == "tag") {
        if (!value.is_string() || !HasTag(value.get<std::string>())) {
            throw ContentError(file, d.path, key, fmt::format("unknown tag {}", value.dump()));
        }
        d.tag = value.get<std::string>();
        // The has flags record that the file gave the value. Build needs them to tell a chosen
        // value from a default, which must not overwrite what a template set.
        d.hasTag = true;
    } else if (key == "layer") {
        const int layer = value.is_string() ? LayerIndex(value.get<std::string>()) : -1;
        if (layer < 0) {
            throw ContentError(file, d.path, key, fmt::format("unknown layer {}", value.dump()));
        }
        d.layer = layer;
        d.hasLayer = true;
    } else if (key == "active") {
        if (!value.is_boolean()) {
            throw ContentError(file, d.path, key, "expected true or false");
        }
        d.active = value.get<bool>();
        d.hasActive = true;
    }
}

// The parts of an object: behaviours and children, each one reported on its own.
void Content::ReadParts(const std::string& key, const json& value, const std::string& file,
                        ObjectDesc& d) {
    if (!value.is_array()) {
        throw ContentError(file, d.path, key,
                           key == "behaviours" ? "expected an array of behaviours"
                                               : "expected an array of objects");
    }
    for (size_t i = 0; i < value.size(); ++i) {
        // Each element has its own handler, so one bad part does not hide errors in its siblings.
        // The index stays the place in the file even when earlier elements failed.
        try {
            if (key == "behaviours") {
                d.behaviours.push_back(ReadBehaviour(value[i], file, d.path, i));
            } else {
                d.children.push_back(
                    ReadObject(value[i], file, d.path, fmt::format("{}/children[{}]", d.path, i)));
            }
        } catch (const ContentError& e) {
            Report(e);
        }
    }
}

ObjectDesc Content::ReadObject(const json& j, const std::string& file,
                               const std::string& parentPath, const std::string& unnamed) {
    if (!j.is_object()) {
        throw ContentError(file, unnamed, "", "expected an object");
    }
    ObjectDesc d;
    try {
        // This runs before the loop because every later error uses d.path, and the loop cannot be
        // relied on to meet the name first: nlohmann's json visits keys in sorted order, so
        // "behaviours" comes before "name".
        ReadIdentity(j, file, parentPath, d);
    } catch (const ContentError& e) {
        // Without a name, the object's place in its list says which one it is.
        throw e.file() == file && e.objectPath() == parentPath
            ? ContentError(e.file(), unnamed, e.field(), e.reason())
            : e;
    }
    for (const auto& [key, value] : j.items()) {
        try {
            if (!kObjectKeys.contains(key)) {
                throw ContentError(file, d.path, key, "unknown field");
            } else if (key == "position") {
                d.position = ReadVec3(value, file, d.path, "position", kPositionRange);
            } else if (key == "rotation") {
                d.rotation = ReadVec3(value, file, d.path, "rotation", kRotationRange);
            } else if (key == "scale") {
                d.scale = ReadVec3(value, file, d.path, "scale", kScaleRange);
            } else if (key == "behaviours" || key == "children") {
                ReadParts(key, value, file, d);
            } else {
                // "name" and "template" also arrive here and match no branch, having been handled
                // by ReadIdentity.
                ReadPlacement(key, value, file, d);
            }
        } catch (const ContentError& e) {
            Report(e);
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
        // Only the field's existence is settled here. Its value is tried later by CheckFields,
        // when the whole tree is there for references to be looked up in.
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
            // The inner message names the template's own file, while the new error points at the
            // behaviour that needs it, so both places show.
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
    // One of templateRoot and sceneRoots is set, the other null. In a template, paths start at its
    // root, and "" or "." is the root itself; in a scene, the first part picks a root object. The
    // finders in BuildTemplateRoot and BuildScene follow the same rules and must change together
    // with this.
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
        // The predicate needs a real Behaviour to test, so one is created from each described type
        // and dropped at once. The flag stops further creation after a match.
        ForEachBehaviour(*target, [&](const BehaviourDesc& bd) {
            if (!found) {
                found = has(*bd.type->create());
            }
        });
        return found;
    };
    for (const auto& b : d.behaviours) {
        // The scratch object takes the values and is then thrown away; reading is the check. The
        // validating flag tells readers that no world is being built.
        auto scratch = b.type->create();
        for (const auto& fv : b.fields) {
            ReadContext ctx = FieldContext(file, d.path, fv, this);
            ctx.validating = true;
            ctx.checkPath = checkPath;
            try {
                fv.field->read(*scratch, fv.value, ctx);
            } catch (const ContentError& e) {
                Report(e);
            }
        }
    }
    // Just the children written in this document are visited. Those a template brings were checked
    // when that template was loaded, against its own root.
    for (auto& c : d.children) {
        CheckFields(c, file, templateRoot, sceneRoots);
    }
}

// The box is in the space that the template's root is placed in, so the root's own transform
// counts. The result is empty when the path leads nowhere or the object has no "Shape" behaviour;
// with several, the first one counts.
std::optional<Bounds> TemplateShapeBounds(const Template& prototype, std::string_view childPath) {
    auto localOf = [](const ObjectDesc& d) {
        const Vec3 p = d.position.value_or(Vec3(0.0f));
        const Quat r = d.rotation ? EulerDegrees(*d.rotation) : IdentityRotation();
        const Vec3 s = d.scale.value_or(Vec3(1.0f));
        // A point is scaled first, then rotated, then moved, as the rightmost matrix applies
        // first.
        return glm::translate(Mat4(1.0f), p) * glm::mat4_cast(r) * glm::scale(Mat4(1.0f), s);
    };
    const ObjectDesc* current = &prototype.root;
    Mat4 m = localOf(*current);
    std::string_view rest = childPath;
    while (!rest.empty()) {
        auto [first, tail] = SplitFirst(rest);
        // One name is taken at a time, so that each object on the way adds its transform. With an
        // unrotated root at the origin scaled by 2, a child at (1, 0, 0) ends up at (2, 0, 0).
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
            // The template's whole tree is built first, under its own finder and file name, and
            // the instance's values are laid over it afterwards.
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
        // A plain object takes the description's value even when it is the default. An instance
        // changes what its template set only where the file says so; layer and activity below work
        // the same way.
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
                // References cannot be resolved yet, since their targets may not exist; the
                // context carries the finder and the fixup list for later. Fields are read before
                // Attach, so the object receives a behaviour with its values in place.
                fv.field->read(*behaviour, fv.value, ctx);
            }
            object->Attach(std::move(behaviour));
        }
        for (const auto& c : d.children) {
            // Children written in this document share its finder and file name; a child that is an
            // instance gets a finder of its own for the template's part.
            Build(c, object, find, file);
        }
        return object;
    }

    // A template's references are relative to its own root. The finder runs only once the tree
    // is built, from the fixups, so it holds the root by a shared slot.
    Object* BuildTemplateRoot(const Template& t, Object* parent) {
        // Every call makes a new slot, so two instances of one template each resolve references
        // within their own tree. Because the slot holds the object and not its name, renaming the
        // instance does no harm.
        auto root = std::make_shared<Object*>(nullptr);
        Finder find = [root](std::string_view path) -> Object* {
            return (path.empty() || path == ".") ? *root : (*root)->Find(path);
        };
        return Build(t.root, parent, find, t.file, root);
    }

    // Call this once the tree, or for a scene all the roots, has been built. A fixup must not add
    // to the list, since that could invalidate the loop's iterators.
    void ResolveReferences() {
        for (auto& fix : fixups) {
            fix();
        }
        fixups.clear();
    }
};

}  // namespace

// Returns the root with its references already resolved. Unlike BuildScene, it makes no BeginBuild
// or EndBuild call itself.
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
    // The finder shares the growing list of roots, so it can see all of them only after the loop
    // below, which is when the fixups run. "Car/Wheel" picks the root named "Car" and searches it
    // for "Wheel".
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
    // The world is given the roots last, when every object exists and the references between them
    // are set.
    world.EndBuild(*roots);
}

}  // namespace engine
