/*
 * Drives the game one frame at a time and manages the life of its objects and behaviours. New
 * behaviours pass through Awaken and Enable into a start queue, which the next RunStarts empties
 * before RunUpdates. Destroy calls only queue work for EndFrame. Removal has two stages: TearDown
 * runs the last steps and marks things dead, then FlushGraveyard drops the raw pointers to them
 * before freeing the memory, so loops in progress can still test a behaviour's destroyed flag.
 */
#include "engine/World.h"

#include <algorithm>

#include "engine/Content.h"
#include "engine/InputActions.h"
#include "engine/Preferences.h"

namespace engine {
namespace {
// Live worlds in the order they were made; the last one is current.
std::vector<World*>& LiveWorlds() {
    static std::vector<World*> worlds;
    return worlds;
}
}  // namespace

World::World() : ownPreferences_(std::make_unique<Preferences>()) {
    preferences_ = ownPreferences_.get();
    LiveWorlds().push_back(this);
}

// Delegates first, so the world counts as constructed by the time the content is read. If that
// throws, the destructor still runs and takes the world out of the live list.
World::World(const std::filesystem::path& contentRoot, const std::filesystem::path& generatedRoot)
    : World() {
    content_ = std::make_unique<Content>(contentRoot, generatedRoot);
}

World::~World() {
    // Tear the scene down through the normal path so that behaviours see their OnDestroy and
    // every reference reads as absent.
    for (auto& root : roots_) {
        TearDown(*root);
    }
    // The roots stay allocated in the graveyard while FlushGraveyard reads the flags of their
    // behaviours.
    graveyard_ = std::move(roots_);
    FlushGraveyard();
    // Left until last, so OnDestroy handlers that ask Current() can still get this world.
    std::erase(LiveWorlds(), this);
}

World* World::Current() {
    return LiveWorlds().empty() ? nullptr : LiveWorlds().back();
}

// The list holds bare pointers, each once however often the asset is added. An asset must be
// removed before it dies.
void World::AddActionAsset(InputActionAsset* asset) {
    if (std::find(actionAssets_.begin(), actionAssets_.end(), asset) == actionAssets_.end()) {
        actionAssets_.push_back(asset);
    }
}

void World::RemoveActionAsset(InputActionAsset* asset) {
    std::erase(actionAssets_, asset);
}

// Null goes back to the world's own store. A store given here is not owned and must outlive its
// use.
void World::SetPreferences(Preferences* preferences) {
    preferences_ = preferences ? preferences : ownPreferences_.get();
}

// ---- Frame ----

void World::Step(float unscaledDt) {
    time_.Advance(unscaledDt);
    input_.BeginFrame();
    // A callback may disable a set (or enable one); the frame's list is fixed first.
    actionSnapshot_.assign(actionAssets_.begin(), actionAssets_.end());
    for (InputActionAsset* asset : actionSnapshot_) {
        // An asset that an earlier callback removed is skipped, and one added by a callback waits
        // for the next frame.
        if (std::find(actionAssets_.begin(), actionAssets_.end(), asset) != actionAssets_.end()) {
            asset->Update(input_, time_.unscaledTime);
        }
    }
    RunStarts();
    RunUpdates();
    physics_.Step(time_.deltaTime);
    scheduler_.Resume();
    if (render_) {
        render_(*this);
    }
    EndFrame();
}

void World::RunStarts() {
    // Behaviours enabled by a Start step land in the other vector, so they start next frame and
    // the batch does not grow while it is walked.
    std::swap(startBatch_, startQueue_);
    for (size_t i = 0; i < startBatch_.size(); ++i) {
        Behaviour* b = startBatch_[i];
        // Cleared even when the start is skipped below, so that a behaviour disabled before its
        // start can queue again when it is next enabled.
        b->startQueued_ = false;
        if (b->destroyed_ || b->started_ || !b->isActiveAndEnabled()) {
            continue;
        }
        b->started_ = true;
        RunStep(*b, "Start", [b] { b->Start(); });
    }
    startBatch_.clear();
}

void World::RunUpdates() {
    // Behaviours added during the loop wait for their start step next frame.
    const size_t count = behaviours_.size();
    // Goes by index because an Update may append to behaviours_ and move its storage.
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        // isActiveAndEnabled, spelt out: this loop visits every behaviour every frame.
        if (b->updates_ && b->started_ && b->enabled_ && !b->destroyed_ &&
            b->object_->activeInHierarchy()) {
            RunStep(*b, "Update", [b] { b->Update(); });
        }
    }
}

