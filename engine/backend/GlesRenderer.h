#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Atmosphere.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"

namespace engine {

class BoxCollider;
class Camera;
class Content;
class FeedbackPlayer;
class GlProgram;
class Shape;
class TextAtlas;
class PictureCache;
class UiBatch;
class WidgetPainter;

// The OpenGL ES 3.0 renderer (WebGL 2 takes the same calls and shaders). It draws the main
// camera's view of every visible shape, one instanced call per kind of solid and per opaque or
// see-through, with a sun, ambient light and distance fog; soft shadows under the cars and
// pick-ups; then the numbers on the cars, the screen effects and the widgets in one flat pass.
// Construct it once a context is current; the font is found in the content.
class GlesRenderer final : public Renderer {
public:
    // The content folder and the build's generated folder beside it, where the font is found.
    explicit GlesRenderer(const std::filesystem::path& contentRoot,
                          const std::filesystem::path& generatedRoot = {});
    // Reads nothing of the content yet: the shader programs go to the driver at once, and the
    // font is read by ReadFont once the content is there (the page's content comes in after its
    // module). Text draws as nothing until then.
    struct FontLater {};
    GlesRenderer(const std::filesystem::path& contentRoot,
                 const std::filesystem::path& generatedRoot, FontLater);
    ~GlesRenderer() override;
    // Reads the font from the content folders; throws std::runtime_error when it cannot.
    void ReadFont();

    void Render(World& world) override;
    RenderStats lastFrameStats() const override { return stats_; }
    bool ReadFrame(FramePixels& out) override;
    // Where the fog began in the last frame, from the eye: what the car numbers are sized by.
    float fogStart() const;
    // Where the fog hides everything, from the eye.
    float fogEnd() const;
    // The share of the screen's width and height the 3D scene is drawn at, 0.5 to 1. Below 1
    // the scene is drawn smaller and stretched over the screen; the widgets and the cars'
    // numbers are still drawn at the screen's own resolution.
    void SetSceneScale(float scale);
    float sceneScale() const { return sceneScale_; }

    // The UI font: Fonts/DejaVuSans-Bold.ttf (or only its baked sheet) in the content folder,
    // else in the generated one, else the system's copy.
    static std::filesystem::path FindFont(const std::filesystem::path& contentRoot,
                                          const std::filesystem::path& generatedRoot);

    struct Instance {
        float rows[3][4];  // the affine part of the model matrix, row by row
        uint8_t color[4];
        uint8_t glow[4];  // the first byte: 255 shines by its own light
    };
    struct Blob {
        float position[3];
        float alpha;
        float size[2];
    };

private:
    static constexpr int kMeshes = 8;  // the kinds of solid, the rounded ones at three details
    // The GL names of the meshes, the streaming buffers and the smaller scene's framebuffer,
    // kept in the .cpp so that what holds a renderer does not compile GL.
    struct Gl;
    void BindSceneTarget(int width, int height);
    void StretchScene(uint32_t screen, int width, int height);
    void DrawView(World& world, const Camera& camera);
    void Gather(World& world, const Mat4& projection, const Mat4& view, Vec3 eye);
    void DrawScene(const Mat4& view, const Mat4& projection, Vec3 eye, float fogShift);
    void DrawShadows(const Mat4& viewProjection, const Mat4& view);
    uint64_t Digest(const Camera* camera) const;
    void ResolveLayers(World& world);
    void ResolveAir(World& world);

    std::unique_ptr<TextAtlas> atlas_;
    std::unique_ptr<UiBatch> ui_;
    std::unique_ptr<PictureCache> pictures_;
    std::unique_ptr<WidgetPainter> painter_;
    std::filesystem::path contentRoot_, generatedRoot_;  // where the font is found
    std::unique_ptr<GlProgram> sceneProgram_;
    std::unique_ptr<GlProgram> shadowProgram_;
    std::unique_ptr<GlProgram> upscaleProgram_;
    std::unique_ptr<Gl> gl_;

    // Reused every frame, so drawing allocates nothing once the scene has been seen.
    std::vector<Shape*> shapes_;
    std::vector<BoxCollider*> colliders_;
    std::array<std::vector<Instance>, kMeshes * 2> batches_;  // opaque meshes, then see-through
    std::vector<Instance> packed_;
    std::vector<Blob> blobs_;

    const Content* layersOf_ = nullptr;
    std::array<int, 3> groundedLayers_{-1, -1, -1};
    // The scene's light and air, kept until the scene that holds it goes.
    Ref<Atmosphere> atmosphere_;
    const Atmosphere clearDay_;
    const Atmosphere& air() const { return atmosphere_ ? *atmosphere_ : clearDay_; }
    std::vector<FeedbackPlayer*> feedbacks_;
    Vec2 screen_{0.0f};
    float sceneScale_ = 1.0f;
    float sceneHeight_ = 0.0f;  // in pixels, this frame
    float fogShift_ = 0.0f;     // the main camera's, for the shadows and the labels
    RenderStats stats_;
};

}  // namespace engine
