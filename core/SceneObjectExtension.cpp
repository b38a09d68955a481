/*
 * Searches an object tree by recursion, returning the first match and leaving the tree unchanged.
 */
#include "core/SceneObjectExtension.h"

namespace Global::SceneObjectExtension {

engine::Object* FindDeepChild(const engine::Object& aParent, std::string_view aName) {
    if (engine::Object* result = aParent.Find(aName)) {
        return result;
    }
    // A null from one child's whole subtree moves the search on to the next sibling.
    for (const auto& child : aParent.children()) {
        if (engine::Object* result = FindDeepChild(*child, aName)) {
            return result;
        }
    }
    return nullptr;
}

}  // namespace Global::SceneObjectExtension