void World::EndFrame() {
    for (auto& timed : timedDestroys_) {
        // The small tolerance absorbs rounding in the summed clock: an object due at 2.5 also goes
        // when the time reads 2.4999995. Destroy puts it in destroyQueue_, which is emptied
        // further down in this same call.
        if (timed.object && time_.time + 1e-6 >= timed.at) {
            Destroy(timed.object.get());
            timed.object = nullptr;
        }
    }
    // This also drops entries whose object died earlier by another route.
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.object; });

    // Destroy handlers may destroy more; the queue is walked until it is empty.
    for (size_t i = 0; i < behaviourDestroyQueue_.size(); ++i) {
        // A behaviour queued twice is handled once, since its second reference reads null after
        // MarkDead.
        if (Behaviour* b = behaviourDestroyQueue_[i].get()) {
            Disable(*b);
            RunStep(*b, "OnDestroy", [b] { b->OnDestroy(); });
            scheduler_.StopAll(*b);
            b->destroyed_ = true;
            b->MarkDead();
            auto& owned = b->object_->behaviours_;
            auto it = std::find_if(owned.begin(), owned.end(),
                                   [b](const auto& p) { return p.get() == b; });
            // Ownership moves to the graveyard before the slot is erased, because behaviours_, the
            // type lists and perhaps the start queue still point at it until FlushGraveyard.
            behaviourGraveyard_.push_back(std::move(*it));
            owned.erase(it);
            anyDestroyed_ = true;
        }
    }
    behaviourDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (Object* o = destroyQueue_[i].get()) {
            DestroyNow(*o);
        }
    }
    destroyQueue_.clear();
    FlushGraveyard();

    if (pendingScene_ >= 0) {
        // The request is cleared before loading, so a LoadScene call made while the new scene is
        // being built is kept for the next frame.
        const int index = std::exchange(pendingScene_, -1);
        DoLoadScene(content().Scene(index), index);
    }
}

// ---- Objects ----

Object* World::CreateObject(std::string name, Object* parent) {
    auto object = std::make_unique<Object>(*this, std::move(name));
    Object* raw = object.get();
    raw->parent_ = parent;
    // A child made under an inactive parent begins inactive and is not woken until the hierarchy
    // becomes active.
    raw->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    (parent ? parent->children_ : roots_).push_back(std::move(object));
    ++objectCount_;
    return raw;
}

Object* World::Instantiate(const Template& prototype, Object* parent) {
    BeginBuild();
    Object* root = BuildFromTemplate(*this, prototype, parent);
    EndBuild(root);
    return root;
}

Object* World::Instantiate(const Template& prototype, const Vec3& position, const Quat& rotation,
                           Object* parent) {
    BeginBuild();
    Object* root = BuildFromTemplate(*this, prototype, parent);
    // Placed before EndBuild so that Awake and OnEnable already see the final position and
    // rotation.
    root->SetPosition(position);
    root->SetRotation(rotation);
    EndBuild(root);
    return root;
}

void World::EndBuild(Object* root) {
    // Builds nest, and only the outermost EndBuild wakes its tree. A null root still lowers the
    // count.
    if (--building_ == 0 && root) {
        Awaken(*root);
    }
}

void World::EndBuild(const std::vector<Object*>& roots) {
    if (--building_ != 0) {
        return;
    }
    for (Object* root : roots) {
        Awaken(*root);
    }
}

