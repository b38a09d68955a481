#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace engine {

// A box trigger volume. Contacts are reported once per new overlap, to both sides.
class BoxCollider : public Behaviour {
public:
    Vec3 size{1.0f};
    Vec3 center{0.0f};

    Bounds bounds() const;
    uint32_t id() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics;
    uint32_t id_ = 0;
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

    // The sweep reads only this: the box, and the object and layer it belongs to, copied when
    // the box is refreshed so that the inner loop does not reach through the collider.
    struct Entry {
        Bounds box;
        const Object* object;
        int layer;
        BoxCollider* collider;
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
    void FindPairs();
    void Deliver();

    LayerMatrix layers_;
    std::vector<BoxCollider*> colliders_;
    bool collidersChanged_ = false;
    std::vector<Body*> bodies_;
    std::vector<Entry> entries_;
    std::vector<Pair> pairs_;
    std::vector<Pair> previousPairs_;
    std::vector<Pair> newPairs_;
    uint32_t nextId_ = 1;
};

}  // namespace engine
