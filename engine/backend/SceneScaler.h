#pragma once

namespace engine {

// Keeps a page that draws in software at 60 frames a second: the share of the screen's
// resolution the 3D scene is drawn at, lowered when frames come slower and tried higher again
// when they keep up, never below half. A level that was tried and was too slow is not tried
// again for a while, so the picture does not pump; nor is a lower one that did not make the
// frames quicker (where the pixels are not what holds the frames back, the picture keeps them).
class SceneScaler {
public:
    static constexpr float kLowest = 0.5f;
    static constexpr double kTarget = 1.0 / 60.0;

    // The time since the last drawn frame; returns the share to draw the next one at.
    float Next(double interval);
    float scale() const { return scale_; }

private:
    // Frames judged together: half a second's worth, at least a few.
    static constexpr int kWindow = 30;
    static constexpr int kFewest = 4;
    static constexpr double kWindowSeconds = 0.5;
    void Judge(double typical);

    float scale_ = 1.0f;
    float ceiling_ = 1.0f;
    int ceilingWindows_ = 0;  // how long the ceiling holds yet
    float floor_ = kLowest;
    int floorWindows_ = 0;      // how long the floor holds yet
    float loweredFrom_ = 0.0f;  // the share before a step down still to be judged, or 0
    double slowBefore_ = 0.0;   // the typical frame before that step
    int quickWindows_ = 0;      // in a row that kept up
    bool raised_ = false;       // the last change was a step up
    double intervals_[kWindow] = {};
    int count_ = 0;
    double seconds_ = 0.0;
};

}  // namespace engine