void World::CatchUp(TypeList& list) const {
    // Tests only what was registered since the last read: with 40 scanned of 43, three behaviours
    // are checked. This relies on behaviours_ growing only at its end between flushes.
    for (; list.scanned < behaviours_.size(); ++list.scanned) {
        Behaviour* b = behaviours_[list.scanned];
        if (list.matches(b)) {
            list.members.push_back(b);
        }
    }
}

void World::Register(Behaviour* behaviour) {
    behaviours_.push_back(behaviour);
    // Outside a build the new behaviour wakes at once. Its older siblings are visited too, but
    // their flags keep Awake and OnEnable from repeating.
    if (building_ == 0 && behaviour->object_->activeInHierarchy()) {
        Awaken(*behaviour->object_);
    }
}

void World::Awaken(Object& object) {
    if (building_ > 0 || !object.activeInHierarchy()) {
        return;
    }
    auto& behaviours = object.behaviours_;
    // Walks by index, since Awake may add behaviours, and stops once a step deactivates the
    // object. Awake runs once even for a disabled behaviour; only OnEnable depends on enabled_.
    // Children follow their parent.
    for (size_t i = 0; i < behaviours.size() && object.activeInHierarchy(); ++i) {
        Behaviour& b = *behaviours[i];
        if (!b.awoken_) {
            b.awoken_ = true;
            RunStep(b, "Awake", [&b] { b.Awake(); });
        }
        if (b.enabled_ && object.activeInHierarchy()) {
            Enable(b);
        }
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        Awaken(*object.children_[i]);
    }
}

void World::Enable(Behaviour& b) {
    if (b.enabledCalled_ || b.destroyed_) {
        return;
    }
    // Set before the step runs, so a nested call returns early and each OnEnable is paired with at
    // most one OnDisable.
    b.enabledCalled_ = true;
    RunStep(b, "OnEnable", [&b] { b.OnEnable(); });
    QueueStart(b);
}

void World::Disable(Behaviour& b) {
    if (!b.enabledCalled_) {
        return;
    }
    b.enabledCalled_ = false;
    RunStep(b, "OnDisable", [&b] { b.OnDisable(); });
}

void World::QueueStart(Behaviour& b) {
    // Toggling a behaviour several times before its start leaves just one entry in the queue.
    if (!b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        startQueue_.push_back(&b);
    }
}

void World::Destroy(Object* object) {
    if (!object || object->pendingDestroy_) {
        return;
    }
    object->MarkDestroyed();
    // Held as a Ref, so an object that has already gone down with its parent reads null when the
    // queue is walked.
    destroyQueue_.emplace_back(object);
}

void World::Destroy(Object* object, float delay) {
    if (object) {
        // The delay counts on time_.time, not on unscaledTime, and the object is not marked as
        // pending until it is due.
        timedDestroys_.push_back({object, time_.time + delay});
    }
}

void World::Destroy(Behaviour* behaviour) {
    if (behaviour && !behaviour->destroyed_) {
        behaviourDestroyQueue_.emplace_back(behaviour);
    }
}

void World::DontDestroyOnLoad(Object* object) {
    // Only whole top-level objects travel between scenes.
    while (object->parent_) {
        object = object->parent_;
    }
    object->persistent_ = true;
}

void World::DestroyNow(Object& object) {
    TearDown(object);
    // Only the top of the subtree is detached; its children stay owned by it and are freed with
    // it.
    graveyard_.push_back(Detach(object));
}

// Runs the last steps of a subtree and marks it dead; the memory goes in FlushGraveyard.
void World::TearDown(Object& object) {
    object.pendingDestroy_ = true;
    for (auto& b : object.behaviours_) {
        if (b->destroyed_) {
            continue;
        }
        Disable(*b);
        // A behaviour that never woke, such as one on an object that was never active, gets no
        // OnDestroy.
        if (b->awoken_) {
            RunStep(*b, "OnDestroy", [&b] { b->OnDestroy(); });
        }
        scheduler_.StopAll(*b);
        b->destroyed_ = true;
        b->MarkDead();
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        TearDown(*object.children_[i]);
    }
    object.MarkDead();
    --objectCount_;
    anyDestroyed_ = true;
}

