// The world start of the game page (`initPage`): the saved state, the camera, clock and scene with its sky, sun,
// terrain, ground, clouds, weather, sea and scenery, the input, the scene configuration, the default room, the
// town's districts, then the player, the loaded flag, the first frame and the one-second timer. Each step runs on
// its own: one that throws is printed as "start-up step <name> failed: <reason>" and the start goes on, so the
// page never stays on its loading view for good.
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kelvara3d/DefaultRoomAmbience.h"
#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/Kelvara3DPage.h"
#include "kelvara3d/StateKelvara3D.h"
#include "kelvara3d/town/Town.h"
#include "kelvara3d/world/World.h"
#include "kelvara3d/world/detail/SavedValues.h"
#include "platform/AudioPlayer.h"
#include "platform/Console.h"
#include "platform/Delay.h"
#include "platform/EventLoop.h"
#include "terravox/Actor.h"
#include "terravox/BaseObject.h"
#include "terravox/Camera.h"
#include "terravox/Config.h"
#include "terravox/Light.h"
#include "terravox/MapItem.h"
#include "terravox/Maps.h"
#include "terravox/Math.h"
#include "terravox/Mob.h"
#include "terravox/MusicItem.h"
#include "terravox/Musics.h"
#include "terravox/PlainDelays.h"
#include "terravox/Room.h"
#include "terravox/Sound.h"
#include "terravox/Space.h"
#include "terravox/System.h"
#include "terravox/Texture.h"
#include "terravox/Time.h"
#include "terravox/Timer.h"
#include "terravox/Weather.h"
#include "terravox/You.h"
#include "terravox/addons/controls/PointerLockControls.h"
#include "terravox/addons/loaders/MTLLoader.h"
#include "terravox/addons/loaders/OBJLoader.h"
#include "terravox/client/Session.h"
#include "terravox/engine/constants.h"
#include "terravox/engine/geometries/PlaneGeometry.h"
#include "terravox/engine/geometries/SphereGeometry.h"
#include "terravox/engine/lights/AmbientLight.h"
#include "terravox/engine/lights/SpotLight.h"
#include "terravox/engine/loaders/LoadingManager.h"
#include "terravox/engine/loaders/TextureLoader.h"
#include "terravox/engine/materials/MeshBasicMaterial.h"
#include "terravox/engine/materials/MeshStandardMaterial.h"
#include "terravox/engine/materials/ShaderMaterial.h"
#include "terravox/engine/math/Color.h"
#include "terravox/engine/math/Vector2.h"
#include "terravox/engine/objects/Mesh.h"
#include "terravox/engine/renderers/shaders/UniformValue.h"
#include "terravox/engine/renderers/shaders/UniformsMap.h"
#include "terravox/engine/renderers/shaders/UniformsUtils.h"
#include "terravox/objects/VolumetricFire.h"
#include "terravox/objects/Water.h"
#include "terravox/shaders/SkyShader.h"

