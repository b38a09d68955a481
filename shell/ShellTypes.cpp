#include "shell/ShellTypes.h"

#include "shell/BuildSettings.h"

void RegisterShellTypes(engine::TypeRegistry& registry) {
    registry.Add<BuildSettings>("BuildSettings")
        .Field("testAds", &BuildSettings::testAds)
        .Field("interstitialID", &BuildSettings::interstitialID)
        .Field("rewardedID", &BuildSettings::rewardedID);
}
