#pragma once
// The ad and rate tests' fixture: the real game with the network reachable, every random draw of
// the ad settings answering `draw` (modulo its range, counted in `draws`), and the shipped
// deployment values put back after each test.
#include "engine/platform/OsServices.h"
#include "monetization/AppCoreData.h"
#include "test_flow_fixture.h"

namespace monetization_test {

class OnlineGame : public flow_test::Game {
 protected:
  void SetUp() override {
    flow_test::Game::SetUp();
    eng::SetNetworkReachableOverride(true);
    TavroMonetization::Config::SetRandomForTests([this](int n) {
      ++draws;
      return n > 0 ? draw % n : 0;
    });
  }
  void TearDown() override {
    TavroMonetization::Config::SetRandomForTests({});
    flow_test::Game::TearDown();
    TavroMonetization::Config::AppCoreData::SetDeployment({});
  }

  int draw = 0;  // what every random draw gives (modulo its range)
  int draws = 0;
};

}  // namespace monetization_test