namespace kelvara3d {

using platform::Console;
using platform::Future;
using platform::Value;
using terravox::Space;
using terravox::engine::Mesh;
using terravox::engine::MeshBasicMaterial;
using terravox::engine::MeshStandardMaterial;
using terravox::engine::PlaneGeometry;
namespace saved = detail::saved;

// Named rather than anonymous: a unity batch includes this file like a header, and there GCC warns when a
// coroutine frame or lambda holds a type of an anonymous namespace, or a local type (which has no linkage).
namespace state_start_up_detail {

constexpr double kDefaultX = 379.08;
constexpr double kDefaultY = 338.82;
constexpr double kDefaultTurn = 100;
// How long a warm-up pass before the first frame goes on building programs (the first it needs is always built)
// before the loading picture gets its next frame.
constexpr double kFirstFramePassMilliseconds = 40;

// 1. The start time; non-player walks may run.
Future<void> noteStart(StateKelvara3D&, World& world) {
  world.startTime = terravox::System::currentMilliseconds();
  terravox::Mob::running = true;
  co_return;
}

// 2. The saved hour (a random one when none is saved); one game day per real hour.
Future<void> startTime(StateKelvara3D& state, World&) {
  const double randomHour = terravox::Math::random() * 24;
  auto reading = saved::readNumber("time", randomHour);
  const double hour = co_await reading;
  terravox::Time::setTime(hour);
  terravox::Time::realhoursperday = 1.0;
  state.restart = false;
  Space::walloffset = 0.01;
}

// 3. Health, gold, bank and the story flags, each read just before it is applied (the setters save them again).
// The wait for Simon at the newsroom starts afresh on every start: a wait saved by a run that ended during it would
// block the story.
Future<void> playerState(StateKelvara3D& state, World&) {
  auto health = saved::readNumber("health", state.health);
  state.setHealth(co_await health);
  // A text that holds no number is reported by the setter, and the gold stays.
  auto gold = saved::read("gold", state.gold);
  state.setGold(co_await gold);
  auto bank = saved::readNumber("bank", state.bank);
  state.setBank(co_await bank);
  auto newsroomSeen = saved::readFlag("journalist2newsroomseen", state.journalist2newsroomseen);
  state.journalist2newsroomseen = co_await newsroomSeen;
  auto beachSeen = saved::readFlag("journalist2beachseen", state.journalist2beachseen);
  state.journalist2beachseen = co_await beachSeen;
  auto inWait = saved::readFlag("journalist2inwait", false);
  co_await inWait;
  state.journalist2inwait = false;
  auto doneQuest = saved::readFlag("donequest", state.donequest);
  state.donequest = co_await doneQuest;
  auto whistle = saved::readFlag("whistle", state.whistle);
  state.whistle = co_await whistle;
}

// 4.
Future<void> rooms(StateKelvara3D&, World&) {
  terravox::Room::init();
  co_return;
}

// 5. Walking at one and a half times the page's default speed, at half the speed factor.
Future<void> speed(StateKelvara3D& state, World&) {
  state.defaultspeed = 8.0 * 1.5;
  terravox::You::speed = state.defaultspeed;
  terravox::You::speedfactor = 0.5;
  co_return;
}

// 6. A new online link: the cookie of a previous world's session is not carried over.
Future<void> onlineLink(StateKelvara3D& state, World&) {
  state._session = std::make_shared<terravox::Session>();
  co_return;
}

// 7. The camera, held 999 high until the player is placed.
Future<void> camera(StateKelvara3D& state, World&) {
  state.camera = std::make_shared<terravox::engine::PerspectiveCamera>(60, state.width / state.height, 0.04, 4000);
  terravox::Camera::init(state.camera, state.width, state.height);
  terravox::Texture::fontfamily = "NanumMyeongjo";
  terravox::BaseObject::touchtime = 0.1;
  state.camera->position.y = 999;
  co_return;
}

// 8. The frame clock on the game's millisecond clock, so a test's virtual clock drives it too.
Future<void> clock(StateKelvara3D& state, World&) {
  state.clock = std::make_shared<terravox::engine::Clock>([] { return terravox::System::currentMilliseconds(); });
  co_return;
}

// 9.
Future<void> scene(StateKelvara3D& state, World& world) {
  Console::print("create scene");
  state.scene = std::make_shared<terravox::engine::Scene>();
  state.scene->rotation.setOrder("YXZ");
  world.ambientLight = std::make_shared<terravox::engine::AmbientLight>(0x666666);
  state.scene->add(world.ambientLight);
  co_return;
}

// 10. The sky dome: a sphere of negative radius, seen from inside, drawn by the sky's shader.
Future<void> sky(StateKelvara3D& state, World& world) {
  Console::print("create sky");
  auto material = std::make_shared<terravox::engine::ShaderMaterial>(terravox::SkyShader::get());
  // Uniforms of its own: the shader's definition outlives the world, and the sun's place written into shared ones
  // would keep this world's sun alive after it closes.
  material->uniforms = terravox::engine::cloneUniforms(*material->uniforms);
  const std::pair<const char*, terravox::engine::UniformValue> uniforms[] = {
      {"turbidity", 10.0},      {"reileigh", 2.0},  {"mieCoefficient", 0.005},
      {"mieDirectionalG", 0.8}, {"luminance", 1.0}, {"inclination", 0.0},
      {"azimuth", 0.0},         {"opacity", 1.0},   {"sunPosition", terravox::engine::Vector3(0, 100, 0)},
  };
  for (const auto& [name, value] : uniforms) {
    if (const auto entry = material->uniforms->get(name)) {
      entry->setValue(value);
    } else {
      material->uniforms->setNewEntry(name, value);
    }
  }
  world.skyMaterial = material;
  world.sky = std::make_shared<Mesh>(std::make_shared<terravox::engine::SphereGeometry>(-1000, 32, 15), material);
  state.scene->add(world.sky);
  co_return;
}

// 11. The sun far below the horizon until the time of day places it, with its light.
Future<void> sun(StateKelvara3D& state, World& world) {
  auto material = std::make_shared<MeshBasicMaterial>(platform::ValueMap{{"color", int64_t{0xFFFFFF}}});
  world.sun = std::make_shared<Mesh>(std::make_shared<terravox::engine::SphereGeometry>(20000, 16, 8), material);
  world.sun->position.y = -700000;
  world.sun->visible = true;
  auto light = std::make_shared<terravox::engine::SpotLight>(0x888888);
  light->intensity = 0.4;
  light->penumbra = 1;
  world.sun->add(light);
  state.scene->add(world.sun);
  co_return;
}

// 12. The three map pictures, from the whole island to the acropolis; their sizes are read in the background.
Future<void> maps(StateKelvara3D&, World&) {
  Console::print("create maps");
  using terravox::MapItem;
  terravox::Maps::init(
      {
          std::make_shared<MapItem>("assets/maps/world.jpg", 0, 700, 650, 0, 0, 700, 0, 650),
          std::make_shared<MapItem>("assets/maps/marenta.jpg", 119, 247, 387, 151, 368.14, 418.2, 213.8, 309.6),
          std::make_shared<MapItem>("assets/maps/acropolis.jpg", 76, 171, 6, 173, 426.72, 439.58, 285.64, 263.76),
      })
      .onComplete([](const Future<void>&) {});
  co_return;
}

// 13. The playlist and the saved mutes.
Future<void> music(StateKelvara3D&, World&) {
  Console::print("create music");
  terravox::Musics::init({std::make_shared<terravox::MusicItem>("sounds/asteriarose.mp3"),
                          std::make_shared<terravox::MusicItem>("sounds/asteriarose2.mp3")});
  auto musicMute = saved::readFlag("musicmute", false);
  StateKelvara3D::musicMuteSetting = co_await musicMute;
  terravox::Musics::setMute(StateKelvara3D::musicMuteSetting);
  auto mute = saved::readFlag("mute", false);
  StateKelvara3D::muteSetting = co_await mute;
  terravox::Sound::setMute(StateKelvara3D::muteSetting);
}

// 14.
Future<void> timeOfDay(StateKelvara3D&, World& world) {
  Console::print("init time");
  terravox::Time::init(world.sun, world.skyMaterial, world.ambientLight);
  co_return;
}

// 15. The terrain model with its own materials.
Future<void> terrain(StateKelvara3D&, World& world) {
  Console::print("load terrain");
  auto manager = std::make_shared<terravox::engine::LoadingManager>();
  terravox::addons::MTLLoader materialLoader(manager);
  materialLoader.setPath("assets/models/kelvara/");
  Console::print("loading terrain materials");
  auto loadingMaterials = materialLoader.loadAsync("kelvara.mtl");
  auto materials = co_await loadingMaterials;
  Console::print("loaded terrain materials");
  auto preloading = materials->preload();
  co_await preloading;
  terravox::addons::OBJLoader terrainLoader;
  terrainLoader.setMaterials(materials);
  auto loadingTerrain = terrainLoader.loadAsync("assets/models/kelvara/kelvara.obj");
  world.terrain = co_await loadingTerrain;
}

// 16. The three detail layers, each one material that every mesh of its kind shares.
Future<void> detailLayers(StateKelvara3D&, World& world) {
  Console::print("load terrain detail");
  terravox::engine::TextureLoader loader;
  auto loadingAerial = loader.loadAsync(std::string("assets/models/kelvara/detailaerial.png"));
  auto aerial = co_await loadingAerial;
  auto loadingMap = loader.loadAsync(std::string("assets/models/kelvara/detailmap.png"));
  auto map = co_await loadingMap;
  auto loadingBeach = loader.loadAsync(std::string("assets/models/kelvara/detailbeach.png"));
  auto beach = co_await loadingBeach;
  world.makeDetailLayers(aerial, map, beach);
}

// 17. The terrain becomes the ground, wall and roof the game's rays meet; then its material pass.
Future<void> terrainInScene(StateKelvara3D& state, World& world) {
  if (!world.terrain) throw std::runtime_error("no terrain was loaded");
  state.scene->add(world.terrain);
  Space::init(world.terrain, state.scene);
  if (world.aerialLayer) {
    world.terrain->traverse([&world](terravox::engine::Object3D& node) { world.applyDetailLayers(node); });
  }
  co_return;
}

// 18. A flat ground far below the terrain's edges.
Future<void> groundPlane(StateKelvara3D& state, World&) {
  auto material = std::make_shared<MeshStandardMaterial>(platform::ValueMap{{"color", int64_t{0x8E816E}}});
  auto plane = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(2000, 2000), material);
  plane->rotation.setX(-std::numbers::pi / 2);
  state.scene->add(plane);
  Space::worldToLocalSurfaceObj(plane, 7.7, 1, -6);
  co_return;
}

// 19. The cloud layer, facing down; the weather scrolls its picture.
Future<void> cloudLayer(StateKelvara3D& state, World& world) {
  Console::print("create cloud");
  terravox::engine::TextureLoader loader;
  auto loading = loader.loadAsync(std::string("assets/textures/clouds.png"));
  auto texture = co_await loading;
  texture->wrapS = terravox::engine::RepeatWrapping;
  texture->wrapT = terravox::engine::RepeatWrapping;
  texture->repeat.set(25, 25);
  texture->matrixAutoUpdate = true;
  auto material = std::make_shared<MeshStandardMaterial>(platform::ValueMap{{"map", texture}, {"transparent", true}});
  world.cloudLayer = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(2000, 2000), material);
  world.cloudLayer->rotation.setX(std::numbers::pi / 2);
  state.scene->add(world.cloudLayer);
  Space::worldToLocalSurfaceObj(world.cloudLayer, 7.7, 1, 25);
}

