#include "engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

namespace {

// The world placement of an object none of whose ancestors is turned: a scale and a position,
// as localToWorld() composes them, bit for bit (its matrices' other entries are zeros, which add
// nothing). False for a turned chain.
bool UnturnedPlacement(const Object& o, Vec3& position, Vec3& scale) {
    if (o.turned()) {
        return false;
    }
    const Object* parent = o.parent();
    if (!parent) {
        position = o.localPosition();
        scale = o.localScale();
        return true;
    }
    Vec3 p, s;
    if (!UnturnedPlacement(*parent, p, s)) {
        return false;
    }
    position = s * o.localPosition() + p;
    scale = s * o.localScale();
    return true;
}

// A box moved and scaled, no rotation. Spelt out per axis: the same operations, in the same
// order, as the vector forms, without their temporaries.
inline void PlaceBox(Bounds& box, const Vec3& p, const Vec3& k, const Vec3& center,
                     const Vec3& extent) {
    const float x = p.x + k.x * center.x;
    const float y = p.y + k.y * center.y;
    const float z = p.z + k.z * center.z;
    box.min.x = x - extent.x, box.max.x = x + extent.x;
    box.min.y = y - extent.y, box.max.y = y + extent.y;
    box.min.z = z - extent.z, box.max.z = z + extent.z;
}

// Most volumes sit unturned on top-level objects, the rest mostly below unturned ones: for both,
// a box moved and scaled, no matrix, no rotation (what TransformBox would give them, bit for bit).
inline void PlaceTopLevelBox(Bounds& box, const Object& o, const Vec3& center, const Vec3& size) {
    const Vec3& k = o.localScale();
    PlaceBox(box, o.localPosition(), k, center,
             {std::fabs(k.x * size.x) * 0.5f, std::fabs(k.y * size.y) * 0.5f,
              std::fabs(k.z * size.z) * 0.5f});
}

Bounds BoxOf(const Object& o, const Vec3& center, const Vec3& size) {
    Bounds box;
    if (!o.parent() && !o.turned()) {
        PlaceTopLevelBox(box, o, center, size);
        return box;
    }
    if (Vec3 p, k; o.parent() && UnturnedPlacement(o, p, k)) {
        // The matrix form's extent: each scale's size by half the size.
        PlaceBox(box, p, k, center,
                 {std::fabs(k.x) * (size.x * 0.5f), std::fabs(k.y) * (size.y * 0.5f),
                  std::fabs(k.z) * (size.z * 0.5f)});
        return box;
    }
    if (o.parent()) {
        return TransformBox(o.localToWorld(), center, size);
    }
    return TransformBox(o.localPosition(), o.localRotation(), o.localScale(), center, size);
}

}  // namespace

Bounds BoxCollider::bounds() const {
    return BoxOf(object(), center_, size_);
}

void BoxCollider::SetSize(const Vec3& size) {
    size_ = size;
    LocalBoxChanged();
}

void BoxCollider::SetCenter(const Vec3& center) {
    center_ = center;
    LocalBoxChanged();
}

// A resize is rare (a block laid out, a test): the sweep takes the whole set afresh.
void BoxCollider::LocalBoxChanged() {
    if (swept_) {
        world().physics().collidersChanged_ = true;
    }
}

void BoxCollider::OnEnable() {
    auto& physics = world().physics();
    if (physics.nextId_ == UINT32_MAX) {
        physics.NumberColliders();
    }
    id_ = physics.nextId_++;  // a re-enabled volume meets everything afresh
    physics.colliders_.push_back(this);
    physics.collidersChanged_ = true;
    swept_ = true;
}

void BoxCollider::OnDisable() {
    auto& physics = world().physics();
    std::erase(physics.colliders_, this);
    physics.collidersChanged_ = true;
    swept_ = false;
}

void Body::OnEnable() {
    world().physics().bodies_.push_back(this);
}
void Body::OnDisable() {
    std::erase(world().physics().bodies_, this);
}

void LayerMatrix::Set(int a, int b, bool touch) {
    const uint32_t bitB = 1u << b, bitA = 1u << a;
    masks_[a] = touch ? (masks_[a] | bitB) : (masks_[a] & ~bitB);
    masks_[b] = touch ? (masks_[b] | bitA) : (masks_[b] & ~bitA);
}

void LayerMatrix::SetRow(int a, uint32_t mask) {
    for (int b = 0; b < kLayers; ++b) {
        Set(a, b, (mask >> b) & 1u);
    }
}

void Physics::Step(float dt) {
    Integrate(dt);
    FindPairs();
    Deliver();
}

void Physics::Integrate(float dt) {
    for (Body* body : bodies_) {
        if (body->isKinematic) {
            body->pendingForce_ = Vec3(0.0f);
            continue;
        }
        body->velocity += body->pendingForce_ * kFixedStep / body->mass;
        body->pendingForce_ = Vec3(0.0f);
        body->object().Translate(body->velocity * dt);
    }
}

// Ids are 32 bits so that a pair sorts on one key. Should they run out, the live volumes are
// numbered afresh in the same order, and the overlaps they hold keep their keys' order.
void Physics::NumberColliders() {
    std::sort(colliders_.begin(), colliders_.end(),
              [](const BoxCollider* a, const BoxCollider* b) { return a->id_ < b->id_; });
    std::vector<uint32_t> old(colliders_.size());
    for (size_t i = 0; i < colliders_.size(); ++i) {
        old[i] = colliders_[i]->id_;
        colliders_[i]->id_ = static_cast<uint32_t>(i + 1);
    }
    nextId_ = static_cast<uint32_t>(colliders_.size() + 1);
    // An overlap of a volume that has gone since is dropped; its pointers are never read.
    auto renumber = [&old](uint64_t id) -> uint64_t {
        const auto it = std::lower_bound(old.begin(), old.end(), static_cast<uint32_t>(id));
        return it != old.end() && *it == id ? static_cast<uint64_t>(it - old.begin() + 1) : 0;
    };
    std::erase_if(previousPairs_, [&](Pair& p) {
        const uint64_t a = renumber(p.key >> 32), b = renumber(p.key & 0xffffffffu);
        p.key = a << 32 | b;
        return a == 0 || b == 0;
    });
}

