/*
 * Checks how a camera maps world points to screen pixels and back, how its field of view and
 * matrices agree with that mapping, and which camera counts as the main one. Each test gets a
 * fresh world, which supplies both the cameras and the screen size. Screen points carry pixels in
 * x and y and the distance along the forward axis in z. Where a test sets no screen size, the
 * expected numbers rest on a screen of 1080 by 1920.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Compares axis by axis, so the tolerance bounds the error of each component and not the distance
// between the points.
void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class CameraTest : public testing::Test {
protected:
    // Tilted down and turned, as the chase camera is.
    Camera* MakeCamera(const char* name = "Camera") {
        Object* object = world.CreateObject(name);
        object->SetPosition({1.0f, 5.0f, -10.0f});
        object->SetEulerAngles({20.0f, 30.0f, 0.0f});
        return object->Add<Camera>();
    }
    World world;
};

}  // namespace

TEST_F(CameraTest, ScreenToWorldAndBackGivesTheSamePoint) {
    const Camera* camera = MakeCamera();
    // Two opposite corners and one point off the centre, each at a different distance.
    const Vec3 screens[] = {
        {0.0f, 0.0f, 5.0f}, {1080.0f, 1920.0f, 50.0f}, {200.0f, 1500.0f, 12.5f}};
    for (const Vec3& screen : screens) {
        ExpectNear(camera->WorldToScreenPoint(camera->ScreenToWorldPoint(screen)), screen, 1e-2f,
                   "the two conversions must be inverses");
    }
}

TEST_F(CameraTest, ScreenCentreAtDistanceIsPositionPlusForwardTimesDistance) {
    const Camera* camera = MakeCamera();
    const Object& o = camera->object();
    ExpectNear(camera->ScreenToWorldPoint({540.0f, 960.0f, 8.0f}),
               o.position() + o.forward() * 8.0f, 1e-4f,
               "the centre of the screen lies on the forward axis");
}

TEST_F(CameraTest, FieldOfViewIsVerticalAndTheWidthFollowsTheScreensAspect) {
    world.input().SetScreenSize({1920.0f, 1080.0f});
    Camera* camera = world.CreateObject("Camera")->Add<Camera>();
    // Half of 90 degrees is 45, whose tangent is 1, so at distance 10 the view reaches 10 up and
    // 10 * 1920 / 1080 = 17.8 to the right.
    camera->fieldOfView = 90.0f;
    EXPECT_FLOAT_EQ(camera->aspect(), 1920.0f / 1080.0f);
    ExpectNear(camera->ScreenToWorldPoint({960.0f, 1080.0f, 10.0f}), {0.0f, 10.0f, 10.0f}, 1e-4f,
               "the top edge is half the vertical field of view up");
    ExpectNear(camera->ScreenToWorldPoint({1920.0f, 540.0f, 10.0f}),
               {10.0f * 1920.0f / 1080.0f, 0.0f, 10.0f}, 1e-3f,
               "the right edge is on the camera's right, as wide as the aspect makes it");
}

TEST_F(CameraTest, MatricesPutPointsWhereWorldToScreenSaysWithoutMirroring) {
    const Camera* camera = MakeCamera();
    const Object& o = camera->object();
    const Vec3 point = o.position() + o.forward() * 20.0f + o.right() * 3.0f + o.up() * 2.0f;
    const glm::vec4 clip =
        camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(point, 1.0f);
    const Vec3 screen = camera->WorldToScreenPoint(point);
    EXPECT_GT(screen.x, 540.0f) << "the camera's right is on the right of the screen";
    EXPECT_GT(screen.y, 960.0f);
    // Dividing by w gives -1 to 1 across the screen; adding 1 and halving gives 0 to 1, which the
    // screen size turns into pixels. A flipped axis would show up here.
    EXPECT_NEAR((clip.x / clip.w + 1.0f) * 0.5f * 1080.0f, screen.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1.0f) * 0.5f * 1920.0f, screen.y, 1e-2f);
    EXPECT_NEAR(screen.z, 20.0f, 1e-4f);
    EXPECT_LT(camera->WorldToScreenPoint(o.position() - o.forward()).z, 0.0f)
        << "behind the camera is a negative distance";
}

TEST_F(CameraTest, MainIsTheActiveTaggedCameraElseTheFirstActiveOne) {
    EXPECT_EQ(Camera::Main(world), nullptr);
    Camera* first = MakeCamera("First");
    Camera* tagged = MakeCamera("Tagged");
    tagged->object().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(world), tagged);
    // Switching off the object and disabling the component each take a camera out of the choice.
    tagged->object().SetActive(false);
    EXPECT_EQ(Camera::Main(world), first);
    first->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
}
