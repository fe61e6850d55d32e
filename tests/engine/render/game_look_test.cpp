// How the game's own scenes look in a real window: the scope's lens, the player's view of
// the level, the mission list and the titles' contrast; and that every clip and picture
// the content names has something to play or draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/input/input.h"
#include "engine/render/builtin_pictures.h"
#include "engine/render/font.h"
#include "engine/scene/renderer.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/window_fixture.h"

namespace kx::testing {
namespace {

// Relative luminance of a colour (sRGB), as contrast ratios take it.
float luminance(Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float contrast(float a, float b) {
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

bool dark(Color c) {
  return c.r + c.g + c.b < 0.2f;
}

class GameLook : public WindowTest {
 protected:
  static void set_gun(int index) {
    const ComponentType* t = Registry::get().component("Upgradepage");
    ASSERT_NE(t, nullptr);
    const StaticFieldInfo* f = t->find_static_field("Gunindexvalue");
    ASSERT_NE(f, nullptr);
    *static_cast<int*>(f->address) = index;
  }
  // The sniper level seen through the scope, the mission's buttons off (they would stand
  // in the rays below).
  Picture scoped() {
    set_gun(3);  // a sniper rifle
    eng().load_scene_now("THEME1");
    return shoot(30, [&](int frame) {
      if (frame == 10) eng().find("Playersoldier")->send_message("Zoombuttonclicked", true);
      if (frame == 12) eng().find("Canvas/Controls")->set_active(false);
    });
  }
};

// The lens is round at any aspect: rays from the centre, off the reticle's lines, all meet
// the dark surround at one radius.
struct Aspect {
  const char* name;
  int width, height;
};

class ScopeLens : public GameLook, public ::testing::WithParamInterface<Aspect> {};

TEST_P(ScopeLens, IsRoundWhateverTheScreensShape) {
  KX_REQUIRE_DISPLAY();
  options_.width = GetParam().width;
  options_.height = GetParam().height;
  input().set_screen_size({static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)});
  Picture p = scoped();
  ASSERT_EQ(p.width, GetParam().width);
  const Vec2 c{p.width * 0.5f, p.height * 0.5f};
  const float limit = std::hypot(c.x, c.y);
  std::vector<float> radii;
  for (float deg : {25.0f, 65.0f, 115.0f, 155.0f, 205.0f, 245.0f, 295.0f, 335.0f}) {
    const float a = deg * kPi / 180;
    const Vec2 d{std::cos(a), std::sin(a)};
    float r = 20;
    // The first of three dark pixels in a row.
    for (int run = 0; r < limit && run < 3; r += 1) {
      const Vec2 q = c + d * r;
      if (q.x < 0 || q.y < 0 || q.x >= p.width || q.y >= p.height) break;
      run = dark(p.at(static_cast<int>(q.x), static_cast<int>(q.y))) ? run + 1 : 0;
    }
    radii.push_back(r);
  }
  const auto [lo, hi] = std::minmax_element(radii.begin(), radii.end());
  const float side = static_cast<float>(std::min(p.width, p.height));
  EXPECT_LT(*hi - *lo, side * 0.03f) << "the lens is not round: its edge lies between " << *lo << " and "
                                     << *hi << " pixels from the centre";
  EXPECT_GT(*lo, side * 0.4f) << "the lens is far smaller than the screen allows";
  EXPECT_LT(*hi, side * 0.5f) << "the lens runs off the screen";
}

INSTANTIATE_TEST_SUITE_P(Screens, ScopeLens,
                         ::testing::Values(Aspect{"wide_16_9", 1280, 720}, Aspect{"square_4_3", 1024, 768}),
                         [](const auto& info) { return case_name(info.param.name); });

// The player's own body never covers the middle of the view: painted a colour nothing else
// has, it must not show in the centre half of the screen (the gun in hand may).
TEST_F(GameLook, ThePlayersBodyStaysOutOfTheMiddleOfTheView) {
  KX_REQUIRE_DISPLAY();
  set_gun(0);
  eng().load_scene_now("THEME1");
  const Color marker{1, 0, 1, 1};
  Object* body = eng().find("Playersoldier/Body");
  ASSERT_NE(body, nullptr);
  int painted = 0;
  for (MeshRenderer* r : eng().find_components<MeshRenderer>()) {
    Object* o = &r->object();
    bool in_body = false, in_hand = false;
    for (Object* a = o; a; a = a->parent_object()) {
      in_body = in_body || a == body;
      in_hand = in_hand || a->name() == "Guns";
    }
    if (!in_body || in_hand) continue;
    for (Material& m : r->materials) m.color = marker;
    ++painted;
  }
  ASSERT_GT(painted, 0) << "found no renderer of the player's body";
  Picture p = shoot(20, [&](int frame) {
    if (frame == 2) eng().find("Canvas")->set_active(false);
  });
  const Rect centre{{p.width * 0.25f, p.height * 0.25f}, {p.width * 0.5f, p.height * 0.5f}};
  int hits = 0;
  for (int y = static_cast<int>(centre.min.y); y < static_cast<int>(centre.max().y); ++y)
    for (int x = static_cast<int>(centre.min.x); x < static_cast<int>(centre.max().x); ++x) {
      Color k = p.at(x, y);
      hits += k.r > 0.5f && k.b > 0.5f && k.g < 0.25f;
    }
  EXPECT_LT(hits, 20) << hits << " pixels of the player's own body in the centre half of the view";
}

// The level's ground is textured: the lower left of the open view (left of the gun, the
// display switched off) has many more colours than the same view with the ground's
// texture taken off, which only light and fog shade.
TEST_F(GameLook, TheGroundIsTextured) {
  KX_REQUIRE_DISPLAY();
  set_gun(0);
  auto lower_left_colours = [&](bool bare) {
    eng().load_scene_now("THEME1");
    if (bare)
      for (Material& m : eng().find("Ground")->get_component<MeshRenderer>()->materials)
        m.main_texture.clear();
    Picture p = shoot(20, [&](int frame) {
      if (frame == 2) eng().find("Canvas")->set_active(false);
    });
    return p.colours({{0, 0}, {p.width * 0.45f, p.height * 0.4f}});
  };
  const int textured = lower_left_colours(false), bare = lower_left_colours(true);
  EXPECT_GT(textured, 3 * bare) << "the ground looks flat: " << textured << " colours, " << bare
                                << " without its texture";
  EXPECT_GT(textured, 30);
}

// How much neighbouring pixels of a rectangle differ, on average (0 to 3): textures and
// models make a picture rough, plain shaded faces smooth.
float roughness(const Picture& p, const Rect& r) {
  double sum = 0;
  long n = 0;
  for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max().y); ++y)
    for (int x = static_cast<int>(r.min.x); x + 1 < static_cast<int>(r.max().x); ++x) {
      const Color a = p.at(x, y), b = p.at(x + 1, y);
      sum += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
      ++n;
    }
  return n ? static_cast<float>(sum / static_cast<double>(n)) : 0;
}

// The third-person levels are drawn textured, with models: the lower half of the view
// (street, cover, cars, soldiers; the display switched off) has many colours, and its left
// side far more detail from pixel to pixel than the same view with every texture of the
// scene taken off.
TEST_F(GameLook, TheThirdPersonLevelsAreTextured) {
  KX_REQUIRE_DISPLAY();
  for (const char* level : {"1_AbandonedCity/1", "2_RuinedHarbour/1"}) {
    SCOPED_TRACE(level);
    auto lower_half = [&](bool bare) {
      eng().load_scene_now(level);
      if (bare)
        for (MeshRenderer* r : eng().find_components<MeshRenderer>())
          for (Material& m : r->materials) m.main_texture.clear();
      Picture p = shoot(20, [&](int frame) {
        if (frame == 2) eng().find("Canvas")->set_active(false);
      });
      const Rect half{{0, 0}, {static_cast<float>(p.width), p.height * 0.5f}};
      // Left of the player's own model, which is the same either way.
      const Rect street{{0, 0}, {p.width * 0.33f, p.height * 0.5f}};
      return std::pair{p.colours(half), roughness(p, street)};
    };
    const auto [colours, rough] = lower_half(false);
    const auto [bare_colours, bare_rough] = lower_half(true);
    EXPECT_GT(colours, 300);
    EXPECT_GT(colours, bare_colours);
    EXPECT_GT(rough, 1.5f * bare_rough) << "the level looks flat: " << rough << " from pixel to pixel, "
                                        << bare_rough << " without its textures";
  }
}

// At a render scale below 1 the 3D view is drawn smaller and stretched over the window:
// the same picture, a little softer, with the display drawn over it at full size.
TEST_F(GameLook, ARenderScaleKeepsThePictureAndTheDisplay) {
  KX_REQUIRE_DISPLAY();
  struct Shot {
    Color sky, street;
    int street_colours;
  };
  auto shot = [&](float scale) {
    options_.render_scale = scale;
    set_gun(0);
    eng().load_scene_now("THEME1");
    Picture p = shoot(20);
    for (const char* path : {"Canvas/Hud/Timer", "Canvas/Controls/Fire", "Canvas/Controls/Pause"})
      expect_drawn(p, path);
    const Rect sky{{p.width * 0.3f, p.height * 0.75f}, {p.width * 0.3f, p.height * 0.1f}};
    const Rect ground{{p.width * 0.05f, p.height * 0.25f}, {p.width * 0.3f, p.height * 0.15f}};
    return Shot{p.mean(sky), p.mean(ground), p.colours(ground)};
  };
  const Shot full = shot(1), half = shot(0.5f);
  for (auto [a, b] : {std::pair{full.sky, half.sky}, std::pair{full.street, half.street}}) {
    EXPECT_NEAR(a.r, b.r, 0.06f);
    EXPECT_NEAR(a.g, b.g, 0.06f);
    EXPECT_NEAR(a.b, b.b, 0.06f);
  }
  EXPECT_GT(half.street_colours * 2, full.street_colours) << "the scaled view lost its texture";
}

// Locked and unlocked missions look different on the mission list, opened from the menu
// with the mouse: a locked one is darker and shows its lock, an open one its play badge.
TEST_F(GameLook, LockedAndUnlockedMissionsLookDifferent) {
  KX_REQUIRE_DISPLAY();
  eng().load_scene_now("Menu");
  Vec2 play;
  Picture p = shoot(120, [&](int frame) {
    if (frame == 20) {
      play = *ui_screen_center(*eng().find("Canvas/Menupage/Missions"));
      push_mouse(play, true);
    }
    if (frame == 23) push_mouse(play, false);
  });
  const std::string list = "Canvas/Missionselectionpage/Missionlist/";
  ASSERT_TRUE(eng().find("Canvas/Missionselectionpage")->active_in_hierarchy())
      << "the mission list did not open";
  ASSERT_FALSE(eng().find(list + "Mission 1/Lock")->active_in_hierarchy())
      << "a new player's first mission is locked";
  ASSERT_TRUE(eng().find(list + "Mission 2/Lock")->active_in_hierarchy());
  expect_drawn(p, list + "Mission 2/Lock");
  expect_drawn(p, list + "Mission 1/Unlock");
  const Color a = p.mean(rect_of(list + "Mission 1")), b = p.mean(rect_of(list + "Mission 2"));
  const float diff = std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  EXPECT_GT(diff, 0.1f) << "mission 1 (open) and mission 2 (locked) look alike: mean colours " << a.r << ","
                        << a.g << "," << a.b << " and " << b.r << "," << b.g << "," << b.b;
  EXPECT_GT(luminance(a), luminance(b)) << "the locked mission is not the darker one";
}

// Every mission of the list shows whole on the screen, apart from the others, the title and
// the scroll bar, with its name inside its button; an open mission shows its name and play
// badge, a locked one its lock, down to the last row, and a click chooses only open ones.
TEST_F(GameLook, EveryMissionOfTheListShowsWholeOnTheScreen) {
  KX_REQUIRE_DISPLAY();
  options_.fixed_step = true;  // the page's timing in frames, however fast the display draws
  prefs().set_int("TotalmissionsunlockedCounterkorvantix", 16);
  eng().load_scene_now("Menu");
  Picture p = shoot(80, [&](int frame) {
    if (frame == 5) eng().find("Canvas/Missionselectionpage")->send_message("Missionselectionup", true);
  });
  const std::string list = "Canvas/Missionselectionpage/Missionlist/";
  const int missions = 20;
  ASSERT_EQ(eng().find(list + "Mission 21"), nullptr);
  const Rect screen{{0, 0}, {static_cast<float>(p.width), static_cast<float>(p.height)}};
  auto inside = [](const Rect& inner, const Rect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max().x <= outer.max().x &&
           inner.max().y <= outer.max().y;
  };
  auto apart = [](const Rect& a, const Rect& b) {
    return a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y || b.max().y <= a.min.y;
  };
  std::vector<Rect> buttons;
  for (int m = 1; m <= missions; ++m) {
    const std::string button = list + "Mission " + std::to_string(m);
    SCOPED_TRACE(button);
    const Rect r = rect_of(button);
    EXPECT_TRUE(inside(r, screen));
    EXPECT_TRUE(inside(rect_of(button + "/Number"), r));
    EXPECT_TRUE(apart(r, rect_of("Canvas/Missionselectionpage/Title")));
    EXPECT_TRUE(apart(r, rect_of("Canvas/Missionselectionpage/Scrollbar")));
    for (const Rect& other : buttons) EXPECT_TRUE(apart(r, other));
    buttons.push_back(r);
    if (m <= 16) expect_drawn(p, button + "/Number");  // a lock covers the whole button
  }
  expect_drawn(p, list + "Mission 16/Unlock");
  expect_drawn(p, list + "Mission 17/Lock");
  expect_drawn(p, list + "Mission 20/Lock");
  EXPECT_GT(luminance(p.mean(rect_of(list + "Mission 16"))), luminance(p.mean(rect_of(list + "Mission 17"))))
      << "the locked mission 17 is not darker than the open mission 16";

  // A click on the locked 17 chooses nothing; one on 16 chooses it and opens the gun page.
  const ComponentType* ui = Registry::get().component("UIcontrol");
  ASSERT_NE(ui, nullptr);
  const StaticFieldInfo* chosen = ui->find_static_field("Levelselected");
  ASSERT_NE(chosen, nullptr);
  const Vec2 locked = *ui_screen_center(*eng().find(list + "Mission 17"));
  const Vec2 open = *ui_screen_center(*eng().find(list + "Mission 16"));
  shoot(90, [&](int frame) {
    if (frame == 2) push_mouse(locked, true);
    if (frame == 4) push_mouse(locked, false);
    if (frame == 10) {
      EXPECT_NE(*static_cast<int*>(chosen->address), 17);
    }
    if (frame == 12) push_mouse(open, true);
    if (frame == 14) push_mouse(open, false);
  });
  EXPECT_EQ(*static_cast<int*>(chosen->address), 16);
  EXPECT_TRUE(eng().find("Canvas/Upgradepage")->active_in_hierarchy()) << "the gun page did not open";
}

// Titles stand out from what is behind them: a contrast of at least 4.5:1 between the text
// colour and the background in its rectangle (the brighter tenth of it for light text, the
// darker tenth for dark text), the background taken with the title hidden.
struct TitleCase {
  const char* name;
  const char* scene;
  const char* open_target;  // an object to send `open_op` to, or nullptr
  const char* open_op;
  const char* title;
};

class TitleContrast : public GameLook, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleContrast, IsAtLeastFourAndAHalfToOne) {
  KX_REQUIRE_DISPLAY();
  const TitleCase& tc = GetParam();
  set_gun(3);
  eng().load_scene_now(tc.scene);
  auto open = [&](int frame) {
    if (frame == 5 && tc.open_target) eng().find(tc.open_target)->send_message(tc.open_op, true);
  };
  Picture with_title = shoot(50, open);
  Object* title = eng().find(tc.title);
  ASSERT_NE(title, nullptr) << tc.title;
  ASSERT_TRUE(title->active_in_hierarchy()) << tc.title << " is not showing";
  const Rect r = rect_of(tc.title);
  expect_drawn(with_title, tc.title);
  Text* text = title->get_component<Text>();
  ASSERT_NE(text, nullptr);
  const Color ink = text->color;
  const std::string words = text->text;
  // The same moment again with the title's letters transparent.
  eng().load_scene_now(tc.scene);
  Picture behind = shoot(50, [&](int frame) {
    open(frame);
    if (frame == 6) eng().find(tc.title)->get_component<Text>()->color.a = 0;
  });
  std::vector<float> lums;
  for (int y = std::max(0, static_cast<int>(r.min.y));
       y < std::min(behind.height, static_cast<int>(r.max().y)); ++y)
    for (int x = std::max(0, static_cast<int>(r.min.x));
         x < std::min(behind.width, static_cast<int>(r.max().x)); ++x)
      lums.push_back(luminance(behind.at(x, y)));
  ASSERT_FALSE(lums.empty());
  std::sort(lums.begin(), lums.end());
  const float text_lum = luminance(ink);
  const bool light_text = text_lum > lums[lums.size() / 2];
  const float worst = light_text ? lums[lums.size() * 9 / 10] : lums[lums.size() / 10];
  EXPECT_GE(contrast(text_lum, worst), 4.5f) << tc.title << ": \"" << words << "\" against its background";
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleContrast,
    ::testing::Values(
        TitleCase{"menu", "Menu", nullptr, nullptr, "Canvas/Menupage/Title"},
        TitleCase{"mission_list", "Menu", "Canvas/Missionselectionpage", "Missionselectionup",
                  "Canvas/Missionselectionpage/Title"},
        TitleCase{"gun_shop", "Menu", "Canvas/Upgradepage", "Upgradeup", "Canvas/Upgradepage/Title"},
        TitleCase{"result_kills", "THEME1", "Controller", "ShowLevelComplete", "Canvas/Result/Killslabel"}),
    [](const auto& info) { return case_name(info.param.name); });

