/*
 * Builds a rigged, animated box model for one animal from a table of per-species sizes, coat
 * colours and clip names. animalRig places eight bones from the spec's sizes. animalModel binds
 * one box per body part to a bone, reads the leg bones' positions back from that rig, paints a
 * jittered coat texture, and turns each clip name in the spec into keyframe tracks through
 * animalClip. The result is the byte output of writeModel.
 */
#include "Animals.h"

#include <map>
#include <stdexcept>

#include "Image.h"
#include "ModelWriter.h"

namespace assetpack {

namespace {

// The enumerator values double as indices into animalRig's vector and as the bone ids given to
// mesh boxes and clip tracks, so their order must match that vector.
enum BoneId { root, spine, head, tail, legFL, legFR, legBL, legBR };

// The body's centre sits on top of the legs, and the legs are inset 15% from each edge; a width of
// 10 gives hx = 5 - 1.5 = 3.5.
std::vector<Bone> animalRig(const AnimalSpec& a) {
  const double bodyY = a.legLength + a.height / 2;
  const double hx = a.width / 2 - a.width * 0.15;
  const double fz = a.length / 2 - a.length * 0.15;
  return {
      {"Root", -1, {0, 0, 0}},
      {"Spine", 0, {0, bodyY, 0}},
      {"Head", 1, {0, bodyY + a.height * 0.3, a.length / 2}},
      {"Tail", 1, {0, bodyY + a.height * 0.2, -a.length / 2}},
      {"Leg_FL", 1, {hx, a.legLength, fz}},
      {"Leg_FR", 1, {-hx, a.legLength, fz}},
      {"Leg_BL", 1, {hx, a.legLength, -fz}},
      {"Leg_BR", 1, {-hx, a.legLength, -fz}},
  };
}

// One time list serves every track of a clip, and each rotation list and rootOffsets has one entry
// per time; an empty rootOffsets means the root is not moved.
struct AnimalClip {
  std::vector<double> times;
  std::map<int, std::vector<Vec3>> rotations;
  std::vector<Vec3> rootOffsets;
};

AnimalClip animalClip(const std::string& name, const AnimalSpec& a) {
  // Half the leg length is how far "sit" lowers the whole animal.
  const double drop = a.legLength * 0.5;
  if (name == "idle") return {{0, 1, 2}, {{head, {{0, 0, 0}, {10, 8, 0}, {0, 0, 0}}}, {tail, {{0, -15, 0}, {0, 15, 0}, {0, -15, 0}}}}, {}};
  if (name == "walk") {
    return {{0, 0.4, 0.8},
            {{legFL, {{25, 0, 0}, {-25, 0, 0}, {25, 0, 0}}}, {legBR, {{25, 0, 0}, {-25, 0, 0}, {25, 0, 0}}},
             {legFR, {{-25, 0, 0}, {25, 0, 0}, {-25, 0, 0}}}, {legBL, {{-25, 0, 0}, {25, 0, 0}, {-25, 0, 0}}},
             {head, {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}}}},
            {}};
  }
  if (name == "swim") return {{0, 0.5, 1}, {{tail, {{0, -30, 0}, {0, 30, 0}, {0, -30, 0}}}, {spine, {{0, 5, 0}, {0, -5, 0}, {0, 5, 0}}}}, {}};
  if (name == "die") return {{0, 0.6, 1.2}, {{root, {{0, 0, 0}, {0, 0, 45}, {0, 0, 90}}}, {head, {{0, 0, 0}, {20, 0, 0}, {30, 0, 0}}}}, {}};
  if (name == "dead") return {{0, 1}, {{root, {{0, 0, 90}, {0, 0, 90}}}, {head, {{30, 0, 0}, {30, 0, 0}}}}, {}};
  // "sit" moves from the standing pose to the seated one, and "sitidle" holds the seated pose at
  // both keys, so it starts where "sit" ends.
  if (name == "sit" || name == "sitidle") {
    const bool hold = name == "sitidle";
    return {{0, 1},
            {{spine, {hold ? Vec3{-25, 0, 0} : Vec3{0, 0, 0}, {-25, 0, 0}}},
             {legBL, {hold ? Vec3{-60, 0, 0} : Vec3{0, 0, 0}, {-60, 0, 0}}},
             {legBR, {hold ? Vec3{-60, 0, 0} : Vec3{0, 0, 0}, {-60, 0, 0}}}},
            {hold ? Vec3{0, -drop, 0} : Vec3{0, 0, 0}, {0, -drop, 0}}};
  }
  if (name == "urinate") return {{0, 0.5, 2, 2.5}, {{legBR, {{0, 0, 0}, {0, 0, -70}, {0, 0, -70}, {0, 0, 0}}}}, {}};
  if (name == "eat") return {{0, 0.5, 1, 1.5}, {{head, {{0, 0, 0}, {50, 0, 0}, {40, 0, 0}, {0, 0, 0}}}}, {}};
  if (name == "attack") {
    return {{0, 0.2, 0.4}, {{head, {{0, 0, 0}, {-20, 0, 0}, {0, 0, 0}}}, {spine, {{0, 0, 0}, {-10, 0, 0}, {0, 0, 0}}}},
            {{0, 0, 0}, {0, 0, a.length * 0.2}, {0, 0, 0}}};
  }
  // Every name in a spec's clip list needs a branch above, or building that animal throws.
  throw std::invalid_argument("no animal clip " + name);
}

}  // namespace

