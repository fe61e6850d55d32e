// The notice: a banner across the top over every canvas, hidden by a tap, and a final
// notice over the whole screen whose tap ends the run.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/notice.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kx::testing {
namespace {

using Notice = UiTest;

TEST_F(Notice, ABannerCoversTheTopOverEveryCanvasAndATapHidesIt) {
  Canvas* game = make_canvas("Canvas", 30000);
  Object* pause = place(game->object(), "Pause", {0, 0}, {1280, 720});
  pause->add_component<Image>();
  pause->add_component<Button>();
  show_notice("Progress could not be saved.");
  frames();
  EXPECT_EQ(notice_text(), "Progress could not be saved.");
  std::optional<Rect> band = ui_screen_rect(*eng().find("Notice/Band"));
  ASSERT_TRUE(band);
  EXPECT_NEAR(band->max().y, 720, 0.5f);
  EXPECT_NEAR(band->min.x, 0, 0.5f);
  EXPECT_NEAR(band->max().x, 1280, 0.5f);
  EXPECT_GT(band->min.y, 500);  // the game below stays in reach
  EXPECT_EQ(ui_hit_test({640, 700}), eng().find("Notice/Band"));
  EXPECT_EQ(ui_hit_test({640, 300}), pause);

  // Kept across scene loads, shown again with a new text.
  eng().load_scene_file(std::string(KX_SOURCE_DIR) + "/tests/engine/ui/data/image.json", "Image");
  frames();
  EXPECT_EQ(notice_text(), "Progress could not be saved.");
  show_notice("Again.");
  frames();
  EXPECT_EQ(notice_text(), "Again.");
  tap({640, 700});
  EXPECT_EQ(notice_text(), "");
  EXPECT_FALSE(eng().quit_requested);
}

TEST_F(Notice, AFinalNoticeCoversTheScreenAndATapEndsTheRun) {
  show_notice("The game cannot start.", NoticeKind::Final);
  frames();
  std::optional<Rect> band = ui_screen_rect(*eng().find("Notice/Band"));
  ASSERT_TRUE(band);
  EXPECT_NEAR(band->min.y, 0, 0.5f);
  EXPECT_NEAR(band->max().y, 720, 0.5f);
  EXPECT_FALSE(eng().quit_requested);
  tap({100, 100});
  EXPECT_TRUE(eng().quit_requested);
}

}  // namespace
}  // namespace kx::testing
