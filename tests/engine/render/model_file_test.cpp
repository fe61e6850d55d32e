// Models composed of primitives (content/models): parts placed, turned, scaled and tinted;
// every fault of a model file named where it is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/mesh.h"
#include "engine/render/model_file.h"
#include "engine/render/scene_renderer.h"
#include "tests/content_faults.h"
#include "tests/engine_fixture.h"

namespace kx {
namespace {

// A file of this process's own, so that tests running side by side do not share it.
std::string temp_file(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kx_" + std::to_string(getpid()) + "_" + name)).string();
}

// Runs from large to small, with the mesh of make_mesh as the yardstick: detail may fall as the
// size falls, but the extent may not.
TEST(ModelFile, SmallRoundPartsHaveFewerFacetsAndTheSameExtent) {
  for (const char* shape : {"sphere", "capsule", "cylinder"}) {
    SCOPED_TRACE(shape);
    size_t last = 0;
    for (float size : {2.0f, 1.0f, 0.8f, 0.5f, 0.1f}) {
      SCOPED_TRACE(size);
      const MeshData m = model_part_mesh(shape, size);
      const MeshData full = make_mesh(shape);
      if (size >= 1) {
        EXPECT_EQ(m.indices.size(), full.indices.size());
      }
      // Zero means no earlier size has been measured yet. After that a smaller part may keep the
      // same number of indices but never have more.
      if (last) {
        EXPECT_LE(m.indices.size(), last);
      }
      last = m.indices.size();
      // Three indices make one triangle, so this asks for at least 24 triangles, or 72 indices.
      EXPECT_GE(m.indices.size(), 3 * 24u) << "still round";
      for (int i = 0; i < 3; ++i) {
        // The size picks the detail only and does not scale the mesh, so even the 0.1 part is
        // compared with the full bounds. The tolerance leaves room for coarser facets that fall
        // just short of the true curve.
        EXPECT_NEAR(m.bounds_min[i], full.bounds_min[i], 0.02f);
        EXPECT_NEAR(m.bounds_max[i], full.bounds_max[i], 0.02f);
      }
    }
    // Here last holds the count for size 0.1. Multiplying both sides keeps the test in whole
    // numbers: with 900 indices in the full mesh, the small one must have fewer than 600.
    EXPECT_LT(last * 3, make_mesh(shape).indices.size() * 2) << "a small part is cheaper by a third at least";
  }
  // A box has no curve to simplify, so its size must not change it.
  EXPECT_EQ(model_part_mesh("box", 0.1f).indices.size(), make_box().indices.size());
}

// Far away a model of many parts is drawn as its bounding box in the mean of its colours,
// each part's colour weighed by its surface.
TEST(ModelFile, TheFarLookIsTheBoundingBoxInTheMeanColour) {
  MeshData m;
  m.append(make_box(), {0, 0.5f, 0}, Quat::identity(), {2, 1, 1}, Color{1, 0, 0, 1});  // 10 square units
  m.append(make_box(), {0, 2, 0}, Quat::identity(), {1, 1, 1}, Color{0, 0, 1, 1});     // 6 square units
  m.compute_bounds();
  const MeshData far = SceneRenderer::far_look(m);
  // Two boxes went in and the indices of a single one come out, so the parts are replaced and not
  // merely recoloured.
  EXPECT_EQ(far.indices.size(), make_box().indices.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(far.bounds_min[i], m.bounds_min[i], 1e-5f);
    EXPECT_NEAR(far.bounds_max[i], m.bounds_max[i], 1e-5f);
  }
  const Color c = far.vertices.front().color;
  // Weighed by surface, red is 10 / 16 = 0.625 and blue 6 / 16 = 0.375. An unweighted mean of the
  // two parts would give 0.5 for both and fail here.
  EXPECT_NEAR(c.r, 10.0f / 16, 1e-4f);
  EXPECT_NEAR(c.g, 0, 1e-4f);
  EXPECT_NEAR(c.b, 6.0f / 16, 1e-4f);
  EXPECT_NEAR(c.a, 1, 1e-4f);
  for (const MeshVertex& v : far.vertices) EXPECT_EQ(v.color, c);
}

TEST(ModelFile, PartsArePlacedScaledAndTintedIntoOneMesh) {
  const std::string path = temp_file("model_parts.json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is read.
  std::ofstream(path) << R"({"parts": [
    {"shape": "box", "position": [0, 0.5, 0], "scale": [2, 1, 1], "color": [1, 0, 0, 1]},
    {"shape": "box", "position": [0, 2, 0], "rotation": [0, 0, 90], "scale": [1, 2, 1]}]})";
  const MeshData m = read_model_file(path);
  const MeshData box = make_box();
  ASSERT_EQ(m.vertices.size(), 2 * box.vertices.size());
  EXPECT_EQ(m.indices.size(), 2 * box.indices.size());
  // The first box spans x -1..1 and y 0..1; the second, turned a quarter round Z, spans
  // x -1..1 and y 1.5..2.5.
  EXPECT_NEAR(m.bounds_min.x, -1, 1e-4);
  EXPECT_NEAR(m.bounds_max.x, 1, 1e-4);
  EXPECT_NEAR(m.bounds_min.y, 0, 1e-4);
  // This tells the order of the transforms. Scaled first, the second box is 2 high, and the turn
  // lays it on its side, 1 high around y 2. Turned first and then scaled, it would reach up to y
  // 3.
  EXPECT_NEAR(m.bounds_max.y, 2.5, 1e-4);
  EXPECT_NEAR(m.bounds_max.z, 0.5, 1e-4);
  // Parts are appended in the order of the file, so the front vertex belongs to the first box and
  // the back one to the second.
  const MeshVertex& first = m.vertices.front();
  const MeshVertex& last = m.vertices.back();
  EXPECT_EQ(first.color, Color(1, 0, 0, 1)) << "the first part's tint";
  EXPECT_EQ(last.color, Color::white()) << "a part without a colour keeps the material's";
  std::filesystem::remove(path);
}