// The table is built once, on the first call, and shared after that.
const std::vector<AnimalSpec>& animalSpecs() {
  static const std::vector<AnimalSpec> specs = {
      {"crab", 6, 9, 3, 2, 2, 0, 0.8, 0.25, 0.15, {"walk", "idle", "die", "dead"}},
      {"fish", 16, 3, 6, 0, 3, 5, 0.55, 0.6, 0.65, {"idle", "swim", "die", "dead"}},
      {"dog", 30, 10, 11, 14, 8, 9, 0.6, 0.45, 0.3, {"idle", "walk", "sit", "sitidle", "urinate", "eat", "attack", "die", "dead"}},
      {"sheep", 34, 17, 17, 12, 9, 4, 0.92, 0.9, 0.85, {"walk", "idle", "die", "dead"}},
      {"wilddog", 30, 10, 11, 14, 8, 9, 0.35, 0.3, 0.25, {"attack", "urinate", "eat", "idle", "walk", "die", "dead"}},
      {"rat", 6, 2.5, 2.5, 1.5, 1.5, 6, 0.4, 0.38, 0.36, {"idle", "walk", "die", "dead"}},
      {"cat", 13, 4, 5, 5, 3.5, 10, 0.85, 0.55, 0.2, {"walk", "idle", "die", "dead"}},
      {"horse", 36, 12, 10, 12, 9, 12, 0.45, 0.3, 0.18, {"idle", "walk", "die", "dead"}},
  };
  return specs;
}

std::vector<std::uint8_t> animalModel(const AnimalSpec& a, Random& random) {
  Image texture(128, 128);
  const Rgba coat{a.r, a.g, a.b, 1};
  // The top half of the texture is full shade and the bottom half 0.75, and each texel is scaled
  // by 0.9 to 1.1 from random, so the output depends on the generator's state.
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) texture.set(x, y, shade(coat, (y < 64 ? 1.0 : 0.75) * (0.9 + 0.2 * random.uniform())));
  }
  // Both dark discs lie inside faceUv's texel area, which is x 66 to 125 and y 2 to 61 on the 128
  // grid.
  texture.fillDisc(84, 20, 5, {0.05, 0.05, 0.05, 1});
  texture.fillDisc(108, 20, 5, {0.05, 0.05, 0.05, 1});
  const UvRect bodyUv{0.02, 0.02, 0.48, 0.48};
  const UvRect faceUv{0.52, 0.02, 0.98, 0.48};
  const UvRect legUv{0.02, 0.52, 0.48, 0.98};

  ModelSpec model;
  model.rootName = a.name;
  model.childName = a.name + "_body";
  model.bones = animalRig(a);
  const double bodyY = a.legLength + a.height / 2;
  MeshBuilder& mesh = model.mesh;
  mesh.box({-a.width / 2, bodyY - a.height / 2, -a.length / 2}, {a.width / 2, bodyY + a.height / 2, a.length / 2}, 0, bodyUv, spine);
  // The horse's neck and head have fixed sizes and ignore headSize.
  if (a.name == "horse") {
    // A raised neck and head, so the rider sits behind them.
    mesh.box({-2.5, bodyY, a.length / 2 - 4}, {2.5, bodyY + 12, a.length / 2 + 2}, 0, bodyUv, head);
    mesh.box({-3, bodyY + 10, a.length / 2 - 2}, {3, bodyY + 16, a.length / 2 + 10}, 0, faceUv, head);
  } else {
    const double hs = a.headSize;
    const double hy = bodyY + a.height * 0.3;
    mesh.box({-hs / 2, hy - hs / 2, a.length / 2 - hs * 0.2}, {hs / 2, hy + hs / 2, a.length / 2 + hs * 0.8}, 0, faceUv, head);
  }
  // A fish's tail is a tall, thin fin: half-height 0.35 of the body height and half-width 0.6.
  // Other tails are square rods with a half-size of at least 0.4.
  if (a.tailLength > 0) {
    const double ty = bodyY + a.height * 0.2;
    const double t = a.name == "fish" ? a.height * 0.35 : std::max(0.4, a.width * 0.08);
    const double tw = a.name == "fish" ? 0.6 : t;
    mesh.box({-tw, ty - t, -a.length / 2 - a.tailLength}, {tw, ty + t, -a.length / 2}, 0, bodyUv, tail);
  }
  // Each leg runs from the ground up a quarter of the body height past its bone, with a
  // half-thickness of at least 0.5; a width of 10 gives 1.2.
  if (a.legLength > 0) {
    const double leg = std::max(0.5, a.width * 0.12);
    const std::vector<Bone>& bones = model.bones;
    for (int id : {legFL, legFR, legBL, legBR}) {
      const Vec3 top = bones[static_cast<std::size_t>(id)].head;
      mesh.box({top.x - leg, 0, top.z - leg}, {top.x + leg, top.y + a.height * 0.25, top.z + leg}, 0, legUv, id);
    }
  }
  model.materials.push_back({a.name + "_coat", {1, 1, 1, 1}, texture.jpeg(85), "image/jpeg", false});
  for (const std::string& clipName : a.clips) {
    const AnimalClip source = animalClip(clipName, a);
    Clip clip{clipName, {}};
    // Rotation tracks reuse the clip's shared times, and root offsets become one more track on the
    // root bone with the flag set.
    for (const auto& [bone, keys] : source.rotations) clip.tracks.push_back({bone, false, source.times, keys});
    if (!source.rootOffsets.empty()) clip.tracks.push_back({root, true, source.times, source.rootOffsets});
    model.clips.push_back(std::move(clip));
  }
  return writeModel(model);
}

}  // namespace assetpack