void World::FlushGraveyard() {
    if (!anyDestroyed_) {
        return;
    }
    anyDestroyed_ = false;
    auto gone = [](const Behaviour* b) { return b->destroyed_; };
    for (auto& [type, list] : typeLists_) {
        // Lists catch up before behaviours_ shrinks, because scanned is an index into it. With 8
        // of 10 scanned and three destroyed, the last two are tested first, then behaviours_ drops
        // to 7 and scanned becomes 7. Otherwise a list could miss survivors that moved down.
        CatchUp(list);
        std::erase_if(list.members, gone);
    }
    std::erase_if(behaviours_, gone);
    for (auto& [type, list] : typeLists_) {
        list.scanned = behaviours_.size();
    }
    std::erase_if(startQueue_, gone);
    // Freed last, as the filters above read destroyed_ through the pointers.
    graveyard_.clear();
    behaviourGraveyard_.clear();
}

std::unique_ptr<Object> World::Detach(Object& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& p) { return p.get() == &object; });
    std::unique_ptr<Object> owned = std::move(*it);
    siblings.erase(it);
    object.parent_ = nullptr;
    return owned;
}

namespace {
// Searches depth first, parents before children; an inactive or destroyed object hides its whole
// subtree.
Object* FindActiveByName(const std::vector<std::unique_ptr<Object>>& objects,
                         std::string_view name) {
    for (const auto& o : objects) {
        if (!o->activeSelf() || o->destroyed()) {
            continue;
        }
        if (o->name() == name) {
            return o.get();
        }
        if (Object* found = FindActiveByName(o->children(), name)) {
            return found;
        }
    }
    return nullptr;
}
}  // namespace

Object* World::Find(std::string_view nameOrPath) const {
    const size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        return FindActiveByName(roots_, nameOrPath);
    }
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->name() == rootName && !root->destroyed()) {
            // "A/B/C" looks for "B/C" under root "A". The first live root of that name decides the
            // result, so a later one with the same name is not tried.
            Object* found = root->Find(nameOrPath.substr(slash + 1));
            return found && found->activeInHierarchy() ? found : nullptr;
        }
    }
    return nullptr;
}

// ---- Scenes ----

int World::sceneCount() const {
    return content_ ? content_->sceneCount() : 0;
}

void World::LoadScene(int buildIndex) {
    // The index is checked at the call although the load waits for EndFrame. A later request in
    // the same frame replaces this one.
    content().CheckSceneIndex(buildIndex);
    pendingScene_ = buildIndex;
}

void World::LoadSceneNow(int buildIndex) {
    DoLoadScene(content().Scene(buildIndex), buildIndex);
}

void World::LoadSceneNow(const SceneDesc& scene) {
    // A scene given directly has no place in the build list, hence -1.
    DoLoadScene(scene, -1);
}

void World::DoLoadScene(const SceneDesc& scene, int buildIndex) {
    // The index moves only past persistent roots, because DestroyNow shifts the rest down. From A,
    // P, B with P persistent, A goes, P is kept at 0, then B goes from 1.
    for (size_t i = 0; i < roots_.size();) {
        if (roots_[i]->persistent_) {
            ++i;
            continue;
        }
        DestroyNow(*roots_[i]);  // removes it from roots_
    }
    FlushGraveyard();
    activeBuildIndex_ = buildIndex;
    activeSceneName_ = scene.name;
    // Name, index and layers are set before building, so steps that run during the build see the
    // new scene's values.
    physics_.layerMatrix() = scene.layers;
    BuildScene(*this, scene);
}

}  // namespace engine
