/*
 * Records where each listed widget stands at the start as its right-handed place, then watches the
 * stored choice every frame. A change recomputes every widget from that record, so switching back
 * and forth never accumulates errors.
 */
#include "shell/Handedness.h"

#include "engine/Preferences.h"
#include "engine/World.h"
#include "shell/InterfaceSettings.h"

void Handedness::Start() {
    for (const auto& w : mirrored) {
        // An unset widget still gets an entry, which keeps both lists on the same indexes.
        right_.push_back(w ? Place{w->anchor, w->offset, w->landscapeAnchor, w->landscapeOffset}
                           : Place{});
    }
}

void Handedness::Update() {
    const int left = world().preferences().GetInt(InterfaceSettings::kLeftHanded, 0) != 0 ? 1 : 0;
    // The initial -1 matches neither choice, so the first Update applies one.
    if (left != shown_) {
        shown_ = left;
        Apply(left != 0);
    }
}

void Handedness::Apply(bool left) {
    const auto mirror = [left](engine::Vec2 anchor, engine::Vec2 offset, engine::Vec2& outAnchor,
                               engine::Vec2& outOffset) {
        outAnchor = anchor;
        outOffset = offset;
        // An anchor of 0.2 with offset 30 becomes 0.8 with offset -30; a negative anchor is left
        // as it is.
        if (left && anchor.x >= 0.0f) {
            outAnchor.x = 1.0f - anchor.x;
            outOffset.x = -offset.x;
        }
    };
    for (size_t i = 0; i < mirrored.size() && i < right_.size(); ++i) {
        engine::Widget* w = mirrored[i].get();
        if (!w) {
            continue;
        }
        const Place& p = right_[i];
        mirror(p.anchor, p.offset, w->anchor, w->offset);
        mirror(p.landscapeAnchor, p.landscapeOffset, w->landscapeAnchor, w->landscapeOffset);
    }
}
