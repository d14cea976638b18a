/*
 * Builds the pack's blocky person from a fixed skeleton table, a list of boxes each bound to one
 * bone and textured from cells of a 256 by 256 atlas, and a table of keyframed clips.
 * personTexture paints that atlas from an Outfit and draws its grain from the Random. personModel
 * turns the tables into a ModelSpec with one textured material and hands it to writeModel. The
 * Cell numbers tie the two together: cellRect maps a cell to texture coordinates and personTexture
 * paints the same cell at the same place, so the enum order and both layouts must change together.
 */
#include "People.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "ModelWriter.h"

namespace assetpack {

namespace {

// Atlas cells of the shared texture layout: a 4 x 4 grid of 64-pixel cells. The face and the shirt's front have
// plain counterparts for the other sides of the head and the chest: a box that showed its front picture all round
// would show a person seen from half aside with two faces and two rows of buttons, like two people standing in one.
enum Cell {
  // Cell c sits at column c % 4 and row c / 4, so the order of these names is the layout:
  // shirtBackCell, number 9, is column 1 of row 2. Ten of the sixteen cells are used.
  skinCell,
  faceCell,
  hairCell,
  shirtCell,
  sleeveCell,
  trousersCell,
  shoesCell,
  trimCell,
  headSideCell,
  shirtBackCell
};

// Example: faceCell (1) is column 1 of row 0, so u runs from 0.25 + 0.00195 to 0.5 - 0.00195 and v
// from 0.00195 to 0.25 - 0.00195. The inset is half a texel only because personTexture makes the
// atlas 256 pixels wide.
UvRect cellRect(Cell cell) {
  const int column = cell % 4;
  const int row = cell / 4;
  // Half a texel inside each cell, so filtering never reaches the neighbour.
  const double inset = 0.5 / 256.0;
  return {column / 4.0 + inset, row / 4.0 + inset, (column + 1) / 4.0 - inset, (row + 1) / 4.0 - inset};
}

// One row of the skeleton table. The parent is given by name rather than number, and is null only
// for the root.
struct BoneRow {
  const char* name;
  const char* parent;
  Vec3 head;
};

// Rest pose, model units. Left is +x (the model looks along +z).
const BoneRow kBones[] = {
    {"Bip01", nullptr, {0, 0, 0}},
    {"Bip01_Pelvis", "Bip01", {0, 0, 0}},
    {"Bip01_Spine", "Bip01_Pelvis", {0, 3, 0}},
    {"Bip01_Spine1", "Bip01_Spine", {0, 12, 0}},
    {"Bip01_Neck", "Bip01_Spine1", {0, 21, 0}},
    {"Bip01_Head", "Bip01_Neck", {0, 23, 0}},
    {"Bip01_L_Clavicle", "Bip01_Neck", {2, 20, 0}},
    {"Bip01_L_Arm", "Bip01_L_Clavicle", {7, 20, 0}},
    {"Bip01_L_Forearm", "Bip01_L_Arm", {7, 10, 0}},
    {"Bip01_L_Hand", "Bip01_L_Forearm", {7, 0, 0}},
    {"Bip01_L_Finger1", "Bip01_L_Hand", {7, -3, 0}},
    {"Bip01_L_Finger11", "Bip01_L_Finger1", {7, -5, 0}},
    {"Bip01_R_Clavicle", "Bip01_Neck", {-2, 20, 0}},
    {"Bip01_R_Arm", "Bip01_R_Clavicle", {-7, 20, 0}},
    {"Bip01_R_Forearm", "Bip01_R_Arm", {-7, 10, 0}},
    {"Bip01_R_Hand", "Bip01_R_Forearm", {-7, 0, 0}},
    {"Bip01_R_Finger1", "Bip01_R_Hand", {-7, -3, 0}},
    {"Bip01_R_Finger11", "Bip01_R_Finger1", {-7, -5, 0}},
    {"Bip01_L_Thigh", "Bip01_Pelvis", {3.5, -2, 0}},
    {"Bip01_L_Calf", "Bip01_L_Thigh", {3.5, -19, 0}},
    {"Bip01_L_Foot", "Bip01_L_Calf", {3.5, -35, 0}},
    {"Bip01_R_Thigh", "Bip01_Pelvis", {-3.5, -2, 0}},
    {"Bip01_R_Calf", "Bip01_R_Thigh", {-3.5, -19, 0}},
    {"Bip01_R_Foot", "Bip01_R_Calf", {-3.5, -35, 0}},
};

// Bone i is row i of kBones, the same numbering that boneIndex and the model's nodes use. A parent
// must come earlier in the table than its children, because it is looked up by name with at(),
// which throws std::out_of_range for a name not yet seen.
std::vector<Bone> rig() {
  std::vector<Bone> bones;
  std::map<std::string, int> index;
  for (const BoneRow& row : kBones) {
    const int parent = row.parent ? index.at(row.parent) : -1;
    index[row.name] = static_cast<int>(bones.size());
    bones.push_back({row.name, parent, row.head});
  }
  return bones;
}

// Searches the same rows as rig() one by one, so the index matches the bone's place in the rig. An
// unknown name throws std::invalid_argument.
int boneIndex(const std::string& name) {
  int i = 0;
  for (const BoneRow& row : kBones) {
    if (name == row.name) return i;
    ++i;
  }
  throw std::invalid_argument("no bone " + name);
}

// The cells a box shows on its front (+z), its back, its left and right sides, and its top and bottom.
struct Sides {
  // sides covers both the left and right faces, and ends covers both top and bottom. personModel
  // expands these four into MeshBuilder's six.
  Cell front, back, sides, ends;
};

constexpr Sides allRound(Cell cell) {
  return {cell, cell, cell, cell};
}

// The face in front only, hair behind; the shirt's buttons in front only, its belt all round.
constexpr Sides kHead{faceCell, hairCell, headSideCell, skinCell};
// The chest's top and bottom show the sleeve cell, and its left and right sides show the same
// plain picture as its back.
constexpr Sides kChest{shirtCell, shirtBackCell, shirtBackCell, sleeveCell};

// A box in model space and rest pose, bound to one bone by name.
struct Segment {
  const char* bone;
  Vec3 low, high;
  Sides cells;
};

// Most limb boxes run from their bone's head toward the next bone: the left arm's head is at y =
// 20, and its box spans y = 10 to 21, reaching the forearm's head at y = 10. The head bone carries
// two boxes, the head and a slightly wider hair cap on top (3.75 against 3.5). The feet reach
// forward to z = 5.
const Segment kSegments[] = {
    {"Bip01_Pelvis", {-5, -4, -3}, {5, 3, 3}, allRound(trousersCell)},
    {"Bip01_Spine", {-5.5, 3, -3.25}, {5.5, 12, 3.25}, kChest},
    {"Bip01_Spine1", {-6, 12, -3.5}, {6, 21, 3.5}, kChest},
    {"Bip01_Neck", {-1.5, 21, -1.5}, {1.5, 23, 1.5}, allRound(skinCell)},
    {"Bip01_Head", {-3.5, 23, -3.5}, {3.5, 28.5, 3.5}, kHead},
    {"Bip01_Head", {-3.75, 28.5, -3.75}, {3.75, 30, 3.75}, allRound(hairCell)},
    {"Bip01_L_Clavicle", {2, 19, -1.5}, {5.5, 21, 1.5}, allRound(sleeveCell)},
    {"Bip01_L_Arm", {5.5, 10, -1.5}, {8.5, 21, 1.5}, allRound(sleeveCell)},
    {"Bip01_L_Forearm", {5.75, 0, -1.25}, {8.25, 10, 1.25}, allRound(sleeveCell)},
    {"Bip01_L_Hand", {6, -3, -1}, {8, 0, 1.5}, allRound(skinCell)},
    {"Bip01_L_Finger1", {6.2, -5, -0.8}, {7.8, -3, 1.2}, allRound(skinCell)},
    {"Bip01_L_Finger11", {6.4, -6, -0.6}, {7.6, -5, 1}, allRound(skinCell)},
    {"Bip01_R_Clavicle", {-5.5, 19, -1.5}, {-2, 21, 1.5}, allRound(sleeveCell)},
    {"Bip01_R_Arm", {-8.5, 10, -1.5}, {-5.5, 21, 1.5}, allRound(sleeveCell)},
    {"Bip01_R_Forearm", {-8.25, 0, -1.25}, {-5.75, 10, 1.25}, allRound(sleeveCell)},
    {"Bip01_R_Hand", {-8, -3, -1}, {-6, 0, 1.5}, allRound(skinCell)},
    {"Bip01_R_Finger1", {-7.8, -5, -0.8}, {-6.2, -3, 1.2}, allRound(skinCell)},
    {"Bip01_R_Finger11", {-7.6, -6, -0.6}, {-6.4, -5, 1}, allRound(skinCell)},
    {"Bip01_L_Thigh", {1.5, -19, -2.25}, {5.5, -2, 2.25}, allRound(trousersCell)},
    {"Bip01_L_Calf", {1.75, -35, -2}, {5.25, -19, 2}, allRound(trousersCell)},
    {"Bip01_L_Foot", {1.5, -38, -2}, {5.5, -35, 5}, allRound(shoesCell)},
    {"Bip01_R_Thigh", {-5.5, -19, -2.25}, {-1.5, -2, 2.25}, allRound(trousersCell)},
    {"Bip01_R_Calf", {-5.25, -35, -2}, {-1.75, -19, 2}, allRound(trousersCell)},
    {"Bip01_R_Foot", {-5.5, -38, -2}, {-1.5, -35, 5}, allRound(shoesCell)},
};

// A keyframed pose change: bone name, then one Euler rotation (degrees) per key time of its clip.
struct PoseTrack {
  const char* bone;
  std::vector<Vec3> keys;
};

// The clip's times serve every track, so each rotation track and rootOffsets, when given, need one
// key per time. personClips checks the rotations; a wrong rootOffsets count is caught later by
// writeModel's std::invalid_argument.
struct ClipRow {
  const char* name;
  std::vector<double> times;
  std::vector<PoseTrack> rotations;
  std::vector<Vec3> rootOffsets;  // translation of Bip01 per key, empty for none
};

// Arms hang along -y; a rotation of -90 about x lifts an arm forward, +/-90 about z lifts it sideways.
const std::vector<ClipRow>& clipRows() {
  // Built once on the first call and shared afterwards. Some clips end where another begins. die
  // ends with Bip01 at -90 about x, the arms at 60 and -60 about z and the root offset (0, -34,
  // -10), exactly the keys that dead holds. Likewise sit and sittable end on the first keys of
  // sitidle and sittableidle.
  static const std::vector<ClipRow> rows = {
      {"idle", {0, 1, 2}, {{"Bip01_Spine1", {{0, 0, 0}, {2, 3, 0}, {0, 0, 0}}}, {"Bip01_Head", {{0, 0, 0}, {0, -6, 0}, {0, 0, 0}}}}, {}},
      {"idle2", {0, 1.5, 3}, {{"Bip01_Head", {{0, 0, 0}, {0, 30, 0}, {0, 0, 0}}}, {"Bip01_L_Arm", {{0, 0, 5}, {0, 0, 12}, {0, 0, 5}}}}, {}},
      {"walk", {0, 0.5, 1}, {{"Bip01_L_Thigh", {{-25, 0, 0}, {25, 0, 0}, {-25, 0, 0}}}, {"Bip01_R_Thigh", {{25, 0, 0}, {-25, 0, 0}, {25, 0, 0}}},
                              {"Bip01_L_Calf", {{10, 0, 0}, {30, 0, 0}, {10, 0, 0}}}, {"Bip01_R_Calf", {{30, 0, 0}, {10, 0, 0}, {30, 0, 0}}},
                              {"Bip01_L_Arm", {{20, 0, 0}, {-20, 0, 0}, {20, 0, 0}}}, {"Bip01_R_Arm", {{-20, 0, 0}, {20, 0, 0}, {-20, 0, 0}}}},
       {{0, 0, 0}, {0, 0.8, 0}, {0, 0, 0}}},
      {"wave", {0, 0.4, 0.8, 1.2, 1.6}, {{"Bip01_R_Arm", {{0, 0, 0}, {0, 0, -150}, {0, 0, -150}, {0, 0, -150}, {0, 0, 0}}},
                                         {"Bip01_R_Forearm", {{0, 0, 0}, {0, 0, 20}, {0, 0, -20}, {0, 0, 20}, {0, 0, 0}}}}, {}},
      {"hand", {0, 0.6, 1.2}, {{"Bip01_R_Arm", {{0, 0, 0}, {-70, 0, 0}, {-70, 0, 0}}}, {"Bip01_R_Forearm", {{0, 0, 0}, {-10, 0, 0}, {-10, 0, 0}}}}, {}},
      {"punch", {0, 0.2, 0.5}, {{"Bip01_R_Arm", {{-40, 0, 0}, {-90, 0, 0}, {-40, 0, 0}}}, {"Bip01_R_Forearm", {{-80, 0, 0}, {0, 0, 0}, {-80, 0, 0}}},
                                 {"Bip01_Spine1", {{0, 0, 0}, {0, -20, 0}, {0, 0, 0}}}}, {}},
      {"slash", {0, 0.3, 0.6}, {{"Bip01_R_Arm", {{0, 0, 0}, {-170, 0, 0}, {-30, 0, 0}}}, {"Bip01_Spine1", {{0, 0, 0}, {-5, 0, 0}, {15, 0, 0}}}}, {}},
      {"die", {0, 0.5, 1}, {{"Bip01", {{0, 0, 0}, {-45, 0, 0}, {-90, 0, 0}}}, {"Bip01_L_Arm", {{0, 0, 0}, {0, 0, 30}, {0, 0, 60}}},
                              {"Bip01_R_Arm", {{0, 0, 0}, {0, 0, -30}, {0, 0, -60}}}},
       {{0, 0, 0}, {0, -15, -5}, {0, -34, -10}}},
      {"dead", {0, 1}, {{"Bip01", {{-90, 0, 0}, {-90, 0, 0}}}, {"Bip01_L_Arm", {{0, 0, 60}, {0, 0, 60}}}, {"Bip01_R_Arm", {{0, 0, -60}, {0, 0, -60}}}},
       {{0, -34, -10}, {0, -34, -10}}},
      {"clap", {0, 0.25, 0.5}, {{"Bip01_L_Arm", {{-60, 0, -20}, {-60, 0, -35}, {-60, 0, -20}}}, {"Bip01_R_Arm", {{-60, 0, 20}, {-60, 0, 35}, {-60, 0, 20}}},
                                 {"Bip01_L_Forearm", {{-30, 0, 0}, {-30, 0, 0}, {-30, 0, 0}}}, {"Bip01_R_Forearm", {{-30, 0, 0}, {-30, 0, 0}, {-30, 0, 0}}}}, {}},
      {"point", {0, 0.5, 1.5}, {{"Bip01_R_Arm", {{0, 0, 0}, {-95, 0, 0}, {-95, 0, 0}}}, {"Bip01_R_Finger1", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}}}, {}},
      {"bow", {0, 0.6, 1.2}, {{"Bip01_Spine", {{0, 0, 0}, {40, 0, 0}, {0, 0, 0}}}, {"Bip01_Head", {{0, 0, 0}, {20, 0, 0}, {0, 0, 0}}}}, {}},
      {"nod", {0, 0.25, 0.5, 0.75, 1}, {{"Bip01_Head", {{0, 0, 0}, {20, 0, 0}, {0, 0, 0}, {20, 0, 0}, {0, 0, 0}}}}, {}},
      {"sit", {0, 1}, {{"Bip01_L_Thigh", {{0, 0, 0}, {-90, 0, 0}}}, {"Bip01_R_Thigh", {{0, 0, 0}, {-90, 0, 0}}},
                        {"Bip01_L_Calf", {{0, 0, 0}, {90, 0, 0}}}, {"Bip01_R_Calf", {{0, 0, 0}, {90, 0, 0}}}},
       {{0, 0, 0}, {0, -16, 0}}},
      {"sitidle", {0, 2, 4}, {{"Bip01_L_Thigh", {{-90, 0, 0}, {-90, 0, 0}, {-90, 0, 0}}}, {"Bip01_R_Thigh", {{-90, 0, 0}, {-90, 0, 0}, {-90, 0, 0}}},
                               {"Bip01_L_Calf", {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}}}, {"Bip01_R_Calf", {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}}},
                               {"Bip01_Head", {{0, 0, 0}, {0, 15, 0}, {0, 0, 0}}}},
       {{0, -16, 0}, {0, -16, 0}, {0, -16, 0}}},
      {"sittable", {0, 1}, {{"Bip01_L_Thigh", {{0, 0, 0}, {-90, 0, 0}}}, {"Bip01_R_Thigh", {{0, 0, 0}, {-90, 0, 0}}},
                             {"Bip01_L_Calf", {{0, 0, 0}, {90, 0, 0}}}, {"Bip01_R_Calf", {{0, 0, 0}, {90, 0, 0}}},
                             {"Bip01_L_Arm", {{0, 0, 0}, {-60, 0, 0}}}, {"Bip01_R_Arm", {{0, 0, 0}, {-60, 0, 0}}}},
       {{0, 0, 0}, {0, -16, 0}}},
      {"sittableidle", {0, 2, 4}, {{"Bip01_L_Thigh", {{-90, 0, 0}, {-90, 0, 0}, {-90, 0, 0}}}, {"Bip01_R_Thigh", {{-90, 0, 0}, {-90, 0, 0}, {-90, 0, 0}}},
                                    {"Bip01_L_Calf", {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}}}, {"Bip01_R_Calf", {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}}},
                                    {"Bip01_L_Arm", {{-60, 0, 0}, {-55, 0, 0}, {-60, 0, 0}}}, {"Bip01_R_Arm", {{-60, 0, 0}, {-65, 0, 0}, {-60, 0, 0}}}},
       {{0, -16, 0}, {0, -16, 0}, {0, -16, 0}}},
      {"sittablewrite", {0, 0.5, 1}, {{"Bip01_L_Thigh", {{-90, 0, 0}, {-90, 0, 0}, {-90, 0, 0}}}, {"Bip01_R_Thigh", {{-90, 0, 0}, {-90, 0, 0}, {-90, 0, 0}}},
                                      {"Bip01_L_Calf", {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}}}, {"Bip01_R_Calf", {{90, 0, 0}, {90, 0, 0}, {90, 0, 0}}},
                                      {"Bip01_R_Arm", {{-60, 0, 0}, {-60, 0, 10}, {-60, 0, 0}}}, {"Bip01_R_Forearm", {{-20, 0, 0}, {-20, 15, 0}, {-20, 0, 0}}}},
       {{0, -16, 0}, {0, -16, 0}, {0, -16, 0}}},
      {"carddeal", {0, 0.4, 0.8}, {{"Bip01_R_Arm", {{-50, 0, 0}, {-50, 0, 30}, {-50, 0, 0}}}, {"Bip01_L_Arm", {{-50, 0, 0}, {-50, 0, 0}, {-50, 0, 0}}},
                                    {"Bip01_R_Forearm", {{-30, 0, 0}, {-30, 40, 0}, {-30, 0, 0}}}}, {}},
      {"starjump", {0, 0.3, 0.6}, {{"Bip01_L_Arm", {{0, 0, 0}, {0, 0, 150}, {0, 0, 0}}}, {"Bip01_R_Arm", {{0, 0, 0}, {0, 0, -150}, {0, 0, 0}}},
                                    {"Bip01_L_Thigh", {{0, 0, 0}, {0, 0, 25}, {0, 0, 0}}}, {"Bip01_R_Thigh", {{0, 0, 0}, {0, 0, -25}, {0, 0, 0}}}},
       {{0, 0, 0}, {0, 8, 0}, {0, 0, 0}}},
      {"jump", {0, 0.2, 0.5, 0.8}, {{"Bip01_L_Thigh", {{0, 0, 0}, {-30, 0, 0}, {-20, 0, 0}, {0, 0, 0}}}, {"Bip01_R_Thigh", {{0, 0, 0}, {-30, 0, 0}, {-20, 0, 0}, {0, 0, 0}}},
                                     {"Bip01_L_Arm", {{0, 0, 0}, {-120, 0, 0}, {-60, 0, 0}, {0, 0, 0}}}, {"Bip01_R_Arm", {{0, 0, 0}, {-120, 0, 0}, {-60, 0, 0}, {0, 0, 0}}}},
       {{0, 0, 0}, {0, -4, 0}, {0, 14, 0}, {0, 0, 0}}},
      {"push", {0, 0.5, 1}, {{"Bip01_Spine", {{0, 0, 0}, {20, 0, 0}, {20, 0, 0}}}, {"Bip01_L_Arm", {{0, 0, 0}, {-85, 0, 0}, {-85, 0, 0}}},
                               {"Bip01_R_Arm", {{0, 0, 0}, {-85, 0, 0}, {-85, 0, 0}}}}, {}},
      {"pray", {0, 1, 2}, {{"Bip01_L_Arm", {{-70, 0, -25}, {-75, 0, -25}, {-70, 0, -25}}}, {"Bip01_R_Arm", {{-70, 0, 25}, {-75, 0, 25}, {-70, 0, 25}}},
                            {"Bip01_L_Forearm", {{-60, 0, 0}, {-60, 0, 0}, {-60, 0, 0}}}, {"Bip01_R_Forearm", {{-60, 0, 0}, {-60, 0, 0}, {-60, 0, 0}}},
                            {"Bip01_Head", {{15, 0, 0}, {20, 0, 0}, {15, 0, 0}}}}, {}},
      {"shackled", {0, 1.5, 3}, {{"Bip01_L_Arm", {{30, 0, 10}, {35, 0, 10}, {30, 0, 10}}}, {"Bip01_R_Arm", {{30, 0, -10}, {35, 0, -10}, {30, 0, -10}}},
                                  {"Bip01_Head", {{25, 0, 0}, {30, 10, 0}, {25, 0, 0}}}}, {}},
      {"shovel", {0, 0.6, 1.2}, {{"Bip01_Spine", {{10, 0, 0}, {45, 0, 0}, {10, 0, 0}}}, {"Bip01_L_Arm", {{-40, 0, 0}, {-80, 0, 0}, {-40, 0, 0}}},
                                  {"Bip01_R_Arm", {{-30, 0, 0}, {-70, 0, 0}, {-30, 0, 0}}}}, {}},
      {"sexypose", {0, 1, 2}, {{"Bip01_Pelvis", {{0, 0, 8}, {0, 0, 12}, {0, 0, 8}}}, {"Bip01_L_Arm", {{0, 0, 20}, {0, 0, 25}, {0, 0, 20}}},
                                {"Bip01_R_Arm", {{-40, 0, 0}, {-45, 0, 0}, {-40, 0, 0}}}}, {}},
  };
  return rows;
}

