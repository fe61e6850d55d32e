// A small sniper mission built in code: the controller with its tables and the display
// pieces the rules touch, the soldier, a gun looking down +Z from an eye at the origin, and
// an empty store in a temporary data directory.
#pragma once
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/physics/physics.h"
#include "engine/scene/camera.h"
#include "engine/store/store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/mission/MouseOrbitImproved.h"
#include "game/mission/Playercontrol.h"
#include "game/mission/UIcontrol.h"
#include "game/mission/WeaponManger.h"
#include "tests/engine/store/temp_dir.h"
#include "tests/engine_fixture.h"

namespace kx::testing {

class MissionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    close_prefs();
    set_data_dir(dir.path());
  }
  void TearDown() override {
    EngineTest::TearDown();
    close_prefs();
    set_data_dir("");
  }

  template <class T>
  T* piece(const std::string& name, Transform* parent = nullptr) {
    return Object::create(name, parent)->add_component<T>();
  }

  // The controller with 3 missions of 90, 120 and 150 s paying 100, 200 and 300 coins.
  UIcontrol* make_controller() {
    ui = piece<UIcontrol>("Controller");
    ui->AllLevelTimervalues = {0, 90, 120, 150};
    ui->LevelRewardvalues = {0, 100, 200, 300};
    ui->LevelHealthvalues = {0, 100, 150, 200};
    ui->LevelTimertext = piece<Text>("Timer");
    ui->Resumetypetext = piece<Text>("Resumetype");
    ui->Totalreward = piece<Text>("Reward");
    ui->Totalcoinstext = piece<Text>("Coins");
    ui->Healthvalue = piece<Image>("Health");
    ui->Hiteffect = piece<Image>("Hit");
    ui->Crosshair = piece<Image>("Crosshair");
    ui->Sniperscope = piece<Image>("Scope");
    ui->Resumepageset = Object::create("Resume");
    ui->Resumepageset->set_active(false);
    ui->Levelcompleteset = Object::create("Result");
    ui->Levelcompleteset->set_active(false);
    return ui;
  }

  Playercontrol* make_player() {
    player = piece<Playercontrol>("Soldier");
    return player;
  }

  // A gun whose shots leave from an eye at the origin looking down +Z.
  WeaponManger* make_gun(int magazine = 30) {
    Object* eye = Object::create("Eye");
    gun = piece<WeaponManger>("Gun");
    gun->Camerobj = eye;
    gun->MagazineSize = magazine;
    gun->BulletDelay = 0.05f;
    return gun;
  }

  // A box tagged `tag` straddling the shot line at distance z.
  Object* target(const std::string& tag, float z = 10) {
    Object* o = Object::create("Target " + tag);
    o->set_tag(tag);
    o->transform().set_position({0, 0, z});
    o->add_component<BoxCollider>()->set_size({2, 2, 1});
    return o;
  }

  TempDir dir;
  UIcontrol* ui = nullptr;
  Playercontrol* player = nullptr;
  WeaponManger* gun = nullptr;
};

}  // namespace kx::testing
