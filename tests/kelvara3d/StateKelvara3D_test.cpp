// The game page's state as a new page makes it: every field of the page's table at its default.
#include "kelvara3d/StateKelvara3D.h"

#include <gtest/gtest.h>

#include "kelvara3d/GuidanceController.h"
#include "kelvara3d/Kelvara3DPage.h"

namespace kelvara3d {
namespace {

// Each expectation pins one field of the state that Kelvara3DPage::createState returns, so a
// changed default fails here by name; the guidance controller is the only pointer that must
// already exist, and it starts with no steps and not showing.
TEST(StateKelvara3DTest, ANewStateHoldsTheDefaultsOfThePage) {
  const auto state = Kelvara3DPage::createState();
  ASSERT_NE(state->guidanceController, nullptr);
  EXPECT_TRUE(state->guidanceController->steps.empty());
  EXPECT_FALSE(state->guidanceController->isShowing());
  EXPECT_EQ(state->glRender, nullptr);
  EXPECT_EQ(state->renderer, nullptr);
  EXPECT_FALSE(state->blackout);
  EXPECT_EQ(state->_timer, nullptr);
  EXPECT_FALSE(state->screenSize.has_value());
  EXPECT_EQ(state->dpr, 1);
  EXPECT_FALSE(state->disposed);
  EXPECT_FALSE(state->loaded);
  EXPECT_EQ(state->joystick, nullptr);
  // A touchDownTime of -1 means no press is in progress; the view input tests expect it back at -1
  // after every release.
  EXPECT_EQ(state->touchDownTime, -1);
  EXPECT_EQ(state->frameStartX, 0);
  EXPECT_EQ(state->frameStartY, 0);
  EXPECT_EQ(state->frameStartZ, 0);
  EXPECT_TRUE(state->players.empty());
  EXPECT_TRUE(state->playerPool.empty());
  EXPECT_TRUE(state->messages.empty());
  EXPECT_TRUE(state->whoList.empty());
  EXPECT_EQ(state->numPlayers, 0);
  EXPECT_TRUE(state->chatLines.empty());
  EXPECT_EQ(state->statusText, "");
  EXPECT_FALSE(state->showOnlineButtons);
  EXPECT_FALSE(state->sailing);
  EXPECT_FALSE(state->riding);
  EXPECT_FALSE(state->clopStarted);
  EXPECT_FALSE(state->donequest);
  // canAttack is one of only two flags here that start true; requestIdle is the other.
  EXPECT_TRUE(state->canAttack);
  EXPECT_FALSE(state->ridingHorse2);
  EXPECT_FALSE(state->journalist2newsroomseen);
  EXPECT_FALSE(state->journalist2beachseen);
  EXPECT_FALSE(state->journalist2inwait);
  EXPECT_FALSE(state->loadedbandit);
  EXPECT_FALSE(state->whistle);
  EXPECT_FALSE(state->showMap);
  // -1.0 marks the map marker and the pop-up as having no position; the tap tests read a popupX of
  // -1 as a closed pop-up.
  EXPECT_EQ(state->mapMarkerX, -1.0);
  EXPECT_EQ(state->mapMarkerY, -1.0);
  EXPECT_EQ(state->underwaterColor.getHex(), 0x064273);
  EXPECT_EQ(state->ridingCameraOffset, 0.55);
  EXPECT_EQ(state->popupX, -1.0);
  EXPECT_EQ(state->popupY, -1.0);
  EXPECT_TRUE(state->popupItems.empty());
  EXPECT_TRUE(state->inventoryDisplay.empty());
  EXPECT_TRUE(state->inventoryButtons.empty());
  EXPECT_TRUE(state->inventoryNames.empty());
  EXPECT_TRUE(state->inventoryValues.empty());
  EXPECT_TRUE(state->inventoryObjectIds.empty());
  EXPECT_TRUE(state->npcs.empty());
  EXPECT_EQ(state->health, 1.0);
  EXPECT_EQ(state->gold, 100.0);
  EXPECT_EQ(state->bank, 0.0);
  EXPECT_EQ(state->weaponIcon, "");
  EXPECT_FALSE(state->showNod);
  EXPECT_FALSE(state->showResurrection);
  EXPECT_FALSE(state->restart);
  EXPECT_EQ(state->defaultspeed, 8.0);
  EXPECT_EQ(state->wallHitTime, -1);
  EXPECT_EQ(state->frameCount, 0);
  EXPECT_EQ(state->fps, 0);
  EXPECT_EQ(state->frameCount10, 0);
  EXPECT_EQ(state->lastReplyTime, -1);
  EXPECT_TRUE(state->requestIdle);
  EXPECT_EQ(state->lastX, -99999.0);
  EXPECT_EQ(state->lastY, -99999.0);
  EXPECT_EQ(state->lastHeight, -99999.0);
  EXPECT_EQ(state->beatCount, 0);
  EXPECT_FALSE(state->moved);
}

// Two calls on one object: the second must overwrite both "value" and "namevalue" in the object's
// extra map, so after the helmet at 80 and then the hauberk at 120, only the hauberk's pair
// remains.
TEST(StateKelvara3DTest, SetValueReplacesTheTradeDataOfAnObject) {
  const auto state = Kelvara3DPage::createState();
  terravox::engine::Object3D object;
  state->setValue(object, "helmet", 80);
  state->setValue(object, "hauberk", 120);
  EXPECT_EQ(object.extra.at("value").asDouble(), 120);
  EXPECT_EQ(object.extra.at("namevalue").asString(), "hauberk");
}

}  // namespace
}  // namespace kelvara3d