// 20. The weather over the cloud layer, from the saved levels, then a random change.
Future<void> weather(StateKelvara3D&, World& world) {
  Console::print("init weather");
  // Every world starts with the levels unset, so the saved ones are applied at once, as on the first start.
  terravox::Weather::reset();
  auto starting = terravox::Weather::init(world.cloudLayer);
  co_await starting;
  terravox::Weather::fogindoors = false;
  auto cloud = saved::readNumber("cloud", 0.0);
  terravox::Weather::setCloud(co_await cloud);
  auto wind = saved::readNumber("wind", 0.0);
  terravox::Weather::setWind(co_await wind);
  auto rain = saved::readNumber("rain", 0.0);
  terravox::Weather::setRain(co_await rain);
  auto fog = saved::readNumber("fog", 0.0);
  terravox::Weather::setFog(co_await fog);
  terravox::Weather::setRandomWeather();
}

// 21.
Future<void> joystick(StateKelvara3D& state, World&) {
  state.joystick = std::make_shared<terravox::VirtualJoystick>();
  state.joystick->joysticksize = 200;
  co_return;
}

// 22. Mouse-look, and the page's five view handlers on the view's input adapter (once per page).
Future<void> input(StateKelvara3D& state, World& world) {
  world.controls = std::make_shared<terravox::addons::PointerLockControls>(state.camera, StateKelvara3D::_globalKey());
  state.addViewHandlers(world.controls->domElement());
  co_return;
}

