// The hero's skills against the devserver over loopback, without a view: the
// loading brings the "Skill" page, the hero's skill subject holds the learned
// skills, keys and battle list it names, and a shortcut request goes to the
// devserver and comes back to set the key; a refused one changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCScene.h"
#include "net/packets/ScenePackets.h"
#include "platform/DevServerRunSupport.h"
#include "subject/QMSkillSubject.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "unit/QMHeroUnit.h"

namespace skillendtoend_test {

using Tessarine::QMSkillSubject;
using Tessarine::QMSkillUnit;

// The entry screens with a plain main scene.
class SkillHooks : public Tessarine::EntrySceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override {
        return cocos2d::CCScene::create();
    }
};

unsigned IdOf(const stl::shared_ptr<QMSkillUnit>& unit) {
    const Tessarine::SkillAttribute* record = unit ? unit->GetSkillAttribute() : nullptr;
    return record ? record->ID : 0;
}

std::vector<unsigned> Ids(const std::vector<stl::weak_ptr<QMSkillUnit>>& units) {
    std::vector<unsigned> ids;
    for (const stl::weak_ptr<QMSkillUnit>& u : units) ids.push_back(IdOf(u.lock()));
    return ids;
}

class SkillEndToEnd : public devserver_run_support::DevServerRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartRun(&hooks, "skille2e")); }
    void TearDown() override { StopRun(); }

    SkillHooks hooks;
};

TEST_F(SkillEndToEnd, TheLoadingGivesTheSkillsAndAShortcutComesBack) {
    ASSERT_TRUE(RunUntil([&] { return !app->getServerName().IsEmpty(); })) << Transcript();
    ASSERT_TRUE(app->loginGameServer("demo-token", "demo#127.0.0.1"));
    ASSERT_TRUE(RunUntil([&] { return app->getMainScene() != nullptr; })) << Transcript();

    const stl::shared_ptr<Tessarine::QMHeroUnit>& hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    const stl::shared_ptr<QMSkillSubject> skills = hero->skillSubject;
    ASSERT_TRUE(skills);
    std::vector<unsigned> learned;
    for (const stl::shared_ptr<QMSkillUnit>& u : skills->learned) learned.push_back(IdOf(u));
    EXPECT_EQ((std::vector<unsigned>{1, 14, 15, 2, 4, 5, 11, 22, 16}), learned);
    EXPECT_EQ(1u, IdOf(skills->GetConfigSkill(0)));
    EXPECT_EQ(2u, IdOf(skills->GetConfigSkill(1)));
    // 战吼 is learned but on no key; 霸王怒 learned but not yet the XP skill.
    EXPECT_FALSE(skills->GetConfigSkill(2));
    EXPECT_FALSE(skills->GetConfigSkill(3));
    EXPECT_EQ(5u, IdOf(skills->GetPassiveSkill(0)));
    EXPECT_FALSE(skills->GetXPSkill());
    EXPECT_FALSE(skills->GetFamousSkill(0));
    // The normal attack with its two follow-up cuts, then key 1.
    EXPECT_EQ((std::vector<unsigned>{1, 14, 15, 2}), Ids(skills->battleSkills));
    // The passive slot's bonus: 20 maximum life.
    EXPECT_EQ(20, skills->battleData.Pair(1)->x);
    // The units fight for the hero.
    EXPECT_EQ(static_cast<Tessarine::QMBattleUnit*>(hero.get()), skills->GetConfigSkill(0)->get_Owner().get());

    // 战吼 onto key 3: the devserver's answer puts it there.
    std::vector<std::string> events;
    skills->event += QMSkillSubject::SkillEvent::DelegateType(
        [&](Tessarine::SkillEventClassify change, Tessarine::SkillClassify, unsigned int id, int value) {
            events.push_back(std::to_string(change) + ":" + std::to_string(id) + ":" + std::to_string(value));
        });
    ASSERT_TRUE(skills->SetShortcutKey(4, 3));
    ASSERT_TRUE(RunUntil([&] { return IdOf(skills->GetConfigSkill(3)) == 4; })) << Transcript();
    EXPECT_FALSE(skills->GetConfigSkill(2));
    EXPECT_EQ(std::vector<std::string>{"2:4:3"}, events);

    // The passive skill on a key passes the client's test but not the
    // devserver's: no answer, and the key stays empty.
    ASSERT_TRUE(skills->SetShortcutKey(5, 4));
    ASSERT_TRUE(RunUntil([&] { return Transcript().find("skill request 298 refused") != std::string::npos; }));
    // A later request is answered: the refused one left nothing behind it.
    ASSERT_TRUE(skills->SetShortcutKey(4, 1));
    ASSERT_TRUE(RunUntil([&] { return IdOf(skills->GetConfigSkill(1)) == 4; })) << Transcript();
    EXPECT_FALSE(skills->GetConfigSkill(4));
    EXPECT_FALSE(skills->GetConfigSkill(3));
    EXPECT_EQ((std::vector<std::string>{"2:4:3", "2:4:1"}), events);
}

}  // namespace skillendtoend_test
