#pragma once

namespace powerlane {

// Makes every behaviour of the engine and the game readable from content. Safe to call again.
void RegisterGameTypes();

}  // namespace powerlane
