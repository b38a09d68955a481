#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

class TypeRegistry;
void RegisterEngineTypes(TypeRegistry& registry);

// A box trigger volume. Contacts are reported once per new overlap, to both sides.
class BoxCollider : public Behaviour {
public:
    // In the object's local space. The sweep keeps its own copy of both, which the setters
    // bring up to date.
    const Vec3& size() const { return size_; }
    const Vec3& center() const { return center_; }
    void SetSize(const Vec3& size);
    void SetCenter(const Vec3& center);

    Bounds bounds() const;
    uint32_t id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    // Content writes the fields of a collider it builds before the collider is enabled.
    friend void RegisterEngineTypes(TypeRegistry& registry);
    void LocalBoxChanged();

    Vec3 size_{1.0f};
    Vec3 center_{0.0f};
    uint32_t id_ = 0;
    bool swept_ = false;  // enabled, so among the sweep's volumes
};

// A body that moves by its velocity and takes one-step forces.
class Body : public Behaviour {
public:
    float mass = 1.0f;
    Vec3 velocity{0.0f};
    bool isKinematic = false;  // kinematic bodies are moved by their behaviours only

    // Applied at the next physics step as velocity += force × Physics::kFixedStep ÷ mass, so
    // the velocity gained depends neither on the frame rate nor on the time scale.
    void AddForce(const Vec3& force) { pendingForce_ += force; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    Vec3 pendingForce_{0.0f};
};

// Which layers touch. 32 named layers; every pair touches unless the scene says otherwise.
class LayerMatrix {
public:
    static constexpr int kLayers = 32;

    LayerMatrix() { masks_.fill(~0u); }
    bool Touches(int a, int b) const { return (masks_[a] >> b) & 1u; }
    // The layers layer a touches, one bit each.
    uint32_t Row(int a) const { return masks_[a]; }
    void Set(int a, int b, bool touch);
    // Layer a touches exactly the layers in `mask`.
    void SetRow(int a, uint32_t mask);

private:
    std::array<uint32_t, kLayers> masks_;
};

// Trigger contacts and body integration, one step per frame.
class Physics {
public:
    // The step a one-step force acts over.
    static constexpr float kFixedStep = 0.02f;

    LayerMatrix& layerMatrix() { return layers_; }
    const LayerMatrix& layerMatrix() const { return layers_; }

    void Step(float dt);
    // Forgets every overlap, so that objects kept across a scene load meet the new scene afresh.
    void ResetContacts() { previousPairs_.clear(); }

    size_t colliderCount() const { return colliders_.size(); }
    // Colliders whose box overlaps the given box and whose layer touches `layer`.
    void Overlap(const Bounds& box, int layer, std::vector<BoxCollider*>& out) const;

private:
    friend class BoxCollider;
    friend class Body;

    // The sweep reads only this: the box and its layer, refreshed every frame. Two to a cache
    // line.
    struct alignas(32) Entry {
        Bounds box;
        int layer;
    };
    // What the refresh of a box reads besides its object, copied when the set of volumes
    // changes, so that a frame reaches through no collider. volumes_[i] is entries_[i]'s: the
    // sort moves both.
    struct Volume {
        const Object* object;
        BoxCollider* collider;
        Vec3 center;
        Vec3 size;
    };
    // Ordered by the two ids (the enabling order) packed into one key.
    struct Pair {
        uint64_t key;  // lower id << 32 | higher id
        BoxCollider* first;
        BoxCollider* second;
        friend bool operator<(const Pair& l, const Pair& r) { return l.key < r.key; }
    };

    void NumberColliders();
    void Integrate(float dt);
    void Collect();
    bool Refresh();
    void Sort();
    void FindPairs();
    void Deliver();

    LayerMatrix layers_;
    std::vector<BoxCollider*> colliders_;
    bool collidersChanged_ = false;
    std::vector<Body*> bodies_;
    std::vector<Entry> entries_;
    std::vector<Volume> volumes_;
    std::vector<std::pair<Entry, Volume>> collected_;  // kept for its memory
    std::vector<Pair> pairs_;
    std::vector<Pair> previousPairs_;
    std::vector<Pair> newPairs_;
    uint32_t nextId_ = 1;
};

}  // namespace engine
