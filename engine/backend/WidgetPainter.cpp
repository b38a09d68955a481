#include "engine/backend/WidgetPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/Feedback.h"
#include "engine/MenuNavigator.h"
#include "engine/Object.h"
#include "engine/Shape.h"
#include "engine/UI.h"
#include "engine/World.h"
#include "engine/backend/PictureCache.h"
#include "engine/backend/UiBatch.h"

namespace engine {
namespace {

// A car's number is at least this tall in reference pixels (an em), however far the car is.
constexpr float kMinLabelSize = 54.0f;
// Until the fog starts a number keeps its full floor, so the traffic a couple of seconds ahead
// reads on a phone; beyond, the floor gives way to 60 % of it.
constexpr float kFullSizeOfFogStart = 1.0f;
constexpr float kFarthestFloor = 0.6f;
// Numbers fade out between these shares of the fog's start and end, well before the fog hides
// the cars: further away a lane is a few pixels wide and numbers would run together.
constexpr float kFadeStartOfFogStart = 1.15f;
constexpr float kFadeEndOfFogEnd = 0.36f;
constexpr float kShortestFade = 1.02f;  // of where the fade starts
// Space kept free around a number, in ems, so neighbouring numbers never read as one.
constexpr float kLabelGap = 0.5f;

float Luminance(const Color& c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

Color Scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color WithAlpha(Color c, float a) {
    c.a = a;
    return c;
}

// Dark ink on light colours and light ink on dark ones, so a text reads on any background.
Color InkFor(const Color& background) {
    return Luminance(background) > 0.55f ? Color{0.08f, 0.08f, 0.1f, 1.0f}
                                         : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

Color OutlineFor(const Color& ink) {
    return Luminance(ink) > 0.5f ? Color{0.05f, 0.05f, 0.08f, 0.9f}
                                 : Color{1.0f, 1.0f, 1.0f, 0.95f};
}

int TreeDepth(const Object& object) {
    int depth = 0;
    for (const Object* o = object.parent(); o; o = o->parent()) {
        ++depth;
    }
    return depth;
}

ScreenRect Inset(const ScreenRect& r, float by) {
    return {r.min + Vec2(by), r.max - Vec2(by)};
}

ScreenRect Shifted(const ScreenRect& r, Vec2 by) {
    return {r.min + by, r.max + by};
}

}  // namespace

float NumberSize(float labelHeight, float depth, const Mat4& projection, Vec2 screen, float uiScale,
                 float fogStart) {
    const float minSize = kMinLabelSize * uiScale;
    const float maxSize = 0.12f * std::min(screen.x, screen.y);
    // Pixels per scene unit at distance 1; divided by a point's distance it gives its scale.
    const float pixelsPerUnit = std::abs(projection[1][1]) * screen.y * 0.5f;
    // Twice the label's own height at its distance: a number should fill a roof.
    const float projected = labelHeight * 2.0f * pixelsPerUnit / depth;
    // Beyond the near traffic the floor gives way, so numbers of cars queued in one lane do not
    // pile up on one another.
    const float fullSize = kFullSizeOfFogStart * fogStart;
    const float floor = minSize * std::clamp(fullSize / depth, kFarthestFloor, 1.0f);
    return std::clamp(projected, floor, std::max(floor, maxSize));
}

float NumberFade(float depth, float fogStart, float fogEnd) {
    // Far numbers crowd one another on a few pixels of road: they fade out well before the cars
    // do. Where the fog is short the fade still runs outwards, or the near numbers would be the
    // ones hidden.
    const float fadeStart = fogStart * kFadeStartOfFogStart;
    const float fadeEnd = std::max(fogEnd * kFadeEndOfFogEnd, fadeStart * kShortestFade);
    return 1.0f - std::clamp((depth - fadeStart) / (fadeEnd - fadeStart), 0.0f, 1.0f);
}

void WidgetPainter::Labels(World& world, const Mat4& view, const Mat4& projection, Vec2 screen,
                           float fogStart, float fogEnd) {
    const Mat4 viewProjection = projection * view;
    labels_.clear();
    placed_.clear();
    world.FindObjectsOfType(labels_);
    const float uiScale = UiScale(world.input());
    for (const Label* label : labels_) {
        if (label->text.empty()) {
            continue;
        }
        const glm::vec4 clip = viewProjection * glm::vec4(label->object().position(), 1.0f);
        if (clip.w < 0.5f) {
            continue;
        }
        const Vec2 ndc = Vec2(clip) / clip.w;
        if (std::abs(ndc.x) > 1.2f || std::abs(ndc.y) > 1.2f) {
            continue;
        }
        const float fade = NumberFade(clip.w, fogStart, fogEnd);
        if (fade <= 0.02f) {
            continue;
        }
        const float size = NumberSize(label->height, clip.w, projection, screen, uiScale, fogStart);
        placed_.push_back({clip.w, (ndc + 1.0f) * 0.5f * screen, size, fade, label, {}});
    }
    KeepNearestApart();
    for (const PlacedLabel& p : placed_) {
        const Color ink = WithAlpha(p.label->color, p.label->color.a * p.alpha);
        const Color outline = OutlineFor(p.label->color);
        batch_.Text(p.label->text, p.at, p.size, ink, WithAlpha(outline, outline.a * p.alpha));
    }
}

void WidgetPainter::KeepNearestApart() {
    std::sort(placed_.begin(), placed_.end(),
              [](const PlacedLabel& a, const PlacedLabel& b) { return a.depth < b.depth; });
    size_t kept = 0;
    for (PlacedLabel& p : placed_) {
        // The box of the digits' ink; the gap is the farther (smaller) label's.
        const Vec2 half =
            Vec2(batch_.atlas().Measure(p.label->text, p.size), p.size * kNumberInkHeight) * 0.5f;
        p.box = {p.at - half, p.at + half};
        const ScreenRect spaced = Inset(p.box, -p.size * kLabelGap);
        const bool clear =
            std::none_of(placed_.begin(), placed_.begin() + kept, [&](const PlacedLabel& nearer) {
                return spaced.min.x < nearer.box.max.x && nearer.box.min.x < spaced.max.x &&
                       spaced.min.y < nearer.box.max.y && nearer.box.min.y < spaced.max.y;
            });
        if (clear) {
            placed_[kept++] = p;
        }
    }
    placed_.resize(kept);
    // Far ones first, so a nearer number's outline lies over anything behind it.
    std::reverse(placed_.begin(), placed_.end());
}

void WidgetPainter::ScreenEffects(World& world, Vec2 screen,
                                  const std::vector<FeedbackPlayer*>& feedbacks) {
    const ScreenRect whole{Vec2(0.0f), screen};
    const float timeScale = world.time().timeScale;
    if (timeScale > 0.0f && timeScale < 0.95f) {
        // Slowed time: the world turns cold and its edges darken.
        batch_.Rect(whole, {0.25f, 0.5f, 1.0f, 0.16f});
        Frame(screen, 0.035f, {0.1f, 0.25f, 0.7f, 0.35f});
    }
    for (const FeedbackPlayer* feedback : feedbacks) {
        const float alpha = feedback->flashAlpha();
        if (alpha <= 0.0f) {
            continue;
        }
        const Color color = WithAlpha(feedback->flashColor, alpha);
        if (!feedback->edgeFlash) {
            batch_.Rect(whole, color);
            continue;
        }
        // Deep at the edges and fading inwards, so the road ahead stays in view.
        for (int ring = 0; ring < 3; ++ring) {
            Frame(screen, 0.03f * static_cast<float>(ring + 1),
                  WithAlpha(color, color.a * (0.7f - 0.2f * static_cast<float>(ring))));
        }
    }
}

// A band round the screen's edges, its depth a share of the screen's short side.
void WidgetPainter::Frame(Vec2 screen, float depth, const Color& color) {
    const float band = depth * std::min(screen.x, screen.y);
    batch_.Rect({{0, 0}, {band, screen.y}}, color);
    batch_.Rect({{screen.x - band, 0}, screen}, color);
    batch_.Rect({{band, 0}, {screen.x - band, band}}, color);
    batch_.Rect({{band, screen.y - band}, {screen.x - band, screen.y}}, color);
}

void WidgetPainter::Widgets(World& world, Vec2 /*screen*/) {
    widgets_.clear();
    ordered_.clear();
    world.FindObjectsOfType(widgets_);
    for (size_t i = 0; i < widgets_.size(); ++i) {
        Widget* w = widgets_[i];
        ordered_.push_back({EffectiveOrder(*w), TreeDepth(w->object()), static_cast<int>(i), w});
    }
    std::sort(ordered_.begin(), ordered_.end(), [](const Ordered& a, const Ordered& b) {
        if (a.order != b.order) {
            return a.order < b.order;
        }
        return a.depth != b.depth ? a.depth < b.depth : a.index < b.index;
    });
    for (const Ordered& o : ordered_) {
        Draw(*o.widget, o.widget->scale());
    }
    Focus(world);
}

void WidgetPainter::Draw(Widget& widget, float scale) {
    const ScreenRect rect = widget.Rect();
    const Vec2 size = rect.size();
    if (auto* button = dynamic_cast<Button*>(&widget)) {
        DrawButton(button, rect, scale);
        return;
    }
    if (auto* image = dynamic_cast<Image*>(&widget)) {
        DrawImage(image, rect, size);
        return;
    }
    if (auto* text = dynamic_cast<Text*>(&widget)) {
        const Color ink = text->color;
        Lines(LayOut(*text, Measure()), rect.center(), ink,
              WithAlpha(OutlineFor(ink), 0.6f * ink.a));
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(&widget)) {
        DrawSlider(slider, rect, size, scale);
        return;
    }
    if (auto* dropdown = dynamic_cast<Dropdown*>(&widget)) {
        DrawDropdown(dropdown, rect, size, scale);
        return;
    }
    if (auto* joystick = dynamic_cast<FollowerJoystick*>(&widget)) {
        const float range = joystick->handleRange * scale;
        const Vec2 base = joystick->basePosition();
        const float alpha = joystick->held() ? 0.85f : 0.55f;
        batch_.Disc(base, range * 1.25f, {0.05f, 0.05f, 0.08f, 0.35f * alpha});
        batch_.Disc(base, range * 1.25f, {1.0f, 1.0f, 1.0f, alpha}, 0.88f);
        const Vec2 knob = base + joystick->deflection() * range;
        batch_.Disc(knob, range * 0.55f, {0.05f, 0.05f, 0.08f, 0.4f * alpha});
        batch_.Disc(knob, range * 0.5f, {1.0f, 1.0f, 1.0f, alpha});
        return;
    }
}

void WidgetPainter::DrawButton(const Button* button, const ScreenRect& rect, float scale) {
    Color face = button->color;
    const bool enabled = button->interactable;
    if (!enabled) {
        const float grey = Luminance(face) * 0.6f + 0.2f;
        face = {grey, grey, grey, face.a * 0.55f};
    }
    const float lip = 8.0f * scale;
    ScreenRect top = rect;
    if (button->pressed()) {
        face = Scaled(face, 0.72f);
        top = Shifted(rect, {0.0f, -lip * 0.6f});
    } else if (enabled) {
        batch_.Rect(Shifted(rect, {0.0f, -lip}), WithAlpha(Scaled(face, 0.55f), face.a));
    }
    batch_.Rect(top, WithAlpha(Scaled(face, 0.8f), face.a));
    batch_.Rect(Inset(top, 4.0f * scale), face);
    Color ink = InkFor(face);
    if (!enabled) {
        ink.a = 0.6f;
    }
    Lines(LayOutLabel(*button, Measure()), top.center(), ink, {0, 0, 0, 0});
}

void WidgetPainter::DrawImage(const Image* image, const ScreenRect& rect, Vec2 size) {
    if (const GLuint picture = pictures_ ? pictures_->Find(image->picture) : 0) {
        batch_.Picture(rect, picture, image->color);
        return;
    }
    const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
    if (image->form != Image::Form::Rectangle) {
        Round(*image, rect, fill);
        return;
    }
    ScreenRect shown = rect;
    shown.max.x = rect.min.x + size.x * fill;
    batch_.Rect(shown, image->color);
}

void WidgetPainter::DrawSlider(const Slider* slider, const ScreenRect& rect, Vec2 size,
                               float scale) {
    const float range = slider->maxValue - slider->minValue;
    const float t =
        range != 0.0f ? std::clamp((slider->value() - slider->minValue) / range, 0.0f, 1.0f) : 0.0f;
    const float mid = rect.center().y;
    const float half = std::max(4.0f * scale, size.y * 0.14f);
    const ScreenRect track{{rect.min.x, mid - half}, {rect.max.x, mid + half}};
    batch_.Rect(track, {0.15f, 0.15f, 0.18f, 0.9f});
    ScreenRect filled = track;
    filled.max.x = rect.min.x + size.x * t;
    const Color accent =
        slider->interactable ? Color{0.18f, 0.72f, 0.85f, 1.0f} : Color{0.5f, 0.5f, 0.5f, 1.0f};
    batch_.Rect(filled, accent);
    const Vec2 knob{filled.max.x, mid};
    batch_.Disc(knob, size.y * 0.42f, {0.1f, 0.1f, 0.12f, 0.9f});
    batch_.Disc(knob, size.y * 0.36f, {0.97f, 0.97f, 0.97f, 1.0f});
}

void WidgetPainter::DrawDropdown(const Dropdown* dropdown, const ScreenRect& rect, Vec2 size,
                                 float scale) {
    const Color face{0.93f, 0.93f, 0.95f, dropdown->interactable ? 1.0f : 0.55f};
    batch_.Rect(rect, {0.2f, 0.2f, 0.25f, face.a});
    batch_.Rect(Inset(rect, 4.0f * scale), face);
    const float fontSize = std::min(size.y * 0.42f, 56.0f * scale);
    const int value = dropdown->value();
    const std::string& current = value < static_cast<int>(dropdown->options.size())
                                     ? dropdown->options[value]
                                     : std::string();
    const Vec2 textAt{rect.center().x - size.y * 0.3f, rect.center().y};
    batch_.Text(current, textAt, batch_.FitSize(current, fontSize, size.x - size.y * 1.2f),
                {0.08f, 0.08f, 0.1f, 1.0f});
    batch_.Text(dropdown->expanded() ? "\u25B2" : "\u25BC",
                {rect.max.x - size.y * 0.5f, rect.center().y}, fontSize * 0.8f,
                {0.2f, 0.2f, 0.25f, 1.0f});
    if (!dropdown->expanded()) {
        return;
    }
    for (int i = 0; i < static_cast<int>(dropdown->options.size()); ++i) {
        const ScreenRect option = dropdown->OptionRect(i);
        const bool chosen = i == value;
        batch_.Rect(option, {0.2f, 0.2f, 0.25f, 1.0f});
        batch_.Rect(Inset(option, 2.0f * scale),
                    chosen ? Color{0.18f, 0.72f, 0.85f, 1.0f} : Color{0.98f, 0.98f, 0.98f, 1.0f});
        const std::string& label = dropdown->options[i];
        batch_.Text(label, option.center(), batch_.FitSize(label, fontSize, option.size().x * 0.9f),
                    {0.08f, 0.08f, 0.1f, 1.0f});
    }
}

TextMeasure WidgetPainter::Measure() const {
    return [this](std::string_view text, float size) { return batch_.atlas().Measure(text, size); };
}

void WidgetPainter::Lines(const TextLayout& layout, Vec2 centre, Color ink, Color outline) {
    const float step = layout.size * kLineSpacing;
    float y = centre.y + step * (static_cast<float>(layout.lines.size()) - 1.0f) * 0.5f;
    for (const std::string& line : layout.lines) {
        batch_.Text(line, {centre.x, y}, layout.size, ink, outline);
        y -= step;
    }
}

// A ring below a full fill is drawn as beads along its share of the rim, clockwise from the top:
// a countdown that reads at a glance.
void WidgetPainter::Round(const Image& image, const ScreenRect& rect, float fill) {
    const float radius = std::min(rect.size().x, rect.size().y) * 0.5f;
    const Vec2 centre = rect.center();
    if (image.form == Image::Form::Disc) {
        batch_.Disc(centre, radius, image.color);
        return;
    }
    constexpr float kRim = 0.78f;
    if (fill >= 0.999f) {
        batch_.Disc(centre, radius, image.color, kRim);
        return;
    }
    constexpr int kBeads = 48;
    const float bead = radius * (1.0f - kRim) * 0.5f;
    const float middle = radius - bead;
    const int shown = static_cast<int>(std::ceil(fill * kBeads));
    for (int i = 0; i < shown; ++i) {
        const float turn = (static_cast<float>(i) + 0.5f) / kBeads * 6.2831853f;
        batch_.Disc(centre + Vec2(std::sin(turn), std::cos(turn)) * middle, bead * 1.25f,
                    image.color);
    }
}

// The widget the keys would press wears a bright frame.
void WidgetPainter::Focus(World& world) {
    const MenuNavigator* navigator = world.FindObjectOfType<MenuNavigator>();
    const Widget* focused = navigator ? navigator->focused() : nullptr;
    // A whole-screen button (a card dismissed by any tap) needs no frame.
    if (!focused || focused->stretch) {
        return;
    }
    const float width = std::max(3.0f, 8.0f * focused->scale());
    const ScreenRect r = Inset(focused->Rect(), -width * 1.5f);
    const Color frame{1.0f, 0.85f, 0.2f, 1.0f};
    batch_.Rect({r.min, {r.max.x, r.min.y + width}}, frame);
    batch_.Rect({{r.min.x, r.max.y - width}, r.max}, frame);
    batch_.Rect({r.min, {r.min.x + width, r.max.y}}, frame);
    batch_.Rect({{r.max.x - width, r.min.y}, r.max}, frame);
}

}  // namespace engine
