/*
 * Keeps one process-wide network pointer that scopes swap and restore; nested scopes must end in
 * reverse order, or a stale pointer comes back.
 */
#include "engine/Ads.h"

#include "engine/LocalAdNetwork.h"

namespace engine {
namespace {
AdNetwork* gCurrent = nullptr;
}  // namespace

AdNetwork& AdNetwork::Current() {
    return gCurrent ? *gCurrent : LocalAdNetwork::Shared();
}

void AdNetwork::SetCurrent(AdNetwork* network) {
    gCurrent = network;
}

ScopedAdNetwork::ScopedAdNetwork(AdNetwork& network) : previous_(gCurrent) {
    gCurrent = &network;
}

ScopedAdNetwork::~ScopedAdNetwork() {
    gCurrent = previous_;
}

}  // namespace engine
