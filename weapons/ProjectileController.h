#pragma once

#include <vector>

#include "core/Singleton.h"
#include "engine/Physics.h"
#include "engine/Ref.h"

class AfterEffect;
class Projectile;
class RoadObject;

// Follows every rocket until it explodes, then keeps its after-effect moving with the road until
// the after-effect ends.
class ProjectileController : public Singleton<ProjectileController> {
public:
    void AddProjectile(Projectile* projectile);

    const std::vector<engine::Ref<Projectile>>& Projectiles() const { return projectiles; }
    const std::vector<engine::Ref<AfterEffect>>& AfterEffects() const { return afterEffects; }

    void Update() override;

private:
    void OnExplode(Projectile* projectile, engine::Object* explosion);
    void OnAfterEffectFinished(RoadObject* roadObject, engine::BoxCollider* other);

    std::vector<engine::Ref<Projectile>> projectiles;
    std::vector<engine::Ref<AfterEffect>> afterEffects;
};
