/*
 * Tells the type registry which shell behaviours content can name, which of their fields it can
 * set and which methods it can call. Each Add gives a class its content name, and the chained
 * Field and Method calls pair a string with a member pointer. The strings are the contract with
 * content: change one and content that uses the old name no longer matches, though the code still
 * compiles. Members left out, such as private state, stay out of content's reach.
 */
#include "shell/ShellTypes.h"

#include "shell/BuildSettings.h"
#include "shell/CarsMenu.h"
#include "shell/ClearPreferences.h"
#include "shell/ControlsHint.h"
#include "shell/GameSettings.h"
#include "shell/Handedness.h"
#include "shell/InterfaceSettings.h"
#include "shell/Map.h"
#include "shell/MapAssetChanger.h"
#include "shell/MapDisplay.h"
#include "shell/PauseMenu.h"
#include "shell/PersistentManagers.h"
#include "shell/RunHud.h"
#include "shell/RunReport.h"
#include "shell/SceneLoader.h"
#include "shell/StartScreenController.h"
#include "shell/VersionUI.h"

// Has to run before content that names one of these types is read.
void RegisterShellTypes(engine::TypeRegistry& registry) {
    // LoadFirstScene is also subscribed from code, by StartScreenController on its start button.
    registry.Add<BuildSettings>("BuildSettings")
        .Field("testAds", &BuildSettings::testAds)
        .Field("interstitialID", &BuildSettings::interstitialID)
        .Field("rewardedID", &BuildSettings::rewardedID)
        .Method("LoadFirstScene", &BuildSettings::LoadFirstScene);
    // PanelToggled is not listed, as it is subscribed from code, for example by PauseMenu.
    registry.Add<GameSettings>("GameSettings")
        .Field("inputTypeDropdown", &GameSettings::inputTypeDropdown)
        .Field("musicVolumeSlider", &GameSettings::musicVolumeSlider)
        .Field("soundVolumeSlider", &GameSettings::soundVolumeSlider)
        .Field("toggleSettingsButton", &GameSettings::toggleSettingsButton)
        .Field("settingsScreen", &GameSettings::settingsScreen)
        .Field("tiltUnavailable", &GameSettings::tiltUnavailable)
        .Method("ToggleSettingsMenu", &GameSettings::ToggleSettingsMenu);
    registry.Add<StartScreenController>("StartScreenController")
        .Field("startButton", &StartScreenController::startButton);
    // The two numbers do different jobs in MapDisplay: mapIndex is weighed against the saved
    // progress for the lock, while SceneID is the scene to load and the key for the best level.
    registry.Add<Map>("Map")
        .Field("mapIndex", &Map::mapIndex, engine::Range{0, 99})
        .Field("mapName", &Map::mapName)
        .Field("mapDescription", &Map::mapDescription)
        .Field("nameColor", &Map::nameColor)
        .Field("mapImage", &Map::mapImage)
        .Field("SceneID", &Map::SceneID, engine::Range{0, 99});
    // No method is offered, since DisplayMap binds the play button itself whenever it shows a map.
    registry.Add<MapDisplay>("MapDisplay")
        .Field("mapName", &MapDisplay::mapName)
        .Field("mapDescription", &MapDisplay::mapDescription)
        .Field("mapImage", &MapDisplay::mapImage)
        .Field("playButton", &MapDisplay::playButton)
        .Field("clearPreferencesButton", &MapDisplay::clearPreferencesButton)
        .Field("lockOverlay", &MapDisplay::lockOverlay)
        .Field("bestLevel", &MapDisplay::bestLevel)
        .Field("controlsHint", &MapDisplay::controlsHint);
    // The range on ChangeMapView applies to its argument, which may be negative, unlike
    // currentIndex.
    registry.Add<MapAssetChanger>("MapAssetChanger")
        .Field("mapAssets", &MapAssetChanger::mapAssets)
        .Field("mapDisplay", &MapAssetChanger::mapDisplay)
        .Field("currentIndex", &MapAssetChanger::currentIndex, engine::Range{0, 99})
        .Method("ChangeMapView", &MapAssetChanger::ChangeMapView, engine::Range{-10, 10});
    registry.Add<CarsMenu>("CarsMenu")
        .Field("Buttons", &CarsMenu::Buttons)
        .Field("Cars", &CarsMenu::Cars)
        .Field("currentCar", &CarsMenu::currentCar, engine::Range{0, 99})
        .Method("NextCar", &CarsMenu::NextCar)
        .Method("PreviousCar", &CarsMenu::PreviousCar);
    // Has no fields to set, because Awake finds the label on the behaviour's own object.
    registry.Add<VersionUI>("VersionUI");
    // Left unset, the template stays null and Awake creates nothing.
    registry.Add<PersistentManagers>("PersistentManagers")
        .Field("managers", &PersistentManagers::managers);
    // These methods take no argument, so menu buttons can call them directly. The pause button
    // itself is subscribed in Start. SetRunTimeScale is left out and can be reached from code
    // only.
    registry.Add<PauseMenu>("PauseMenu")
        .Field("pauseButton", &PauseMenu::pauseButton)
        .Field("pauseScreen", &PauseMenu::pauseScreen)
        .Method("Pause", &PauseMenu::Pause)
        .Method("Resume", &PauseMenu::Resume)
        .Method("Restart", &PauseMenu::Restart)
        .Method("OpenSettings", &PauseMenu::OpenSettings)
        .Method("OpenMainMenu", &PauseMenu::OpenMainMenu);
    // MapDisplay reaches the hint from code through ShowBefore, so only fields are listed.
    registry.Add<ControlsHint>("ControlsHint")
        .Field("overlay", &ControlsHint::overlay)
        .Field("message", &ControlsHint::message)
        .Field("dismissButton", &ControlsHint::dismissButton)
        .Field("pictures", &ControlsHint::pictures)
        .Field("texts", &ControlsHint::texts);
    // backScene may be -1, which means no scene to go back to; the argument of LoadScene starts at
    // 0 because it is used as a build index.
    registry.Add<SceneLoader>("SceneLoader")
        .Field("backScene", &SceneLoader::backScene, engine::Range{-1, 99})
        .Method("LoadScene", &SceneLoader::LoadScene, engine::Range{0, 99});
    registry.Add<ClearPreferences>("ClearPreferences")
        .Field("clearButton", &ClearPreferences::clearButton)
        .Field("confirmScreen", &ClearPreferences::confirmScreen)
        .Field("confirmButton", &ClearPreferences::confirmButton)
        .Field("cancelButton", &ClearPreferences::cancelButton);
    registry.Add<InterfaceSettings>("InterfaceSettings")
        .Field("leftHandedButton", &InterfaceSettings::leftHandedButton)
        .Field("interfaceSizeButton", &InterfaceSettings::interfaceSizeButton)
        .Field("reducedMotionButton", &InterfaceSettings::reducedMotionButton)
        .Field("vibrationButton", &InterfaceSettings::vibrationButton)
        .Method("OnLeftHanded", &InterfaceSettings::OnLeftHanded)
        .Method("OnInterfaceSize", &InterfaceSettings::OnInterfaceSize)
        .Method("OnReducedMotion", &InterfaceSettings::OnReducedMotion)
        .Method("OnVibration", &InterfaceSettings::OnVibration);
    registry.Add<Handedness>("Handedness").Field("mirrored", &Handedness::mirrored);
    // Order matters in the lists: pips run from level 2 upwards and lives from left to right,
    // since RunHud uses the position as the level or life index.
    registry.Add<RunHud>("RunHud")
        .Field("level", &RunHud::level)
        .Field("pips", &RunHud::pips)
        .Field("lives", &RunHud::lives)
        .Field("brokenLife", &RunHud::brokenLife)
        .Field("slowTimeRing", &RunHud::slowTimeRing)
        .Field("rockets", &RunHud::rockets)
        .Field("rocketIcon", &RunHud::rocketIcon)
        .Field("litPip", &RunHud::litPip)
        .Field("dimPip", &RunHud::dimPip)
        .Field("lifeColor", &RunHud::lifeColor)
        .Field("lostLifeColor", &RunHud::lostLifeColor);
    // The lists may differ in length: Fill walks the three text lists separately and skips empty
    // entries, and one active screen is enough to fill them.
    registry.Add<RunReport>("RunReport")
        .Field("screens", &RunReport::screens)
        .Field("reached", &RunReport::reached)
        .Field("best", &RunReport::best)
        .Field("stats", &RunReport::stats);
}
