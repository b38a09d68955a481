#include "engine/Platform.h"

#include "engine/Console.h"

namespace engine {
namespace {
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}
}  // namespace

bool Platform::OpenLink(std::string_view url) {
    if (!(url.starts_with("https://") || url.starts_with("http://"))) {
        if (!url.empty()) {
            Console::Warning("Not opening a link that is not a web address: " + std::string(url));
        }
        return false;
    }
    if (Opener()) {
        Opener()(std::string(url));
    }
    return true;
}

void Platform::SetLinkOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

}  // namespace engine

#ifndef POWERLANE_VERSION_CODE
#define POWERLANE_VERSION_CODE 0
#endif

namespace engine {

int Platform::VersionCode() {
    return POWERLANE_VERSION_CODE;
}

}  // namespace engine
