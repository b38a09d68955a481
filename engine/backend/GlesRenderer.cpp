#include "engine/backend/GlesRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/Camera.h"
#include "engine/Content.h"
#include "engine/Feedback.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Shape.h"
#include "engine/World.h"
#include "engine/backend/GlMeshes.h"
#include "engine/backend/GlProgram.h"
#include "engine/backend/GlyphSheet.h"
#include "engine/backend/PictureCache.h"
#include "engine/backend/PictureDigest.h"
#include "engine/backend/TextAtlas.h"
#include "engine/backend/UiBatch.h"
#include "engine/backend/WidgetPainter.h"

namespace engine {
namespace {

// The light is worked out per corner: every solid is flat-faced or finely rounded, so the
// corners' light is what each pixel would find, and a software rasteriser (a phone's browser
// without a GPU) pays for far fewer pixels than corners. The fog's distance is per pixel, from
// the eye's offset, which interpolates exactly.
constexpr const char* kSceneVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
layout(location = 5) in vec4 aColor;
layout(location = 6) in float aGlow;
uniform mat4 uViewProjection;
uniform vec3 uLight;
uniform vec3 uEye;
uniform vec3 uLighting;
out vec3 vFromEye;
out vec4 vColor;
void main() {
    vec4 p = vec4(aPosition, 1.0);
    vec3 world = vec3(dot(aRow0, p), dot(aRow1, p), dot(aRow2, p));
    // Scenes place things without shear, so the model is a rotation times a scale: normals
    // take the rotation and the inverse scale, which is the model over the squared scale.
    vec3 scale2 = aRow0.xyz * aRow0.xyz + aRow1.xyz * aRow1.xyz + aRow2.xyz * aRow2.xyz;
    vec3 m = aNormal / max(scale2, vec3(1e-12));
    vec3 n = normalize(vec3(dot(aRow0.xyz, m), dot(aRow1.xyz, m), dot(aRow2.xyz, m)));
    float sun = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    float light = uLighting.x + uLighting.y * sky + uLighting.z * sun;
    vColor = vec4(aColor.rgb * mix(light, 1.0, aGlow), aColor.a);
    vFromEye = world - uEye;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

constexpr const char* kSceneFragment = R"(#version 300 es
precision highp float;
uniform vec3 uFogColor;
uniform vec2 uFog;
in vec3 vFromEye;
in vec4 vColor;
out vec4 oColor;
void main() {
    float f = clamp((length(vFromEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    oColor = vec4(mix(vColor.rgb, uFogColor, f * f * (3.0 - 2.0 * f)), vColor.a);
}
)";

constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aPlace;
layout(location = 3) in vec2 aSize;
uniform mat4 uViewProjection;
out vec2 vLocal;
out float vAlpha;
out vec3 vWorld;
void main() {
    vLocal = aPosition.xz * 2.0;
    vAlpha = aPlace.w;
    vWorld = aPlace.xyz + vec3(aPosition.x * aSize.x, 0.0, aPosition.z * aSize.y);
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

constexpr const char* kShadowFragment = R"(#version 300 es
precision mediump float;
uniform vec3 uEye;
uniform vec2 uFog;
in vec2 vLocal;
in float vAlpha;
in vec3 vWorld;
out vec4 oColor;
void main() {
    float r = length(vLocal);
    float a = (1.0 - smoothstep(0.45, 1.0, r)) * vAlpha;
    float f = clamp((distance(vWorld, uEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    oColor = vec4(0.02, 0.02, 0.05, a * (1.0 - f));
}
)";

// The smaller scene stretched over the screen: one triangle that covers it, filtered as a
// linear blit would be. A software rasteriser copies a scaled blit far slower than it draws.
constexpr const char* kUpscaleVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* kUpscaleFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
in vec2 vUv;
out vec4 oColor;
void main() {
    oColor = texture(uScene, vUv);
}
)";

// The road's top, where the cars' wheels stand; shadows lie just above its markings.
constexpr float kGroundHeight = 0.53f;

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// What the camera can show: the six sides of its view, each as a plane whose inside is
// positive, and the distance past which the fog hides everything in the sky's own colour.
struct ViewVolume {
    std::array<glm::vec4, 6> planes;
    Vec3 eye;
    float fogEnd;
    float focal;  // pixels on the screen a unit across spans at a unit's distance

    ViewVolume(const Mat4& viewProjection, Vec3 eyeAt, float fogEndAt, float focalPixels)
        : eye(eyeAt), fogEnd(fogEndAt), focal(focalPixels) {
        const glm::mat4 t = glm::transpose(viewProjection);
        for (int axis = 0; axis < 3; ++axis) {
            planes[axis * 2] = t[3] + t[axis];
            planes[axis * 2 + 1] = t[3] - t[axis];
        }
    }

    // Half the unit box's diagonal under the model matrix: no part of the solid is farther
    // from its centre.
    static float Reach(const Mat4& m) {
        return 0.5f * (glm::length(Vec3(m[0])) + glm::length(Vec3(m[1])) + glm::length(Vec3(m[2])));
    }

    // How near to the eye any of a unit solid placed by the model matrix can come.
    float Nearest(const Mat4& m) const { return glm::distance(Vec3(m[3]), eye) - Reach(m); }

    // Whether any of that solid, `nearest` away at its nearest, can reach the screen. Its box's
    // reach towards each side is exact for any placement, sheared or not.
    bool Shows(const Mat4& m, float nearest) const {
        const Vec3 center(m[3]);
        const Vec3 x(m[0]), y(m[1]), z(m[2]);
        if (nearest >= fogEnd) {
            return false;
        }
        for (const glm::vec4& p : planes) {
            const Vec3 n(p);
            const float extent = 0.5f * (std::abs(glm::dot(n, x)) + std::abs(glm::dot(n, y)) +
                                         std::abs(glm::dot(n, z)));
            if (glm::dot(n, center) + p.w + extent < 0.0f) {
                return false;
            }
        }
        return true;
    }

    // The radius of a solid's rounded outline on the screen at its nearest: a cylinder is
    // round across its x and z, a sphere all round.
    float PixelRadius(const Mat4& m, ShapeKind kind, float nearest) const {
        const float across = std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[2])));
        const float radius =
            0.5f * (kind == ShapeKind::Sphere ? std::max(across, glm::length(Vec3(m[1]))) : across);
        return nearest <= 0.0f ? std::numeric_limits<float>::max() : radius * focal / nearest;
    }
};

// The meshes the solids are drawn with. A rounded solid comes in three levels of detail, and
// each is used only down to the size on the screen at which the next coarser one would show
// its corners: its flat sides then stray less than a pixel from the true outline.
enum Mesh { kBox, kCylinder, kCylinderCoarser, kSphere = kCylinder + 3, kWedge = kSphere + 3 };
// The radius on the screen, in the scene's pixels, from which each level is used.
constexpr float kDetailFromRadius[3] = {20.0f, 8.0f, 0.0f};

MeshData BuildMesh(int mesh) {
    switch (mesh) {
        case kBox:
            return BuildBox();
        case kCylinder:
            return BuildCylinder(20);
        case kCylinderCoarser:
            return BuildCylinder(12);
        case kCylinder + 2:
            return BuildCylinder(8);
        case kSphere:
            return BuildSphere(18, 12);
        case kSphere + 1:
            return BuildSphere(12, 8);
        case kSphere + 2:
            return BuildSphere(8, 6);
        case kWedge:
            return BuildWedge();
    }
    return BuildBox();
}

// Which mesh draws a solid whose round outline is `radius` pixels across on the screen.
int MeshFor(ShapeKind kind, float radius) {
    int level = 0;
    while (radius < kDetailFromRadius[level]) {
        ++level;
    }
    switch (kind) {
        case ShapeKind::Box:
            return kBox;
        case ShapeKind::Cylinder:
            return kCylinder + level;
        case ShapeKind::Sphere:
            return kSphere + level;
        case ShapeKind::Wedge:
            return kWedge;
    }
    return kBox;
}

struct GlMesh {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
};

GlMesh Upload(const MeshData& data) {
    GlMesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    glGenBuffers(1, &m.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * 2),
                 data.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    glBindVertexArray(0);
    return m;
}

// The smaller scene's own framebuffer and texture, made or resized on demand.
struct SceneTarget {
    GLuint framebuffer = 0;
    GLuint color = 0;
    GLuint depth = 0;
    GLsizei width = 0;
    GLsizei height = 0;
};

}  // namespace

struct GlesRenderer::Gl {
    std::array<GlMesh, kMeshes> meshes{};
    GlMesh ground{};
    StreamBuffer instances{GL_ARRAY_BUFFER};
    StreamBuffer blobs{GL_ARRAY_BUFFER};
    SceneTarget target;
    GLuint upscaleVao = 0;
};

std::filesystem::path GlesRenderer::FindFont(const std::filesystem::path& contentRoot,
                                             const std::filesystem::path& generatedRoot) {
    const std::filesystem::path file = "Fonts/DejaVuSans-Bold.ttf";
    const std::filesystem::path candidates[] = {
        contentRoot / file,
        generatedRoot.empty() ? std::filesystem::path() : generatedRoot / file,
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    };
    for (const auto& candidate : candidates) {
        std::error_code error;
        // A build that counts its download size packs only the font's baked sheet.
        if (!candidate.empty() &&
            (std::filesystem::is_regular_file(candidate, error) ||
             std::filesystem::is_regular_file(GlyphSheet::BakedFileOf(candidate), error))) {
            return candidate;
        }
    }
    return candidates[0];
}

GlesRenderer::GlesRenderer(const std::filesystem::path& contentRoot,
                           const std::filesystem::path& generatedRoot)
    : GlesRenderer(contentRoot, generatedRoot, FontLater{}) {
    ReadFont();
}

GlesRenderer::GlesRenderer(const std::filesystem::path& contentRoot,
                           const std::filesystem::path& generatedRoot, FontLater)
    : contentRoot_(contentRoot), generatedRoot_(generatedRoot) {
    atlas_ = std::make_unique<TextAtlas>();
    ui_ = std::make_unique<UiBatch>(*atlas_);
    pictures_ = std::make_unique<PictureCache>(contentRoot, generatedRoot);
    painter_ = std::make_unique<WidgetPainter>(*ui_, pictures_.get());
    sceneProgram_ = std::make_unique<GlProgram>(kSceneVertex, kSceneFragment);
    shadowProgram_ = std::make_unique<GlProgram>(kShadowVertex, kShadowFragment);
    upscaleProgram_ = std::make_unique<GlProgram>(kUpscaleVertex, kUpscaleFragment);
    gl_ = std::make_unique<Gl>();
    static_assert(kWedge + 1 == kMeshes);
    for (int k = 0; k < kMeshes; ++k) {
        gl_->meshes[k] = Upload(BuildMesh(k));
    }
    gl_->ground = Upload(BuildGroundQuad());
    for (auto& batch : batches_) {
        batch.reserve(1024);
    }
    shapes_.reserve(8192);
    colliders_.reserve(1024);
    packed_.reserve(8192);
    blobs_.reserve(512);
    // Sent now, so the driver compiles and links while the caller goes on.
    glFlush();
}

void GlesRenderer::ReadFont() {
    atlas_->Load(FindFont(contentRoot_, generatedRoot_));
}

GlesRenderer::~GlesRenderer() {
    Gl& g = *gl_;
    if (g.target.framebuffer != 0) {
        glDeleteFramebuffers(1, &g.target.framebuffer);
        glDeleteTextures(1, &g.target.color);
        glDeleteRenderbuffers(1, &g.target.depth);
    }
    glDeleteVertexArrays(1, &g.upscaleVao);
    for (GlMesh& m : g.meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    glDeleteVertexArrays(1, &g.ground.vao);
    glDeleteBuffers(1, &g.ground.vertices);
    glDeleteBuffers(1, &g.ground.indices);
}

// Shadows fall under what stands on the road: cars, the player and the pick-ups, not the
// flat puddles and strips.
void GlesRenderer::ResolveLayers(World& world) {
    if (!world.hasContent() || layersOf_ == &world.content()) {
        return;
    }
    layersOf_ = &world.content();
    const auto& names = world.content().layerNames();
    const char* grounded[] = {"Traffic", "Player", "RoadObject"};
    for (size_t i = 0; i < groundedLayers_.size(); ++i) {
        const auto it = std::find(names.begin(), names.end(), grounded[i]);
        groundedLayers_[i] = it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
}

void GlesRenderer::ResolveAir(World& world) {
    if (!atmosphere_) {
        atmosphere_ = world.FindObjectOfType<Atmosphere>();
    }
}

void GlesRenderer::Gather(World& world, const Mat4& projection, const Mat4& view, Vec3 eye) {
    for (auto& batch : batches_) {
        batch.clear();
    }
    shapes_.clear();
    world.FindObjectsOfType(shapes_);
    // What the camera cannot show is not sent: a software rasteriser pays for every corner of
    // every solid, on screen or not.
    // The projection's y scale is the focal length in half screen heights.
    const ViewVolume volume(projection * view, eye, fogEnd(),
                            projection[1][1] * sceneHeight_ * 0.5f);
    for (const Shape* shape : shapes_) {
        if (!shape->visible) {
            continue;
        }
        const Mat4 m =
            glm::scale(glm::translate(shape->object().localToWorld(), shape->center), shape->size);
        const float nearest = volume.Nearest(m);
        if (!volume.Shows(m, nearest)) {
            continue;
        }
        // Every byte set, the unused glow ones too: the frame's digest reads them all.
        Instance instance{};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                instance.rows[r][c] = m[c][r];
            }
        }
        const Color& col = shape->color;
        instance.color[0] = Byte(col.r);
        instance.color[1] = Byte(col.g);
        instance.color[2] = Byte(col.b);
        instance.color[3] = Byte(col.a);
        instance.glow[0] = shape->glow ? 255 : 0;
        const bool seeThrough = col.a < 0.99f;
        const int mesh = MeshFor(shape->kind, volume.PixelRadius(m, shape->kind, nearest));
        batches_[mesh + (seeThrough ? kMeshes : 0)].push_back(instance);
    }

    blobs_.clear();
    colliders_.clear();
    world.FindObjectsOfType(colliders_);
    for (const BoxCollider* collider : colliders_) {
        const int layer = collider->object().layer();
        if (std::find(groundedLayers_.begin(), groundedLayers_.end(), layer) ==
            groundedLayers_.end()) {
            continue;
        }
        const Bounds b = collider->bounds();
        const Vec3 size = b.size();
        if (size.y < 1.0f || size.x > 6.0f) {
            continue;
        }
        // Lifted a little off the road with the height the object stands at, so a car in the
        // air casts a fainter shadow.
        const float lift = std::max(0.0f, b.min.y - kGroundHeight);
        blobs_.push_back({{b.center().x, kGroundHeight, b.center().z},
                          0.55f * std::clamp(1.0f - lift * 0.25f, 0.2f, 1.0f),
                          {size.x * 1.35f, size.z * 1.2f}});
    }
}

void GlesRenderer::DrawScene(const Mat4& view, const Mat4& projection, Vec3 eye, float fogShift) {
    packed_.clear();
    for (const auto& batch : batches_) {
        packed_.insert(packed_.end(), batch.begin(), batch.end());
    }
    stats_.bytesUploaded +=
        gl_->instances.Upload(packed_.data(), static_cast<long>(packed_.size() * sizeof(Instance)));
    const Mat4 viewProjection = projection * view;
    const Atmosphere& a = air();
    const Vec3 sun = glm::normalize(a.sunDirection);

    sceneProgram_->Use();
    glUniformMatrix4fv(sceneProgram_->uniform("uViewProjection"), 1, GL_FALSE,
                       &viewProjection[0][0]);
    glUniform3fv(sceneProgram_->uniform("uLight"), 1, &sun[0]);
    glUniform3fv(sceneProgram_->uniform("uEye"), 1, &eye[0]);
    glUniform3f(sceneProgram_->uniform("uFogColor"), a.skyColor.r, a.skyColor.g, a.skyColor.b);
    glUniform2f(sceneProgram_->uniform("uFog"), a.fogStart + fogShift, a.fogEnd + fogShift);
    glUniform3f(sceneProgram_->uniform("uLighting"), a.ambient, a.skyLight, a.sunStrength);

    size_t first = 0;
    for (size_t b = 0; b < batches_.size(); ++b) {
        const size_t count = batches_[b].size();
        if (b == kMeshes) {
            // The see-through pass: after every solid and the shadows, not hiding what is behind.
            DrawShadows(viewProjection, view);
            sceneProgram_->Use();
            glEnable(GL_BLEND);
            glDepthMask(GL_FALSE);
        }
        if (count == 0) {
            continue;
        }
        const GlMesh& mesh = gl_->meshes[b % kMeshes];
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gl_->instances.id());
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        const size_t base = first * sizeof(Instance);
        for (int r = 0; r < 3; ++r) {
            glEnableVertexAttribArray(2 + r);
            glVertexAttribPointer(2 + r, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + r * 4 * sizeof(float)));
            glVertexAttribDivisor(2 + r, 1);
        }
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, color)));
        glVertexAttribDivisor(5, 1);
        glEnableVertexAttribArray(6);
        glVertexAttribPointer(6, 1, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(base + offsetof(Instance, glow)));
        glVertexAttribDivisor(6, 1);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(count));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(count);
        first += count;
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void GlesRenderer::DrawShadows(const Mat4& viewProjection, const Mat4& view) {
    if (blobs_.empty()) {
        return;
    }
    stats_.bytesUploaded +=
        gl_->blobs.Upload(blobs_.data(), static_cast<long>(blobs_.size() * sizeof(Blob)));
    shadowProgram_->Use();
    glUniformMatrix4fv(shadowProgram_->uniform("uViewProjection"), 1, GL_FALSE,
                       &viewProjection[0][0]);
    const Vec3 eye = Vec3(glm::inverse(view)[3]);
    glUniform3fv(shadowProgram_->uniform("uEye"), 1, &eye[0]);
    glUniform2f(shadowProgram_->uniform("uFog"), air().fogStart + fogShift_,
                air().fogEnd + fogShift_);
    glBindVertexArray(gl_->ground.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->blobs.id());
    const auto stride = static_cast<GLsizei>(sizeof(Blob));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Blob, position)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(Blob, size)));
    glVertexAttribDivisor(3, 1);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glDrawElementsInstanced(GL_TRIANGLES, gl_->ground.indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(blobs_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++stats_.drawCalls;
}

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

}  // namespace

