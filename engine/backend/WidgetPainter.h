#pragma once

#include <vector>

#include "engine/Color.h"
#include "engine/Math.h"
#include "engine/TextLayout.h"
#include "engine/UI.h"

namespace engine {

class FeedbackPlayer;
class Label;
class PictureCache;
class UiBatch;
class Widget;
class World;

// Height of the digits' ink in ems.
inline constexpr float kNumberInkHeight = 0.75f;

// How much of a car's number shows `depth` in front of the camera, under fog from `fogStart` to
// `fogEnd`: all of it near, fading to nothing well before the fog hides the car.
float NumberFade(float depth, float fogStart, float fogEnd);

// The size (pixels per em) of a car's number `depth` in front of a camera with this projection:
// its projected height, with a floor that keeps far numbers readable.
float NumberSize(float labelHeight, float depth, const Mat4& projection, Vec2 screen, float uiScale,
                 float fogStart);

// Turns the flat things of a frame into the UI batch: the numbers over the cars, the screen's
// tint and flash, and every active widget in its drawing order.
class WidgetPainter {
public:
    explicit WidgetPainter(UiBatch& batch, PictureCache* pictures = nullptr)
        : batch_(batch), pictures_(pictures) {}

    // Each label upright at its object's place, never smaller than a readable size, fading out
    // with distance; a label that would touch a nearer one is left out.
    void Labels(World& world, const Mat4& view, const Mat4& projection, Vec2 screen, float fogStart,
                float fogEnd);
    // The slow-time tint and the feedback flashes, over the scene and under the widgets.
    void ScreenEffects(World& world, Vec2 screen, const std::vector<FeedbackPlayer*>& feedbacks);
    // Each at its own widget scale, which follows the input model's screen.
    void Widgets(World& world, Vec2 screen);

private:
    void Frame(Vec2 screen, float depth, const Color& color);
    struct PlacedLabel {
        float depth;
        Vec2 at;
        float size;
        float alpha;
        const Label* label;
        ScreenRect box;
    };
    struct Ordered {
        int order;
        int depth;
        int index;
        Widget* widget;
    };
    // Keeps the nearest labels whose boxes (with a gap) are clear of nearer ones, far ones first.
    void KeepNearestApart();
    void Draw(Widget& widget, float scale);
    void DrawButton(const Button* button, const ScreenRect& rect, float scale);
    void DrawImage(const Image* image, const ScreenRect& rect, Vec2 size);
    void DrawSlider(const Slider* slider, const ScreenRect& rect, Vec2 size, float scale);
    void DrawDropdown(const Dropdown* dropdown, const ScreenRect& rect, Vec2 size, float scale);
    TextMeasure Measure() const;
    // The lines of a laid-out text, centred as a block on `centre`.
    void Lines(const TextLayout& layout, Vec2 centre, Color ink, Color outline);
    void Round(const Image& image, const ScreenRect& rect, float fill);
    void Focus(World& world);

    UiBatch& batch_;
    PictureCache* pictures_;
    std::vector<Label*> labels_;
    std::vector<PlacedLabel> placed_;
    std::vector<Widget*> widgets_;
    std::vector<Ordered> ordered_;
};

}  // namespace engine
