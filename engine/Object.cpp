/*
 * Keeps the scene tree consistent as objects are switched on and off, moved between parents,
 * placed and marked for destruction. Two results are cached per object, the effective active flag
 * and the world matrix; changes push the flag down the subtree at once, while the matrix is only
 * marked stale and rebuilt when asked for. Activation updates the flags first and then tells the
 * behaviours through the world, which also holds the parentless objects.
 */
#include "engine/Object.h"

#include <algorithm>

#include "engine/Behaviour.h"
#include "engine/World.h"

namespace engine {

Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Object::~Object() {
    // Children go first so that nothing below outlives its parent.
    children_.clear();
    // Left to the implicit destruction, behaviours would go before children, since members die in
    // reverse order of declaration.
    behaviours_.clear();
}

void Object::RefreshActiveInHierarchy() {
    const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // An unchanged result leaves every descendant's flag correct too, so the walk ends here.
    if (active == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = active;
    for (const auto& c : children_) {
        c->RefreshActiveInHierarchy();
    }
}

void Object::SetActive(bool active) {
    if (active == activeSelf_) {
        return;
    }
    const bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    // Below an inactive parent only the object's own flag changes, and no behaviour needs to hear
    // of it.
    if (wasActive != activeInHierarchy()) {
        PropagateActivation(wasActive);
    }
}

void Object::PropagateActivation(bool wasActive) {
    if (wasActive) {
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            world_->Disable(*behaviours_[i]);
            world_->scheduler().StopAll(*behaviours_[i]);
        }
    } else {
        world_->Awaken(*this);
        return;  // Awaken walks the subtree itself
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        // A child switched off itself was already inactive, so its subtree has nothing to disable.
        if (children_[i]->activeSelf_) {
            children_[i]->PropagateActivation(wasActive);
        }
    }
}

int Object::siblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : world_->roots_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Object::SetAsFirstSibling() {
    auto& siblings = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const auto& p) { return p.get() == this; });
    if (it != siblings.end()) {
        // Moves one element and keeps the others in order: [A, B, C] with C chosen becomes [C, A,
        // B].
        std::rotate(siblings.begin(), it, it + 1);
    }
}

void Object::SetParent(Object* parent, bool keepWorldPlacement) {
    if (parent == parent_) {
        return;
    }
    // Read before detaching, because both are computed through the old parent.
    const Vec3 worldPosition = position();
    const Quat worldRotation = rotation();
    std::unique_ptr<Object> self = world_->Detach(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
    } else {
        world_->roots_.push_back(std::move(self));
    }
    RefreshActiveInHierarchy();
    MarkSubtreeMoved();
    // Only position and rotation are restored; the local scale stays, so the size in the world can
    // change under a scaled parent.
    if (keepWorldPlacement) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
    }
}

Object* Object::Find(std::string_view path) const {
    const Object* current = this;
    // "a/b" looks for "a", then for "b" below it. The first of several equal names wins, "a/"
    // finds "a", and an empty path gives null.
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (const auto& c : current->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<Object*>(current);
}

std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name_ : name_;
}

const Mat4& Object::localToWorld() const {
    if (worldDirty_) {
        const Mat4 local = glm::translate(Mat4(1.0f), localPosition_) *
                           glm::mat4_cast(localRotation_) * glm::scale(Mat4(1.0f), localScale_);
        // Asking the parent cleans it first, so no clean object sits below a dirty one;
        // MarkSubtreeMoved relies on this to skip dirty children.
        localToWorld_ = parent_ ? parent_->localToWorld() * local : local;
        worldDirty_ = false;
    }
    return localToWorld_;
}

void Object::MarkSubtreeMoved() {
    worldDirty_ = true;
    for (const auto& c : children_) {
        if (!c->worldDirty_) {
            c->MarkSubtreeMoved();
        }
    }
}

// Placement is composed from position, rotation and scale rather than 4x4 matrices: cheaper for
// the per-frame moves, and exact for the transforms scenes use (no shear).
Vec3 Object::TransformPoint(const Vec3& local) const {
    const Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Object::InverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
    // Undoes TransformPoint in reverse order. Unrotated at x = 10 with scale 2, local 3 maps to
    // 16, and (16 - 10) / 2 gives 3 back. Every scale component must be non-zero.
    return (glm::inverse(localRotation_) * (inParent - localPosition_)) / localScale_;
}

// Needs a parent; callers check for one first.
void Object::SetPositionBelow(const Vec3& world) {
    SetLocalPosition(parent_->InverseTransformPoint(world));
}

Quat Object::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Object::SetRotation(const Quat& world) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

void Object::Attach(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* raw = behaviour.get();
    // Set before registering, so the world receives a behaviour that already knows its object.
    raw->object_ = this;
    behaviours_.push_back(std::move(behaviour));
    world_->Register(raw);
}

void Object::MarkDestroyed() {
    pendingDestroy_ = true;
    for (auto& c : children_) {
        c->MarkDestroyed();
    }
}

}  // namespace engine
