#pragma once

#include <string_view>

#include "engine/Object.h"

namespace Global::SceneObjectExtension {

// The first descendant named aName: at every level the immediate children are looked at before
// anything deeper, then the search descends depth first in child order. aParent never matches.
engine::Object* FindDeepChild(const engine::Object& aParent, std::string_view aName);

}  // namespace Global::SceneObjectExtension
