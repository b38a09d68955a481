/*
 * Makes the player behaviours known to the type registry under text names. RegisterPlayerTypes
 * hands the registry one entry per class, and the chained Field calls tie a name to a member
 * pointer, some with a numeric range. The names are data keys: scene checks such as CheckMapScene
 * compare behaviours with them as plain strings, so renaming a C++ class does not rename its key.
 */
#include "player/PlayerTypes.h"

#include "player/CentralTarget.h"
#include "player/JoystickInputManager.h"
#include "player/PlayerController.h"
#include "player/TouchscreenInputManager.h"
#include "player/UIInputController.h"

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    // CheckMapScene looks for this exact string when it counts the players of a map, so both must
    // change together. Of the ranged fields, skidTerm alone admits negative values; the others
    // start at 0.
    registry.Add<PlayerController>("PlayerController")
        .Field("leftSphere", &PlayerController::leftSphere)
        .Field("rightSphere", &PlayerController::rightSphere)
        .Field("inputManager", &PlayerController::inputManager)
        .Field("weaponSocket", &PlayerController::weaponSocket)
        .Field("swipeMovementSpeed", &PlayerController::swipeMovementSpeed, engine::Range{0, 10})
        .Field("rotationSpeed", &PlayerController::rotationSpeed, engine::Range{0, 100})
        .Field("joystickMovementSpeed", &PlayerController::joystickMovementSpeed,
               engine::Range{0, 100})
        .Field("joystickRotationSpeed", &PlayerController::joystickRotationSpeed,
               engine::Range{0, 100})
        .Field("skidMultiplier", &PlayerController::skidMultiplier, engine::Range{0, 10})
        .Field("skidTerm", &PlayerController::skidTerm, engine::Range{-10, 10})
        .Field("collisionMovementSpeed", &PlayerController::collisionMovementSpeed,
               engine::Range{0, 10})
        .Field("projectileMount", &PlayerController::projectileMount)
        .Field("destructionEffect01", &PlayerController::destructionEffect01)
        .Field("destructionEffect02", &PlayerController::destructionEffect02)
        .Field("destructionEffect03", &PlayerController::destructionEffect03)
        .Field("confetiRain", &PlayerController::confetiRain)
        .Field("joystick", &PlayerController::joystick);
    // The two input managers register by name alone, with no fields for a scene to set.
    registry.Add<TouchscreenInputManager>("TouchscreenInputManager");
    registry.Add<JoystickInputManager>("JoystickInputManager");
    // Only the two references are registered; the active and inactive colours are compile-time
    // constants of the class.
    registry.Add<UIInputController>("UIInputController")
        .Field("fireButton", &UIInputController::fireButton)
        .Field("fireIcon", &UIInputController::fireIcon);
    registry.Add<CentralTarget>("CentralTarget");
}