// Each rotation row becomes a rotation track on its bone's index. A root-offset list becomes a
// translation track on bone 0, which is Bip01 because it is the first row of kBones. A key count
// that differs from the clip's times throws std::logic_error, since the table is fixed.
std::vector<Clip> personClips() {
  std::vector<Clip> clips;
  for (const ClipRow& row : clipRows()) {
    Clip clip{row.name, {}};
    for (const PoseTrack& pose : row.rotations) {
      if (pose.keys.size() != row.times.size()) throw std::logic_error(std::string("clip ") + row.name + ": key count");
      clip.tracks.push_back({boneIndex(pose.bone), false, row.times, pose.keys});
    }
    if (!row.rootOffsets.empty()) clip.tracks.push_back({0, true, row.times, row.rootOffsets});
    clips.push_back(std::move(clip));
  }
  return clips;
}

}  // namespace

Image personTexture(const Outfit& outfit, Random& random) {
  Image image(256, 256);
  // Indexed by Cell. The face and sleeve cells start as plain skin and shirt colour, and the
  // features are painted on afterwards.
  const Rgba cells[8] = {outfit.skin, outfit.skin, outfit.hair, outfit.shirt, outfit.shirt, outfit.trousers, outfit.shoes, outfit.trim};
  for (int cell = 0; cell < 8; ++cell) {
    const int x0 = (cell % 4) * 64;
    const int y0 = (cell / 4) * 64;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) image.set(x0 + x, y0 + y, shade(cells[cell], 0.92 + 0.16 * random.uniform()));
    }
  }
  // The plain sides copy the grain of the face and the shirt: the texture draws no more random numbers than before.
  const auto cellCorner = [](Cell cell) { return std::pair<int, int>((cell % 4) * 64, (cell / 4) * 64); };
  const auto copyCell = [&](Cell from, Cell to) {
    const auto [fromX, fromY] = cellCorner(from);
    const auto [toX, toY] = cellCorner(to);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) image.set(toX + x, toY + y, image.get(fromX + x, fromY + y));
    }
  };
  // The copies must come before the features are painted, so the plain cells take the grain
  // without the eyes, mouth or buttons. Painting first would copy the face onto the sides.
  copyCell(faceCell, headSideCell);
  copyCell(shirtCell, shirtBackCell);
  // The head: a hair line all round (v0 is the top of each side), the eyes and mouth in front only.
  for (Cell cell : {faceCell, headSideCell}) {
    const auto [hx, hy] = cellCorner(cell);
    // The band covers rows 0 to 12 of both the face cell and the side cell.
    image.fillRect(hx, hy, hx + 64, hy + 12, outfit.hair);
  }
  const auto [fx, fy] = cellCorner(faceCell);
  image.fillDisc(fx + 20, fy + 26, 4, {0.1, 0.1, 0.15, 1});
  image.fillDisc(fx + 44, fy + 26, 4, {0.1, 0.1, 0.15, 1});
  image.drawLine(fx + 22, fy + 46, fx + 42, fy + 46, 3, {0.55, 0.2, 0.2, 1});
  // The shirt: a belt all round in the trim colour, buttons in front only.
  for (Cell cell : {shirtCell, shirtBackCell}) {
    const auto [bx, by] = cellCorner(cell);
    // The belt spans rows 54 to 62, near the bottom of both shirt cells.
    image.fillRect(bx, by + 54, bx + 64, by + 62, outfit.trim);
  }
  const auto [sx, sy] = cellCorner(shirtCell);
  // Three buttons run down the middle at x 32, on rows 12, 26 and 40.
  for (int b = 0; b < 3; ++b) image.fillDisc(sx + 32, sy + 12 + b * 14, 2.5, outfit.trim);
  return image;
}

// Builds the skinned person. Every segment becomes one box in slot 0, bound to its bone's index,
// with the four Sides cells expanded into BoxSides order: front, back, left, right, top, bottom.
// The single material is white and opaque, so the texture shows unchanged. textureJpeg must hold
// JPEG bytes, as its mime type says. Because bones are set, writeModel adds the skin and the
// clips.
std::vector<std::uint8_t> personModel(const std::string& name, const std::vector<std::uint8_t>& textureJpeg) {
  ModelSpec model;
  model.rootName = name;
  model.childName = name + "_body";
  model.bones = rig();
  for (const Segment& segment : kSegments) {
    const Sides& cells = segment.cells;
    const UvRect sides = cellRect(cells.sides);
    const UvRect ends = cellRect(cells.ends);
    model.mesh.box(segment.low, segment.high, 0,
                   MeshBuilder::BoxSides{cellRect(cells.front), cellRect(cells.back), sides, sides, ends, ends},
                   boneIndex(segment.bone));
  }
  model.materials.push_back({name + "_skin", {1, 1, 1, 1}, textureJpeg, "image/jpeg", false});
  model.clips = personClips();
  return writeModel(model);
}

}  // namespace assetpack