// 23. The sea at height 0. Its own set-up loads the normal maps and reports a failure without holding the start.
Future<void> sea(StateKelvara3D& state, World& world) {
  platform::ValueMap options{
      {"color", std::make_shared<terravox::engine::Color>(0.25, 0.3, 0.35)},
      {"scale", 80.0},
      {"flowDirection", std::make_shared<terravox::engine::Vector2>(0.1, 0.1)},
      {"textureWidth", int64_t{256}},
      {"textureHeight", int64_t{256}},
      {"reflectivity", 0.0},
      {"clipBias", 3.0},
  };
  world.sea = std::make_shared<terravox::Water>(std::make_shared<PlaneGeometry>(20, 20), options);
  world.sea->scale.set(200, 200, 200);
  world.sea->rotation.setX(-std::numbers::pi / 2);
  state.scene->add(world.sea);
  co_return;
}

// 24. The tinted plane seen from below the sea.
Future<void> underSeaPlane(StateKelvara3D& state, World&) {
  auto material = std::make_shared<MeshStandardMaterial>(platform::ValueMap{
      {"color", std::make_shared<terravox::engine::Color>(state.underwaterColor)},
      {"transparent", true},
      {"opacity", 0.5},
  });
  auto plane = std::make_shared<Mesh>(std::make_shared<PlaneGeometry>(1, 1), material);
  plane->rotation.setX(std::numbers::pi / 2);
  plane->scale.set(1000, 1000, 1000);
  state.scene->add(plane);
  plane->position.y = -22.5;
  co_return;
}

