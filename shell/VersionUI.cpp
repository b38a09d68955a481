/*
 * Builds the version text once on Awake, shows it in the text component on its own object if there
 * is one, and logs it either way.
 */
#include "shell/VersionUI.h"

#include <string>

#include "engine/Console.h"
#include "engine/Object.h"
#include "engine/Platform.h"

void VersionUI::Awake() {
    versionTextLabel = object().Get<engine::Text>();
    const std::string text = "ver. " + std::to_string(engine::Platform::VersionCode());
    if (versionTextLabel) {
        versionTextLabel->text = text;
    }
    engine::Console::Warning(" #MyLog || Version : " + text);
}
