#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/World.h"

namespace engine {

namespace {

// Most volumes sit unturned on top-level objects: a box moved and scaled, no matrix, no
// rotation (what TransformBox would give them, bit for bit).
inline Bounds BoxOf(const Object& o, const Vec3& center, const Vec3& size) {
    if (o.parent()) {
        return TransformBox(o.localToWorld(), center, size);
    }
    if (o.turned()) {
        return TransformBox(o.localPosition(), o.localRotation(), o.localScale(), center, size);
    }
    const Vec3& s = o.localScale();
    const Vec3 c = o.localPosition() + s * center;
    const Vec3 extent = glm::abs(s * size) * 0.5f;
    return {c - extent, c + extent};
}

}  // namespace

Bounds BoxCollider::bounds() const {
    return BoxOf(object(), center, size);
}

void BoxCollider::OnEnable() {
    auto& physics = world().physics();
    if (physics.nextId_ == UINT32_MAX) {
        physics.NumberColliders();
    }
    id_ = physics.nextId_++;  // a re-enabled volume meets everything afresh
    physics.colliders_.push_back(this);
    physics.collidersChanged_ = true;
}

void BoxCollider::OnDisable() {
    auto& physics = world().physics();
    std::erase(physics.colliders_, this);
    physics.collidersChanged_ = true;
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

// Sort and sweep along z. The volumes stay sorted by their near edge from frame to frame, and
// that order changes little, so the insertion sort is close to linear; only a change in the set of
// volumes sorts afresh.
void Physics::FindPairs() {
    if (collidersChanged_) {
        collidersChanged_ = false;
        entries_.clear();
        for (BoxCollider* c : colliders_) {
            entries_.push_back({c->bounds(), &c->object(), c->object().layer(), c});
        }
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.box.min.z < b.box.min.z; });
    } else {
        for (Entry& e : entries_) {
            const Object& o = *e.object;
            const BoxCollider& c = *e.collider;
            e.layer = o.layer();
            if (o.parent() || o.turned()) {
                e.box = BoxOf(o, c.center, c.size);
                continue;
            }
            // BoxOf's unturned case spelt out per axis: the same operations, in the same order,
            // without the vector temporaries.
            const Vec3& p = o.localPosition();
            const Vec3& k = o.localScale();
            const float x = p.x + k.x * c.center.x, ex = std::fabs(k.x * c.size.x) * 0.5f;
            const float y = p.y + k.y * c.center.y, ey = std::fabs(k.y * c.size.y) * 0.5f;
            const float z = p.z + k.z * c.center.z, ez = std::fabs(k.z * c.size.z) * 0.5f;
            e.box.min.x = x - ex, e.box.max.x = x + ex;
            e.box.min.y = y - ey, e.box.max.y = y + ey;
            e.box.min.z = z - ez, e.box.max.z = z + ez;
        }
    }
    for (size_t i = 1; i < entries_.size(); ++i) {
        if (entries_[i - 1].box.min.z <= entries_[i].box.min.z) {
            continue;
        }
        const Entry e = entries_[i];
        size_t j = i;
        while (j > 0 && entries_[j - 1].box.min.z > e.box.min.z) {
            entries_[j] = entries_[j - 1];
            --j;
        }
        entries_[j] = e;
    }
    pairs_.clear();
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry& a = entries_[i];
        for (size_t j = i + 1; j < n && entries_[j].box.min.z <= a.box.max.z; ++j) {
            const Entry& b = entries_[j];
            if (a.object == b.object || !layers_.Touches(a.layer, b.layer) ||
                !a.box.Intersects(b.box)) {
                continue;
            }
            BoxCollider* first = a.collider->id_ < b.collider->id_ ? a.collider : b.collider;
            BoxCollider* second = first == a.collider ? b.collider : a.collider;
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