// 25. The scenery loads alongside the following steps.
Future<void> scenery(StateKelvara3D& state, World&) {
  state.hotload().onComplete([](const Future<void>& done) {
    try {
      done.get();
    } catch (const std::exception& error) {
      Console::print(std::string("start-up step scenery failed: ") + error.what());
    }
  });
  co_return;
}

// 26. The objects of the scene configuration and its pools.
Future<void> sceneConfiguration(StateKelvara3D& state, World&) {
  Console::print("load config");
  terravox::Config::makeFire = [](const std::shared_ptr<terravox::engine::Camera>& camera) {
    return std::make_shared<terravox::VolumetricFire>(camera);
  };
  auto loading = terravox::Config::loadconfig();
  co_await loading;
  auto creating = terravox::Config::createAllObjects(state.scene);
  co_await creating;
  auto pooling = terravox::Config::createPoolObjects(state.scene);
  co_await pooling;
}

// 27. The outdoor default room over the whole island, its trigger off until the player is placed.
Future<void> defaultRoom(StateKelvara3D& state, World& world) {
  world.defaultRoom = terravox::Room::createRoom(350.0, 325.0);
  terravox::Room::setDistanceTrigger(world.defaultRoom, {.dist = 350.0});
  world.defaultRoomPairFlag = true;
  Kelvara3DPage::roomdefaultsound11 = platform::AudioPlayer::create();
  Kelvara3DPage::roomdefaultsound12 = platform::AudioPlayer::create();
  Kelvara3DPage::roomdefaultsound21 = platform::AudioPlayer::create();
  Kelvara3DPage::roomdefaultsound22 = platform::AudioPlayer::create();
  state.roomDefaultSoundsReady = true;
  std::weak_ptr<StateKelvara3D> weak = state.weak_from_this();
  // Under the sea counts as indoors.
  terravox::Room::setIndoorsFunc(*world.defaultRoom, [weak] {
    const auto self = weak.lock();
    return self && self->camera && self->underSea();
  });
  world.defaultRoom->extra["triggeronresume"] = true;
  const auto ambience = std::make_shared<DefaultRoomAmbience>(weak, world.defaultRoom);
  world.defaultRoomHandler = [ambience](bool entering) { ambience->onTrigger(entering); };
  std::weak_ptr<World> weakWorld = state.world;
  world.listen(terravox::BaseObject::getDistanceTrigger(*world.defaultRoom), "trigger",
               [weakWorld](terravox::engine::Event& event) {
                 const auto current = weakWorld.lock();
                 if (current && !current->closed && current->defaultRoomHandler) {
                   current->defaultRoomHandler(event.action.isBool() && event.action.asBool());
                 }
               });
  terravox::BaseObject::disableDistanceTrigger(*world.defaultRoom);
  co_return;
}

