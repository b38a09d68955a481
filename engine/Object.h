#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Behaviour;
class World;

// A scene object: a node of the scene tree with a transform and behaviours. The world owns it;
// hold an ObjectRef, which reads as absent once the object is destroyed. Each starts on a cache
// line, so that what the frame reads of it is one line.
class alignas(64) Object : public Tracked {
public:
    Object(World& world, std::string name);
    ~Object() override;

    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    // Activation. Deactivating disables the behaviours of the whole subtree and stops their
    // timed routines; activating an object for the first time runs its creation steps.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // True once Destroy has been called; the object lives on until the end of the frame.
    bool destroyed() const { return pendingDestroy_; }

    // Tree.
    Object* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t index) const { return children_[index].get(); }
    int siblingIndex() const;
    // Puts the object first among its siblings (the order FindDeepChild and Find walk).
    void SetAsFirstSibling();
    // Moves the object under another parent (or to the top of the scene with null), keeping
    // its world placement when asked.
    void SetParent(Object* parent, bool keepWorldPlacement = true);
    // The immediate child with this name; a name with "/" is a path below this object.
    Object* Find(std::string_view path) const;
    // "Root/Child/Grandchild", for messages.
    std::string Path() const;

    // Transform, local to the parent.
    const Vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Moved();
    }
    const Quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& r) {
        localRotation_ = r;
        turned_ = r.x != 0.0f || r.y != 0.0f || r.z != 0.0f || r.w != 1.0f;
        Moved();
    }
    // The local rotation is not the identity; kept, so that the sweep reads no rotation.
    bool turned() const { return turned_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Moved();
    }
    Vec3 localEulerAngles() const { return ToEulerDegrees(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    // Transform in world space. Most moving objects sit at the top of the scene, where the world
    // placement is the local one.
    Vec3 position() const {
        return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
    }
    void SetPosition(const Vec3& world) {
        if (parent_) {
            SetPositionBelow(world);
        } else {
            SetLocalPosition(world);
        }
    }
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 eulerAngles() const { return ToEulerDegrees(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void Translate(const Vec3& worldOffset) { SetPosition(position() + worldOffset); }
    // `distance` towards -z in world space, as SetPosition of position() with z less `distance`
    // does it; a top-level object (the scrolling field) skips the round trip.
    void MoveBackZ(float distance) {
        if (parent_) {
            Vec3 p = position();
            p.z -= distance;
            SetPositionBelow(p);
            return;
        }
        localPosition_.z -= distance;
        Moved();
    }
    // Kept from the last call until this object or one above it moves.
    const Mat4& localToWorld() const;
    // A point in this object's local space to world space, and back.
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    // Behaviours.
    template <typename T, typename... Args>
    T* Add(Args&&... args) {
        auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = behaviour.get();
        Attach(std::move(behaviour));
        return raw;
    }
    void Attach(std::unique_ptr<Behaviour> behaviour);
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    template <typename T>
    T* Get() const {
        for (const auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get())) {
                return t;
            }
        }
        return nullptr;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <typename T>
    T* GetInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) {
            return nullptr;
        }
        if (T* t = Get<T>()) {
            return t;
        }
        for (const auto& c : children_) {
            if (T* t = c->GetInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) {
            return;
        }
        for (const auto& b : behaviours_) {
            if (auto* t = dynamic_cast<T*>(b.get())) {
                out.push_back(t);
            }
        }
        for (const auto& c : children_) {
            c->GetAllInChildren(out, includeInactive);
        }
    }

private:
    friend class World;

    void PropagateActivation(bool wasActive);
    void SetPositionBelow(const Vec3& world);
    // A dirty object's whole subtree is dirty, so marking stops at the first one already marked.
    void Moved() {
        if (!worldDirty_) {
            MarkSubtreeMoved();
        }
    }
    void MarkSubtreeMoved();
    // Kept, not walked up the parents on every call: the frame loop asks it of every behaviour.
    void RefreshActiveInHierarchy();
    void MarkDestroyed();
    std::unique_ptr<Object> DetachChild(Object* child);

    // What every frame reads of every object (the sweep, the moves, the frame loop) fills the
    // first cache line, after the base's 16 bytes; the rotation, names and the rest come after.
    World* world_;
    Object* parent_ = nullptr;
    Vec3 localPosition_{0.0f};
    int layer_ = 0;
    Vec3 localScale_{1.0f};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    mutable bool worldDirty_ = true;
    bool turned_ = false;

    Quat localRotation_ = IdentityRotation();
    bool pendingDestroy_ = false;
    bool persistent_ = false;
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Object>> children_;
    mutable Mat4 localToWorld_{1.0f};

    std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

using ObjectRef = Ref<Object>;

}  // namespace engine
