#include "player/PlayerTypes.h"

#include "player/CentralTarget.h"
#include "player/JoystickInputManager.h"
#include "player/PlayerController.h"
#include "player/TouchscreenInputManager.h"
#include "player/UIInputController.h"

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    registry.Add<PlayerController>("PlayerController")
        .Field("leftSphere", &PlayerController::leftSphere)
        .Field("rightSphere", &PlayerController::rightSphere)
        .Field("inputManager", &PlayerController::inputManager)
        .Field("weaponSocket", &PlayerController::weaponSocket)
        .Field("swipeMovementSpeed", &PlayerController::swipeMovementSpeed)
        .Field("rotationSpeed", &PlayerController::rotationSpeed)
        .Field("joystickMovementSpeed", &PlayerController::joystickMovementSpeed)
        .Field("joystickRotationSpeed", &PlayerController::joystickRotationSpeed)
        .Field("skidMultiplier", &PlayerController::skidMultiplier)
        .Field("skidTerm", &PlayerController::skidTerm)
        .Field("collisionMovementSpeed", &PlayerController::collisionMovementSpeed)
        .Field("projectileMount", &PlayerController::projectileMount)
        .Field("destructionEffect01", &PlayerController::destructionEffect01)
        .Field("destructionEffect02", &PlayerController::destructionEffect02)
        .Field("destructionEffect03", &PlayerController::destructionEffect03)
        .Field("confetiRain", &PlayerController::confetiRain)
        .Field("joystick", &PlayerController::joystick);
    registry.Add<TouchscreenInputManager>("TouchscreenInputManager");
    registry.Add<JoystickInputManager>("JoystickInputManager");
    registry.Add<UIInputController>("UIInputController")
        .Field("fireButton", &UIInputController::fireButton)
        .Field("fireIcon", &UIInputController::fireIcon);
    registry.Add<CentralTarget>("CentralTarget");
}