void GlesRenderer::SetSceneScale(float scale) {
    sceneScale_ = std::clamp(scale, 0.5f, 1.0f);
}

void GlesRenderer::BindSceneTarget(int width, int height) {
    SceneTarget& target = gl_->target;
    if (target.framebuffer == 0) {
        glGenFramebuffers(1, &target.framebuffer);
        glGenRenderbuffers(1, &target.depth);
        upscaleProgram_->Use();
        glUniform1i(upscaleProgram_->uniform("uScene"), 0);
        glGenVertexArrays(1, &gl_->upscaleVao);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    if (target.width == width && target.height == height) {
        return;
    }
    target.width = width;
    target.height = height;
    // A texture's storage is fixed once given, so a new size takes a new texture.
    glDeleteTextures(1, &target.color);
    glGenTextures(1, &target.color);
    glBindTexture(GL_TEXTURE_2D, target.color);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

void GlesRenderer::StretchScene(uint32_t screen, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, width, height);
    // Every screen pixel comes from the scene, so the screen needs no clearing of its own.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    upscaleProgram_->Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl_->target.color);
    glBindVertexArray(gl_->upscaleVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    ++stats_.drawCalls;
    ++stats_.drawCallsAtMost;
}

void GlesRenderer::DrawView(World& world, const Camera& camera) {
    Vec3 shake(0.0f);
    for (const FeedbackPlayer* feedback : feedbacks_) {
        shake += feedback->shakeOffset();
    }
    const Mat4 view = camera.ViewMatrix() * glm::translate(Mat4(1.0f), -shake);
    const Mat4 projection = camera.ProjectionMatrix();
    const Vec3 eye = camera.object().position() + shake;
    fogShift_ = camera.fogShift;
    Clock::time_point mark = Clock::now();
    Gather(world, projection, view, eye);
    stats_.prepareMicros += Micros(mark, Clock::now());
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    DrawScene(view, projection, eye, fogShift_);
    stats_.drawCallsAtMost += static_cast<int>(batches_.size()) + 1;  // and the shadows
    mark = Clock::now();
    painter_->Labels(world, view, projection, screen_, fogStart(), fogEnd());
    stats_.prepareMicros += Micros(mark, Clock::now());
}

void GlesRenderer::Render(World& world) {
    stats_ = {};
    screen_ = world.input().screenSize();
    const auto width = static_cast<GLsizei>(screen_.x);
    const auto height = static_cast<GLsizei>(screen_.y);
    ResolveAir(world);
    ResolveLayers(world);
    feedbacks_.clear();
    world.FindObjectsOfType(feedbacks_);
    ui_->Clear();
    const Camera* camera = Camera::Main(world);
    const bool scaled = camera && sceneScale_ < 1.0f && width > 1 && height > 1;
    const GLsizei sceneWidth =
        scaled ? std::max<GLsizei>(1, std::lround(static_cast<float>(width) * sceneScale_)) : width;
    const GLsizei sceneHeight =
        scaled ? std::max<GLsizei>(1, std::lround(static_cast<float>(height) * sceneScale_))
               : height;
    // Where the frame goes: the screen, or a test's or a screenshot's picture.
    GLint screenTarget = 0;
    if (scaled) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenTarget);
        BindSceneTarget(sceneWidth, sceneHeight);
    }
    glViewport(0, 0, sceneWidth, sceneHeight);
    sceneHeight_ = static_cast<float>(sceneHeight);
    const Color sky = air().skyColor;
    glClearColor(sky.r, sky.g, sky.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    if (camera) {
        DrawView(world, *camera);
    }
    if (scaled) {
        StretchScene(static_cast<GLuint>(screenTarget), width, height);
    }
    const Clock::time_point mark = Clock::now();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    painter_->ScreenEffects(world, screen_, feedbacks_);
    painter_->Widgets(world, screen_);
    stats_.prepareMicros += Micros(mark, Clock::now());
    // The flat pass's calls are known only as it draws: one for each run of one kind of quad.
    const int callsBefore = stats_.drawCalls;
    stats_.bytesUploaded += ui_->Draw(screen_, stats_.drawCalls);
    stats_.drawCallsAtMost += stats_.drawCalls - callsBefore;
    glDisable(GL_BLEND);
    stats_.picture = Digest(camera);
}

// What the frame handed the GPU: the screen, the light and air, the camera with its shake,
// every instance and shadow, and the flat pass.
uint64_t GlesRenderer::Digest(const Camera* camera) const {
    PictureDigest digest;
    digest.AddValue(screen_);
    const Atmosphere& a = air();
    for (const float v :
         {a.skyColor.r, a.skyColor.g, a.skyColor.b, a.fogStart, a.fogEnd, a.sunDirection.x,
          a.sunDirection.y, a.sunDirection.z, a.sunStrength, a.ambient, a.skyLight}) {
        digest.AddValue(v);
    }
    if (camera) {
        digest.AddValue(camera->ViewMatrix());
        digest.AddValue(camera->ProjectionMatrix());
        digest.AddValue(camera->object().position());
        digest.AddValue(fogShift_);
        for (const FeedbackPlayer* feedback : feedbacks_) {
            digest.AddValue(feedback->shakeOffset());
        }
        digest.Add(packed_.data(), packed_.size() * sizeof(Instance));
        digest.Add(blobs_.data(), blobs_.size() * sizeof(Blob));
    }
    ui_->AddTo(digest);
    return digest.value();
}

float GlesRenderer::fogStart() const {
    return air().fogStart + fogShift_;
}

float GlesRenderer::fogEnd() const {
    return air().fogEnd + fogShift_;
}

bool GlesRenderer::ReadFrame(FramePixels& out) {
    const int w = static_cast<int>(screen_.x);
    const int h = static_cast<int>(screen_.y);
    if (w <= 0 || h <= 0) {
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.resize(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL's rows start at the bottom; the picture's at the top.
    const size_t stride = static_cast<size_t>(w) * 4;
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(out.rgba.begin() + top * stride, out.rgba.begin() + (top + 1) * stride,
                         out.rgba.begin() + bottom * stride);
    }
    // Blending leaves the framebuffer's alpha wherever the last widget put it; the window shows
    // the frame opaque, so the picture is too.
    for (size_t i = 3; i < out.rgba.size(); i += 4) {
        out.rgba[i] = 255;
    }
    return true;
}

}  // namespace engine