// The boxes of a new set of volumes, sorted afresh.
void Physics::Collect() {
    collected_.clear();
    for (BoxCollider* c : colliders_) {
        collected_.push_back(
            {{c->bounds(), c->object().layer()}, {&c->object(), c, c->center_, c->size_}});
    }
    std::sort(collected_.begin(), collected_.end(),
              [](const auto& a, const auto& b) { return a.first.box.min.z < b.first.box.min.z; });
    entries_.clear();
    volumes_.clear();
    for (const auto& [entry, volume] : collected_) {
        entries_.push_back(entry);
        volumes_.push_back(volume);
    }
    // Past the last volume: a near edge no far edge reaches, so the sweep needs no count.
    Entry end{};
    end.box.min.z = std::numeric_limits<float>::quiet_NaN();
    entries_.push_back(end);
}

// Each box from its object's placement and the kept local box: the two arrays in step, and one
// line of each object. True when the near edges are still in order.
bool Physics::Refresh() {
    Entry* e = entries_.data();
    float previous = -std::numeric_limits<float>::infinity();
    bool sorted = true;
    for (const Volume& v : volumes_) {
        const Object& o = *v.object;
        e->layer = o.layer();
        if (o.parent() || o.turned()) [[unlikely]] {
            e->box = BoxOf(o, v.center, v.size);
        } else {
            PlaceTopLevelBox(e->box, o, v.center, v.size);
        }
        sorted = sorted && previous <= e->box.min.z;
        previous = e->box.min.z;
        ++e;
    }
    return sorted;
}

// The volumes stay sorted by their near edge from frame to frame, and that order changes little,
// so the insertion sort is close to linear.
void Physics::Sort() {
    for (size_t i = 1; i < volumes_.size(); ++i) {
        if (entries_[i - 1].box.min.z <= entries_[i].box.min.z) {
            continue;
        }
        const Entry e = entries_[i];
        const Volume v = volumes_[i];
        size_t j = i;
        while (j > 0 && entries_[j - 1].box.min.z > e.box.min.z) {
            entries_[j] = entries_[j - 1];
            volumes_[j] = volumes_[j - 1];
            --j;
        }
        entries_[j] = e;
        volumes_[j] = v;
    }
}

// Sort and sweep along z; only a change in the set of volumes sorts afresh.
void Physics::FindPairs() {
    if (collidersChanged_) {
        collidersChanged_ = false;
        Collect();
    } else if (!Refresh()) {
        Sort();
    }
    pairs_.clear();
    // Held in locals: the appends below would otherwise make every test reload them.
    const Entry* entries = entries_.data();
    const size_t n = volumes_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry& a = entries[i];
        const uint32_t touches = layers_.Row(a.layer);
        const float end = a.box.max.z;
        // The cheap tests first; the two volumes of one object meet only these rarely.
        for (size_t j = i + 1; entries[j].box.min.z <= end; ++j) {
            const Entry& b = entries[j];
            if (!((touches >> b.layer) & 1u) || !a.box.Intersects(b.box)) {
                continue;
            }
            const Volume& va = volumes_[i];
            const Volume& vb = volumes_[j];
            if (va.object == vb.object) {
                continue;
            }
            BoxCollider* first = va.collider->id_ < vb.collider->id_ ? va.collider : vb.collider;
            BoxCollider* second = first == va.collider ? vb.collider : va.collider;
            pairs_.push_back(
                {static_cast<uint64_t>(first->id_) << 32 | second->id_, first, second});
        }
    }
    std::sort(pairs_.begin(), pairs_.end());
}

void Physics::Deliver() {
    newPairs_.clear();
    std::set_difference(pairs_.begin(), pairs_.end(), previousPairs_.begin(), previousPairs_.end(),
                        std::back_inserter(newPairs_));
    std::swap(previousPairs_, pairs_);

    // Both sides of a new overlap hear of it, even when the first side's handler switches its own
    // volume off (a car leaving the road, a pick-up consumed): the second side still met it. A pair
    // whose volume was switched off by an earlier pair's handler is not delivered at all.
    for (const Pair& p : newPairs_) {
        const Ref<BoxCollider> first(p.first), second(p.second);
        if (!first || !second || !first->isActiveAndEnabled() || !second->isActiveAndEnabled()) {
            continue;
        }
        auto deliver = [](const Ref<BoxCollider>& self, const Ref<BoxCollider>& other) {
            if (!self || !other || !self->isActiveAndEnabled()) {
                return;
            }
            const auto& behaviours = self->object().behaviours();
            for (size_t i = 0; i < behaviours.size(); ++i) {
                Behaviour* b = behaviours[i].get();
                if (b->isActiveAndEnabled()) {
                    RunStep(*b, "OnTriggerEnter", [&] { b->OnTriggerEnter(*other); });
                }
            }
        };
        deliver(first, second);
        deliver(second, first);
    }
}

void Physics::Overlap(const Bounds& box, int layer, std::vector<BoxCollider*>& out) const {
    for (BoxCollider* c : colliders_) {
        if (layers_.Touches(layer, c->object().layer()) && c->bounds().Intersects(box)) {
            out.push_back(c);
        }
    }
}

}  // namespace engine
