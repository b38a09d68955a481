#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"

namespace engine {

class Content;
class InputActionAsset;
class Preferences;
struct ObjectDesc;
struct SceneDesc;
struct Template;

// The running game: the scene's objects, the clock, input, physics, routines, content and the
// scene list. The backend calls Step once per frame.
class World {
public:
    // A world without a content folder (templates and scenes can't be loaded).
    World();
    // Reads the build list of the content folder; throws ContentError if it is not sound. Files
    // missing from the content folder are looked for in `generatedRoot` (see Content).
    explicit World(const std::filesystem::path& contentRoot,
                   const std::filesystem::path& generatedRoot = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that was created last and still exists.
    static World* Current();

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Physics& physics() { return physics_; }
    Scheduler& scheduler() { return scheduler_; }
    Content& content() { return *content_; }
    bool hasContent() const { return content_ != nullptr; }
    // The preference store; an in-memory one unless a file-backed store has been given.
    Preferences& preferences() { return *preferences_; }
    void SetPreferences(Preferences* preferences);

    // One frame: clock, input, start steps, per-frame steps, physics, routines, render, then
    // destruction and any requested scene load.
    void Step(float unscaledDt);
    void SetRenderer(std::function<void(World&)> render) { render_ = std::move(render); }

    Object* CreateObject(std::string name, Object* parent = nullptr);
    Object* Instantiate(const Template& prototype, Object* parent = nullptr);
    Object* Instantiate(const Template& prototype, const Vec3& position, const Quat& rotation,
                        Object* parent = nullptr);
    // Takes effect at the end of the frame.
    void Destroy(Object* object);
    void Destroy(Object* object, float delay);
    void Destroy(Behaviour* behaviour);
    void DontDestroyOnLoad(Object* object);

    // An active object by name (anywhere) or by path from the top of the scene ("A/B").
    Object* Find(std::string_view nameOrPath) const;
    const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
    size_t objectCount() const { return objectCount_; }
    // Behaviour steps and routines that threw (each reported on the error level).
    int stepFailures() const { return stepFailures_; }
    void CountStepFailure() { ++stepFailures_; }

    // Active and enabled behaviours of a type (or derived from it), in creation order. Each type
    // keeps its own list, so a query walks its members rather than every behaviour.
    template <typename T>
    T* FindObjectOfType() const {
        for (Behaviour* b : Members<T>()) {
            if (!b->destroyed_ && b->isActiveAndEnabled()) {
                return static_cast<T*>(b);
            }
        }
        return nullptr;
    }
    template <typename T>
    void FindObjectsOfType(std::vector<T*>& out) const {
        for (Behaviour* b : Members<T>()) {
            if (!b->destroyed_ && b->isActiveAndEnabled()) {
                out.push_back(static_cast<T*>(b));
            }
        }
    }

    // Scenes. LoadScene takes effect at the end of the frame; LoadSceneNow at once (start-up).
    void LoadScene(int buildIndex);
    void LoadSceneNow(int buildIndex);
    void LoadSceneNow(const SceneDesc& scene);
    int activeSceneBuildIndex() const { return activeBuildIndex_; }
    const std::string& activeSceneName() const { return activeSceneName_; }
    int sceneCount() const;

    // Action sets that the input step updates each frame (they add themselves when enabled).
    void AddActionAsset(InputActionAsset* asset);
    void RemoveActionAsset(InputActionAsset* asset);

    // Content building: objects created between BeginBuild and EndBuild wake only when the whole
    // tree exists and its references are resolved.
    void BeginBuild() { ++building_; }
    void EndBuild(Object* root);
    void EndBuild(const std::vector<Object*>& roots);

private:
    friend class Object;
    friend class Behaviour;

    // Behaviours of one type. A list catches up with the behaviours registered since it was last
    // read; the destroyed leave it when their memory goes.
    struct TypeList {
        bool (*matches)(const Behaviour*) = nullptr;
        std::vector<Behaviour*> members;
        size_t scanned = 0;  // of behaviours_
    };
    template <typename T>
    const std::vector<Behaviour*>& Members() const {
        TypeList& list = typeLists_[std::type_index(typeid(T))];
        if (!list.matches) {
            list.matches = [](const Behaviour* b) { return dynamic_cast<const T*>(b) != nullptr; };
        }
        CatchUp(list);
        return list.members;
    }
    void CatchUp(TypeList& list) const;

    void Register(Behaviour* behaviour);
    void Awaken(Object& object);
    void Enable(Behaviour& behaviour);
    void Disable(Behaviour& behaviour);
    void QueueStart(Behaviour& behaviour);
    void RunStarts();
    void RunUpdates();
    void EndFrame();
    void DestroyNow(Object& object);
    void TearDown(Object& object);
    void FlushGraveyard();
    std::unique_ptr<Object> Detach(Object& object);
    void DoLoadScene(const SceneDesc& scene, int buildIndex);

    Time time_;
    Input input_;
    Physics physics_;
    Scheduler scheduler_{time_};
    std::unique_ptr<Content> content_;
    std::unique_ptr<Preferences> ownPreferences_;
    Preferences* preferences_ = nullptr;
    std::function<void(World&)> render_;
    std::vector<InputActionAsset*> actionAssets_;
    std::vector<InputActionAsset*> actionSnapshot_;

    std::vector<std::unique_ptr<Object>> roots_;
    std::vector<Behaviour*> behaviours_;  // in creation order: the order of per-frame steps
    mutable std::unordered_map<std::type_index, TypeList> typeLists_;
    std::vector<Behaviour*> startQueue_;
    std::vector<Behaviour*> startBatch_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Behaviour>> behaviourDestroyQueue_;
    struct TimedDestroy {
        Ref<Object> object;
        double at;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<Behaviour>> behaviourGraveyard_;
    size_t objectCount_ = 0;
    int stepFailures_ = 0;
    int building_ = 0;
    bool anyDestroyed_ = false;

    int pendingScene_ = -1;
    int activeBuildIndex_ = -1;
    std::string activeSceneName_;
};

}  // namespace engine