class ModelFileFaults : public ::testing::TestWithParam<testing::ContentFault> {};

TEST_P(ModelFileFaults, NameTheFileThePlaceAndWhatWasExpected) {
  const std::string path = temp_file("model_fault.json");
  testing::expect_content_fault(GetParam(), path, [&] { read_model_file(path); });
  std::filesystem::remove(path);
}

// Each row gives a name, the file's text, the place of the fault and a piece of what was expected.
// Places count parts from zero, so /parts/1/color is the second part's colour; the place is empty
// when the fault concerns the whole model.
INSTANTIATE_TEST_SUITE_P(
    Rows, ModelFileFaults,
    ::testing::Values(
        testing::ContentFault{"not an object", "[1]", "", "a model"},
        testing::ContentFault{"no parts", "{}", "", "\"parts\""},
        testing::ContentFault{"unknown top key", R"({"parts": [{"shape": "box"}], "name": "x"})", "/name",
                              "parts"},
        testing::ContentFault{"empty part list", R"({"parts": []})", "/parts", "at least one part"},
        testing::ContentFault{"unknown shape", R"({"parts": [{"shape": "cone"}]})", "/parts/0/shape",
                              "box, sphere"},
        testing::ContentFault{"unknown part key", R"({"parts": [{"shape": "box", "size": 2}]})",
                              "/parts/0/size", "shape"},
        testing::ContentFault{"short position", R"({"parts": [{"shape": "box", "position": [1, 2]}]})",
                              "/parts/0/position", "[x, y, z]"},
        testing::ContentFault{"text in a scale", R"({"parts": [{"shape": "box", "scale": [1, "a", 1]}]})",
                              "/parts/0/scale/1", "[x, y, z]"},
        testing::ContentFault{"colour of three",
                              R"({"parts": [{"shape": "box"}, {"shape": "box", "color": [1, 1, 1]}]})",
                              "/parts/1/color", "[r, g, b, a]"},
        testing::ContentFault{"key twice", R"({"parts": [{"shape": "box", "shape": "sphere"}]})",
                              "/parts/0/shape", "each key once"}),
    [](const auto& info) { return testing::case_name(info.param.what); });

// The name "x" serves only to find the folder. Every entry there is read whatever its extension,
// so anything but a model put in it fails this test.
TEST(ModelFile, EveryPackagedModelReads) {
  int models = 0;
  for (const auto& f :
       std::filesystem::directory_iterator(std::filesystem::path(model_file_path("x")).parent_path())) {
    EXPECT_NO_THROW(read_model_file(f.path().string())) << f.path();
    ++models;
  }
  // Without a minimum, a folder that had lost its models would pass, since the loop would have
  // little or nothing to check.
  EXPECT_GT(models, 20);
}

}  // namespace
}  // namespace kx
