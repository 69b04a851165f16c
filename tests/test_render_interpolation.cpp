// Pictures drawn between two steps: the world is placed between where it stood when the step
// began and where it stands now; jumps are never drawn half-way.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Runtime.h"
#include "engine/render/HeadlessRenderDevice.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using eng::Vec2;

class RenderBetweenSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::RegisterEngineComponents();
    world_.AddSystem(&render_);
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 255);
    sprite_.texture = device_.CreateTexture(16, 16, pixels.data());
    sprite_.rect = {0, 0, 16, 16};
    sprite_.id = 1;
    camera_ = world_.CreateObject("Main Camera");
    camera_->setTag("MainCamera");
    camera_->Add<eng::Camera>();
    figure_ = world_.CreateObject("Figure")->Add<eng::SpriteRenderer>();
    figure_->sprite = &sprite_;
    device_.SetRecording(true);
  }
  void TearDown() override { world_.Clear(); }

  // The canvas x of the figure's centre in a picture at `alpha`.
  float FigureX(float alpha) {
    render_.Draw(world_, alpha);
    const auto& draws = device_.RecordedSprites();
    EXPECT_EQ(draws.size(), 1u);
    return draws.empty() ? -1 : draws[0].centre.x;
  }
  static float CanvasX(float figure, float camera) {
    return 427 + (figure - camera) * eng::kCanvasPixelsPerUnit;
  }

  eng::HeadlessRenderDevice device_;
  eng::SpriteCatalogue sprites_;
  eng::RenderSystem render_{device_, sprites_, nullptr};
  eng::World world_;
  eng::Sprite sprite_;
  eng::GameObject* camera_ = nullptr;
  eng::SpriteRenderer* figure_ = nullptr;
};

TEST_F(RenderBetweenSteps, DrawsTheFigureAndTheCameraBetweenTheirPlaces) {
  render_.BeginStep();
  figure_->gameObject().setPosition({0.5f, 0});
  camera_->setPosition({0.25f, 0});
  struct Case {
    float alpha;
    float figure, camera;
  } cases[] = {{0, 0, 0}, {1, 0.5f, 0.25f}, {2, 0.5f, 0.25f}, {0.5f, 0.25f, 0.125f}};
  for (const Case& c : cases)
    EXPECT_NEAR(FigureX(c.alpha), CanvasX(c.figure, c.camera), 0.01f) << c.alpha;
  EXPECT_EQ(render_.picturesThisStep(), 4);
  render_.BeginStep();
  EXPECT_EQ(render_.picturesBeforeStep(), 4);
  EXPECT_EQ(render_.alphaBeforeStep(), 0.5f) << "the last picture's";
  // Standing still, every picture of the next step is the same.
  EXPECT_NEAR(FigureX(0.3f), CanvasX(0.5f, 0.25f), 0.01f);
  render_.BeginStep();
  render_.BeginStep();
  EXPECT_EQ(render_.picturesBeforeStep(), 0);
  EXPECT_EQ(render_.alphaBeforeStep(), 1.0f) << "no picture between the last two steps";
}

TEST_F(RenderBetweenSteps, AJumpIsDrawnAtItsNewPlaceInTheFirstPicture) {
  struct Case {
    const char* what;
    std::function<void()> jump;
    float figure, camera;  // where the first picture after the step must show them
  };
  const Case cases[] = {
      {"a respawn far away",
       [&] {
         figure_->gameObject().setPosition({2, 0});
       },
       2, 0},
      {"a camera cut",
       [&] {
         camera_->setPosition({-1.5f, 0});
       },
       0, -1.5f},
      {"an object enabled in the step",
       [&] {
         figure_->setEnabled(false);
         render_.BeginStep();
         figure_->setEnabled(true);
         figure_->gameObject().setPosition({0.5f, 0});
       },
       0.5f, 0},
      {"an object made in the step",
       [&] {
         figure_->setEnabled(false);  // out of the picture: only the new one is drawn
         auto* fresh = world_.CreateObject("Fresh")->Add<eng::SpriteRenderer>();
         fresh->sprite = &sprite_;
         fresh->gameObject().setPosition({0.5f, 0});
       },
       0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    figure_->setEnabled(true);
    figure_->gameObject().setPosition({0, 0});
    camera_->setPosition({0, 0});
    render_.BeginStep();
    c.jump();
    EXPECT_NEAR(FigureX(0), CanvasX(c.figure, c.camera), 0.01f);
  }
}

}  // namespace
