/*
 * Loads scenes and sprite lists from test data and checks the Image, Text and Sprite values that
 * result. A scene names a sprite as text; loading turns the name into a pointer to a listed
 * Sprite, and the component's reflected field turns it back into the name when read. Faults in a
 * scene or a list must surface as a LoadError whose pointer gives the place in the JSON and whose
 * message names the culprit.
 */
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "tests/content_faults.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kx {
namespace {

std::string data(const std::string& file) {
  return std::string(KX_SOURCE_DIR) + "/tests/engine/ui/data/" + file;
}

class ImageTest : public testing::UiTest {};

TEST_F(ImageTest, ScenesNameSpritesAndTheValuesReadBackByName) {
  eng().load_scene_file(data("image.json"), "Image");
  Object* health = eng().find_path("Canvas/Health");
  // An ASSERT, not an EXPECT, because the lines below go through the pointer.
  ASSERT_NE(health, nullptr);
  auto* img = health->get_component<Image>();
  ASSERT_NE(img->sprite, nullptr);
  EXPECT_EQ(img->sprite, Sprite::find("HealthBar_Fill"));
  EXPECT_EQ(img->image_type, ImageType::Filled);
  EXPECT_EQ(img->fill_method, FillMethod::Horizontal);
  const ComponentType* t = img->type();
  EXPECT_EQ(t->find_any_field("sprite")->read(img).as_string(), "HealthBar_Fill");
  EXPECT_FLOAT_EQ(static_cast<float>(t->find_any_field("fillAmount")->read(img).as_number()), 0.5f);
  EXPECT_EQ(t->find_any_field("color")->read(img).as_color(), Color(1, 0, 0, 1));
  // Writing the field by name swaps the pointer for the sprite listed under that name; a name not
  // in the list throws instead of leaving the image without a picture.
  t->find_any_field("sprite")->write(img, Value::of("Coin"));
  EXPECT_EQ(img->sprite->name, "Coin");
  EXPECT_THROW(t->find_any_field("sprite")->write(img, Value::of("NoSuchPicture")), ValueError);

  auto* text = eng().find_path("Canvas/Label")->get_component<Text>();
  EXPECT_EQ(text->text, "GET MORE TIME NOW!");
  EXPECT_EQ(text->font_size, 24);
  EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);
}

TEST_F(ImageTest, AnUnknownSpriteFailsTheLoad) {
  // Caught by hand rather than with EXPECT_THROW, since both the pointer and the message of the
  // error are checked.
  try {
    eng().load_scene_file(data("unknown_sprite.json"), "Unknown");
    FAIL() << "loaded";
  } catch (const LoadError& e) {
    EXPECT_NE(e.pointer.find("sprite"), std::string::npos) << e.pointer;
    EXPECT_NE(std::string(e.what()).find("NoSuchPicture"), std::string::npos) << e.what();
  }
}

TEST_F(ImageTest, TheFillShownIsClampedAndOnlyForFilledImages) {
  // This image belongs to no object: shown_fill() needs only the image's own fields.
  Image img;
  img.fill_amount = 0.3f;
  EXPECT_EQ(img.shown_fill(), 1) << "a simple image shows all of its picture";
  img.image_type = ImageType::Filled;
  EXPECT_FLOAT_EQ(img.shown_fill(), 0.3f);
  img.fill_amount = 1.7f;
  EXPECT_EQ(img.shown_fill(), 1);
  img.fill_amount = -1;
  EXPECT_EQ(img.shown_fill(), 0);
}

TEST(SpriteList, TheGamesListLoads) {
  const Sprite* s = Sprite::find("UISprite");
  ASSERT_NE(s, nullptr);
  EXPECT_GT(s->size.x, 0);
  // Other tests here count on this name staying out of the list.
  EXPECT_EQ(Sprite::find("NoSuchPicture"), nullptr);
}

TEST(SpriteList, BrokenListsNameTheFileAndThePlace) {
  struct Case {
    const char* file;
    // Must match exactly. Indices start at 0, so /sprites/1/name is the name of the second entry:
    // of two equal names the later one is at fault.
    const char* pointer;
  };
  const Case cases[] = {
      {"sprites_duplicate.json", "/sprites/1/name"},
      {"sprites_bad_size.json", "/sprites/1/size"},
      {"sprites_unknown_key.json", "/sprites/0/sise"},
      {"buttons.json", "/objects"},  // not a sprite list at all
  };
  for (const Case& c : cases) {
    try {
      read_sprite_file(data(c.file));
      // ADD_FAILURE lets the loop go on to the remaining files, where FAIL would leave the test.
      ADD_FAILURE() << c.file << " was read";
    } catch (const LoadError& e) {
      EXPECT_EQ(e.pointer, c.pointer) << c.file;
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
  }
}

// Sprite lists are read by the one strict content reader: a key written twice or a file
// outside the content folder is refused like any other fault.
TEST_F(ImageTest, ABrokenSpriteFileNamesTheFilePointerAndExpectation) {
  const testing::ContentFault rows[] = {
      {"key twice", R"({"sprites": [{"name": "A", "name": "B"}]})", "/sprites/0/name", "a second \"name\""},
      {"a negative size", R"({"sprites": [{"name": "A", "size": [4, -1]}]})", "/sprites/0/size/1",
       "non-negative"},
      {"a file outside the content folder", R"({"sprites": [{"name": "A", "file": "../secret.png"}]})",
       "/sprites/0/file", "no \"..\""},
  };
  for (const testing::ContentFault& r : rows) {
    // temp_file() comes from the fixture, which is why this test uses ImageTest while its
    // neighbours need no engine.
    std::string path = temp_file("sprites.json");
    testing::expect_content_fault(r, path, [&] { read_sprite_file(path); });
  }
}

TEST(SpriteList, RunTimeSpritesUpdateInPlace) {
  const Sprite* a = Sprite::add("downloaded picture", {10, 20}, {1, 2, 3});
  const Sprite* b = Sprite::add("downloaded picture", {30, 40});
  // Adding under a known name returns the same Sprite with its size overwritten, so pointers
  // already held stay valid and see 30 x 40.
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->size, Vec2(30, 40));
  EXPECT_EQ(Sprite::find("downloaded picture"), a);
}

}  // namespace
}  // namespace kx
