// Pictures from downloaded bytes: the whole picture must decode.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/platform/picture.h"

namespace kx {
namespace {

// Checks picture_size() on a shipped PNG and on inputs derived from it or typed in. The helper
// here reads a file whole in binary mode and gives an empty vector when it cannot be opened, which
// the first test rules out before decoding.
std::vector<uint8_t> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Picture, ASampleTileDecodesToItsSize) {
  auto bytes = read(std::string(KX_SOURCE_DIR) + "/content/config/pictures/more_games_1.png");
  ASSERT_FALSE(bytes.empty());
  std::string why;
  auto size = picture_size(bytes, &why);
  ASSERT_TRUE(size) << why;
  EXPECT_EQ(size->x, 200);
  EXPECT_EQ(size->y, 110);
}

TEST(Picture, BytesThatAreNoWholePictureAreRefused) {
  auto png = read(std::string(KX_SOURCE_DIR) + "/content/config/pictures/more_games_1.png");
  std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<uint8_t> text = {'<', 'h', 't', 'm', 'l', '>'};
  // A PNG header that claims 100000 x 100000 pixels.
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
  // Width sits at offset 16 and height at 20, high byte first: 0x000186A0 is 65536 + 34304 + 160 =
  // 100000.
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
  huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
  for (const auto* bytes : {&truncated, &text, &huge}) {
    std::string why;
    // A refusal must also give its reason.
    EXPECT_FALSE(picture_size(*bytes, &why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_FALSE(picture_size({}));
}

}  // namespace
}  // namespace kx
