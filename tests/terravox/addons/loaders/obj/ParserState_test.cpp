/*
 * Checks how ParserState::addFace turns each corner's index texts into the flat per-corner float
 * lists of the current object's geometry. Positive indices count from 1 and negative ones count
 * back from the end of the lists filled so far. An empty or absent uv text means no uv, and absent
 * normal texts yield a computed face normal. A face whose corners disagree on having a normal, or
 * that names a vertex past the end, throws and adds nothing.
 */
#include "terravox/addons/loaders/ParserState.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace terravox::addons {
namespace {

std::vector<float> valuesOf(const detail::FloatBlockList& list) {
  std::vector<float> values(list.size());
  list.copyTo(values.data());
  return values;
}

// One triangle from its corners' index texts, as the OBJ reader hands them over.
TEST(ParserStateTest, AddFaceResolvesEachCornersTexts) {
  ParserState state;
  for (const double value : {0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0}) state.vertices.push_back(value);
  for (const double value : {0.5, 0.25}) state.uvs.push_back(value);
  for (const double value : {0.0, 1.0, 0.0}) state.normals.push_back(value);

  // Worked through: with three vertices, "-2" resolves to the second, (2, 0, 0), and "-1" to the
  // only uv. No normal texts are given, so the stored (0, 1, 0) goes unused and each corner gets
  // the face normal (0, 0, 1) of the counter-clockwise triangle.
  state.addFace("1", "-2", "3", "1", "-1", "1", std::nullopt, std::nullopt, std::nullopt);
  EXPECT_EQ(valuesOf(state.object->geometry.vertices), (std::vector<float>{0, 0, 0, 2, 0, 0, 0, 2, 0}));
  EXPECT_EQ(valuesOf(state.object->geometry.uvs), (std::vector<float>{0.5f, 0.25f, 0.5f, 0.25f, 0.5f, 0.25f}));
  EXPECT_EQ(valuesOf(state.object->geometry.normals), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_TRUE(state.object->geometry.hasUVIndices);

  // The uv part written empty counts as none; the first corner's normal obliges the others.
  state.addFace("1", "2", "3", "", "", "", "1", "1", "1");
  // 18 = 9 floats from the first face plus 9 from this one, whose corners take the stored normal
  // (0, 1, 0).
  EXPECT_EQ(valuesOf(state.object->geometry.normals).size(), 18u);
  EXPECT_THROW(state.addFace("1", "2", "3", std::nullopt, std::nullopt, std::nullopt, "1", std::nullopt, "1"),
               std::invalid_argument);
  EXPECT_THROW(state.addFace("1", "2", "4", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt),
               std::out_of_range);
  // 18 floats means exactly the two faces that succeeded.
  EXPECT_EQ(state.object->geometry.vertices.size(), 18u) << "a failing face adds nothing";
}

}  // namespace
}  // namespace terravox::addons