// 29. The player at the saved place, or at the default place facing the harbour on a first start; a player saved
// dead above the chapel.
Future<void> playerStart(StateKelvara3D& state, World& world) {
  state.resetYou();
  auto readingX = saved::read("posx", nullptr);
  const Value savedX = co_await readingX;
  std::optional<double> x;
  std::optional<double> y;
  double turn = 0;
  if (!savedX.isNull()) {
    auto readingPosX = saved::readNumber("posx", NAN);
    x = co_await readingPosX;
    auto readingPosY = saved::readNumber("posy", NAN);
    y = co_await readingPosY;
    auto readingTurn = saved::readNumber("turn", 0.0);
    turn = co_await readingTurn;
    if (!saved::onTheMap(*x, *y)) {
      Console::print("saved position unusable: the player starts at the default place");
      x.reset();
    }
  }
  if (!x) {
    Console::print("Using default position");
    Space::worldToLocalSurfaceObj(state.camera, kDefaultX, kDefaultY, terravox::Camera::cameraoffset);
    terravox::Camera::setTurn(kDefaultTurn);
    world.firstStart = true;
  } else {
    Space::worldToLocalSurfaceObj(state.camera, *x, *y, terravox::Camera::cameraoffset);
    terravox::Camera::setTurn(turn);
    world.firstStart = false;
  }
  // A player saved dead comes back where the flight after death ends, so the Resurrection button brings him back.
  if (state.health <= 0) state.waitAtChapel();
}

// 30. The player's own avatar, carried by the camera.
Future<void> avatar(StateKelvara3D& state, World&) {
  Console::print("set me");
  state.scene->add(state.camera);
  auto loading = terravox::Actor::createActor("assets/actors/citizenf5.glb");
  auto me = co_await loading;
  state.me = me;
  state.setDefaultActor(me);
  state.camera->add(me);
  Space::objTurn(*me, 0);
  me->position.set(0, -0.17, 0.02);
}

// Whether the page still draws its world, with the renderer, scene and camera in place.
bool canDrawFirstFrame(const StateKelvara3D& state, const World& world) {
  return state.drawFrames && state.renderer && state.scene && state.camera && !state.disposed && !world.closed;
}

// While the loading picture still shows, the first frame is made ready: the sun, sky and ambient light take the
// saved hour (the hour was set before they existed, and the frame's own time step runs after drawing); objects and
// lights far from the player are hidden and the night-only lights follow the hour, which the frame's own updates
// would do only after its drawing; then the view is drawn once without being shown, so that the programs it needs
// are built and its textures, buffers, shadow and mirror passes are on the GPU. The first frame shown is then the
// finished scene at its hour, and the frames after it draw the same objects under the same lights, with the same
// programs. Only what is in view is made ready: with every light of the town still on, each program would be
// built for a light set no later frame uses.
//
// The programs come first, in warm-up passes of a few at a time with the loop run between them: a software driver
// takes a tenth of a second or more for each, and the loading picture must keep moving meanwhile. The hidden draw
// after them then finds every program built.
Future<void> prepareFirstFrame(StateKelvara3D& state, World& world) {
  terravox::Time::setTime(terravox::Time::hour);
  if (!canDrawFirstFrame(state, world)) co_return;
  terravox::Space::updateHiding();
  terravox::Light::updateNightOnly();
  state.scene->updateMatrixWorld();
  while (state.renderer->warmUp(state.scene, state.camera, kFirstFramePassMilliseconds).pending > 0) {
    auto turn = platform::delay(platform::EventLoop::Duration::zero());
    co_await turn;
    if (!canDrawFirstFrame(state, world)) co_return;
  }
  state.renderer->render(state.scene, state.camera);
}

// 31. The heads-up display shows the view and its controls from now on.
Future<void> loaded(StateKelvara3D& state, World&) {
  state.setState([&state] {
    // A dead player has no attack button until he is brought back.
    if (state.health > 0) state.weaponIcon = "icons/fist.png";
    // Items come back into the inventory, never into the hand: the blows are the fists' until one is wielded.
    StateKelvara3D::weapon.clear();
    state.loaded = true;
  });
  co_return;
}

// 32. A first start shows the guided tour over the first drawn frame.
Future<void> guidedTour(StateKelvara3D& state, World& world) {
  if (!world.firstStart) co_return;
  // The heads-up display fills the tour's steps from the anchors it places, then starts it.
  std::weak_ptr<StateKelvara3D> page = state.weak_from_this();
  world.afterNextFrame([page] {
    if (auto self = page.lock()) self->startGuidedTour();
  });
}