// Every clip has a sound file, and every picture a file, an icon the icon font has, or the
// drawn scope; clips that scenes and templates name by text (fire sounds, clip lists) are
// clips of the list.
TEST(PackagedContent, EveryClipAndPictureHasSomethingToPlayOrDraw) {
  AudioClip::find("");
  Sprite::find("");
  for (const auto& [name, clip] : Catalogue<AudioClip>::get().items()) {
    const std::string own = clip->file_path();
    const std::string packaged = content_dir() + "/sounds/" + name + ".wav";
    EXPECT_TRUE((!own.empty() && std::filesystem::exists(own)) || std::filesystem::exists(packaged))
        << "the clip " << name << " has no sound file";
  }
  std::vector<uint32_t> icons;
  for (const auto& [name, s] : Catalogue<Sprite>::get().items())
    if (s->icon) icons.push_back(s->icon);
  const IconFont font = IconFont::load(IconFont::packaged_path(), icons);
  for (const auto& [name, s] : Catalogue<Sprite>::get().items()) {
    if (!s->file.empty()) {
      EXPECT_TRUE(std::filesystem::exists(content_dir() + "/" + s->file)) << name << ": no file " << s->file;
    }
    if (s->icon) {
      EXPECT_TRUE(font.has(s->icon)) << name << ": the icon font has no glyph " << std::hex << s->icon;
    }
    if (s->file.empty() && !s->icon) {
      EXPECT_EQ(builtin_picture_for(name), BuiltinPicture::Scope)
          << name << " has neither a file nor an icon";
    }
  }
  // Clip names written as text in the content: members whose key speaks of a sound or a clip.
  std::set<std::string> named;
  auto walk = [&](auto&& self, const nlohmann::json& j, const std::string& key) -> void {
    std::string k = key;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return std::tolower(ch); });
    const bool about_sound = k.find("sound") != std::string::npos || k.find("clip") != std::string::npos;
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) self(self, it.value(), it.key());
    } else if (j.is_array()) {
      for (const auto& e : j) self(self, e, key);
    } else if (j.is_string() && about_sound && !j.get<std::string>().empty()) {
      named.insert(j.get<std::string>());
    }
  };
  for (const char* folder : {"/scenes", "/templates"})
    for (const auto& f : std::filesystem::directory_iterator(content_dir() + folder)) {
      if (f.path().extension() != ".json") continue;
      std::ifstream in(f.path());
      walk(walk, nlohmann::json::parse(in), "");
    }
  EXPECT_GT(named.size(), 5u);
  for (const std::string& n : named) EXPECT_NE(AudioClip::find(n), nullptr) << "no clip named " << n;
}

}  // namespace
}  // namespace kx::testing