// 33. The load time; a second later the default room's trigger comes on, unless the player is in a room already.
Future<void> loadTime(StateKelvara3D&, World& world) {
  const double seconds = static_cast<double>(terravox::System::currentMilliseconds() - world.startTime) / 1000.0;
  Console::print("time to load" + platform::formatDouble(seconds));
  std::weak_ptr<terravox::engine::Object3D> room = world.defaultRoom;
  terravox::PlainDelays::start(1000, [room] {
    const auto defaultRoom = room.lock();
    if (defaultRoom && !terravox::You::room) terravox::BaseObject::reenableDistanceTrigger(defaultRoom);
  });
  co_return;
}

// 34.
Future<void> firstFrame(StateKelvara3D& state, World&) {
  state.animate();
  co_return;
}

// 35. The one-second timer.
Future<void> oneSecondTimer(StateKelvara3D& state, World&) {
  if (state._timer) state._timer->cancel();
  std::weak_ptr<StateKelvara3D> weak = state.weak_from_this();
  state._timer = terravox::Timer::periodic(1000, [weak] {
    if (auto self = weak.lock()) self->oneSecondTick();
  });
  co_return;
}

struct StartUpStep {
  std::string name;
  std::function<Future<void>(StateKelvara3D&, World&)> run;
};

std::vector<StartUpStep> startUpSteps(size_t districts) {
  std::vector<StartUpStep> steps{
      {"start", noteStart},
      {"time", startTime},
      {"player state", playerState},
      {"rooms", rooms},
      {"speed", speed},
      {"online link", onlineLink},
      {"camera", camera},
      {"clock", clock},
      {"scene", scene},
      {"sky", sky},
      {"sun", sun},
      {"maps", maps},
      {"music", music},
      {"time of day", timeOfDay},
      {"terrain", terrain},
      {"terrain detail", detailLayers},
      {"terrain in scene", terrainInScene},
      {"ground plane", groundPlane},
      {"cloud layer", cloudLayer},
      {"weather", weather},
      {"joystick", joystick},
      {"input", input},
      {"sea", sea},
      {"under-sea plane", underSeaPlane},
      {"scenery", scenery},
      {"scene configuration", sceneConfiguration},
      {"default room", defaultRoom},
  };
  const auto& town = Town::districts();
  for (size_t i = 0; i < town.size() && i < districts; ++i) {
    steps.push_back({"town " + town[i].name, town[i].place});
  }
  const std::vector<StartUpStep> last{
      {"player start", playerStart},
      {"avatar", avatar},
      {"first frame ready", prepareFirstFrame},
      {"loaded", loaded},
      {"guided tour", guidedTour},
      {"load time", loadTime},
      {"first frame", firstFrame},
      {"one-second timer", oneSecondTimer},
  };
  steps.insert(steps.end(), last.begin(), last.end());
  return steps;
}

}  // namespace state_start_up_detail
using namespace state_start_up_detail;

Future<void> StateKelvara3D::initPage() {
  // The routine keeps the page state while it runs; it stops between steps when the page goes or a close (or a
  // newer start) has replaced its world.
  const auto self = shared_from_this();
  const auto world = std::make_shared<World>();
  if (this->world) this->world->close();
  this->world = world;
  const std::vector<StartUpStep> steps = startUpSteps(districtsToPlace);
  for (const StartUpStep& step : steps) {
    if (disposed || world->closed) co_return;
    try {
      auto running = step.run(*this, *world);
      co_await running;
    } catch (const std::exception& error) {
      Console::print("start-up step " + step.name + " failed: " + error.what());
    } catch (...) {
      Console::print("start-up step " + step.name + " failed");
    }
  }
}

// The online exchange, then the heartbeat; neither is awaited, so a slow server never holds up the heartbeat.
void StateKelvara3D::oneSecondTick() {
  guarded("clientInterval", clientInterval());
  guarded("heartbeat", heartbeat());
}

}  // namespace kelvara3d
