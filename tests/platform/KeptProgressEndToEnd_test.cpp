// What a player changed comes back after the devserver restarts, through the
// real shell offscreen: the demo hero changes one thing of every kind the
// devserver keeps (its values, goods, buddies, pets, missions, shops, mail,
// the newbie activity, skills, original spirit, famous persons, guild,
// friends and home, achievements, activeness, tower, activities, timed
// stamina and sign-in), each request as the client sends it; the devserver
// stops and starts again on its data folder, the client reconnects through
// the login screen, and its model shows every change once the loading is over.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "net/NetPacket.h"
#include "net/packets/FamousPackets.h"
#include "net/packets/FarmPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/StorePackets.h"
#include "net/packets/WalletPackets.h"
#include "platform/ShellRunSupport.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMAchievementSubject.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMLoginReward.h"
#include "subject/QMMissionSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMSocietySubject.h"
#include "subject/QMStoreSubject.h"
#include "subject/QMTimePrisionSubject.h"
#include "battle/SkillAttribute.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMFamousUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/QMWallet.h"

namespace keptprogressendtoend_test {

using Tessarine::QMHeroUnit;

// EnterTownBeside uses this unit for both the first sign-in and the one after the restart, and
// request 83 names it when the box is bought.
constexpr unsigned kShopkeeperUnit = 101;
// The demo hero's buddy (record 2) by its record's GUID.
const _GUID kBuddyGuid = {0x3D000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
// Request 270 opens this stage, and its schedule must then read exactly 1.
constexpr unsigned kBoxLevel = 301;
constexpr unsigned kStaminaPotionSlot = 18;
// Accepting this one must put it in the mission list, whereas the handed-in one must leave the
// list and count as completed.
constexpr unsigned kNewMission = 1;
constexpr unsigned kHandedInMission = 3;
constexpr unsigned kZhuGe = 3;
// This name and the friend's below are not ASCII, so their bytes must also come through the
// devserver's folder unchanged.
const char* const kGuildName = "长存宗";
const char* const kNewFriend = "云游僧";

// One thing of a kept part: the requests that change it, and what the
// client's model shows once they are answered.
struct Row {
    // Names the row in the trace while it runs and in the message if it is missing after the
    // restart.
    const char* part;
    // Returns void so that gtest's ASSERT macros can be used inside. Such a failure leaves only
    // the function itself, and the test's loop has to catch it.
    std::function<void()> change;
    // Must be false before the change, true after it and true again after the restart. It is
    // polled while no hero may be loaded, so it has to check each pointer on its way and answer
    // false when one is null.
    std::function<bool()> shows;
};

// The helpers fetch the hero, its bag and its subjects afresh on each call. Nothing from before
// the restart is therefore held when the same checks run against the model loaded after it.
class KeptProgressEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        // The order counts: StartFolder comes first because the server's data path is built from
        // folder, and the path is set before Launch.
        ASSERT_NO_FATAL_FAILURE(StartFolder("kept_e2e"));
        // The server keeps its players in a folder, so a restart finds them.
        serverDataDir = folder + "/devserver";
        ASSERT_NO_FATAL_FAILURE(Launch());
    }

    stl::shared_ptr<QMHeroUnit> Hero() { return app->getLeadHero(); }
    void Send(Tessarine::NetPacket& p) { app->netSend(p); }
    void SendInt(unsigned short id, int n1) {
        Tessarine::NetPacket_Int p(id);
        p.n1 = n1;
        Send(p);
    }
    void SendIntInt(unsigned short id, int n1, int n2) {
        Tessarine::NetPacket_IntInt p(id);
        p.n1 = n1;
        p.n2 = n2;
        Send(p);
    }
    void SendNull(unsigned short id) {
        Tessarine::NetPacket_Null p(id);
        Send(p);
    }
    void SendString(unsigned short id, const char* text) {
        Tessarine::NetPacket_String p(id);
        p.str1 = text;
        Send(p);
    }

    // The bag's goods at a slot: its count, 0 for none.
    long BagCount(unsigned slot) {
        // A missing hero, a missing bag and an empty slot all give 0, so a caller that waits for a
        // count above 0 cannot be satisfied by a model that is still loading.
        const stl::shared_ptr<Tessarine::QMWallet> bag =
            Hero() ? Hero()->GetWallet(Tessarine::Wallet_1) : nullptr;
        const stl::shared_ptr<Tessarine::QMGoods> goods = bag ? (*bag)[slot] : nullptr;
        return goods ? static_cast<long>(goods->stack) : 0;
    }
    unsigned long BagSlots() {
        // Gives 0 until there is a hero with a bag, which cannot be mistaken for the 35 slots the
        // first row expects.
        const stl::shared_ptr<Tessarine::QMWallet> bag =
            Hero() ? Hero()->GetWallet(Tessarine::Wallet_1) : nullptr;
        return bag ? bag->get_SlotCount() : 0;
    }
    // Null without a hero or its famous subject. The result is a plain pointer that keeps nothing
    // alive, so it is used at once and fetched again for the next look.
    Tessarine::QMFamousUnit* Famous(unsigned id) {
        return Hero() && Hero()->famousSubject ? Hero()->famousSubject->getUnitByID(id) : nullptr;
    }
    const Tessarine::GameActivity* Activity(unsigned id) {
        return Hero() && Hero()->gameActivity ? Hero()->gameActivity->GetGameActivity(id) : nullptr;
    }

    // The hero's values, as the HUD and the screens read them.
    std::vector<long long> Values() {
        // Ten numbers in a fixed order: three currencies, the level, then six single values. Two
        // snapshots can thus be compared as whole vectors.
        std::vector<long long> v;
        const stl::shared_ptr<QMHeroUnit> hero = Hero();
        // An empty vector means that there was no hero, which the test tells apart from a real
        // snapshot.
        if (!hero) return v;
        for (Tessarine::MoneyClassify k : {Tessarine::MoneyClassify_Copper, Tessarine::MoneyClassify_Gold,
                                           Tessarine::MoneyClassify_MagicEquip})
            v.push_back(hero->GetCurrency(k));
        v.push_back(hero->get_Level());
        for (Tessarine::SingleValueClassify k :
             {Tessarine::SVC_Stamina, Tessarine::SVC_Exp, Tessarine::SVC_TotalGold, Tessarine::SVC_Vitality,
              Tessarine::SVC_Drug, Tessarine::SVC_Proficiency})
            v.push_back(hero->get_SingleValue(k));
        return v;
    }

    // Signs in again after the devserver came back: the reconnect box's
    // button, the refusal of the lost session, the login screen, the town.
    void SignInAgain() {
        ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 300)) << Transcript();
        ASSERT_TRUE(
            Click(Tessarine::NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
        ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) != nullptr; }))
            << Transcript();
        // A second box, this time over the login screen; the same button tag answers it.
        ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 120));
        ASSERT_TRUE(
            Click(Tessarine::NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
        // The box has to be gone before the login screen can be worked as in a first sign-in.
        ASSERT_TRUE(RunUntil([&] { return Box() == nullptr; }, 120));
        ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    }
};

TEST_F(KeptProgressEndToEnd, EveryKeptPartComesBackAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    // The loading is over once the tips are in.
    ASSERT_TRUE(RunUntil([&] { return Hero() && Hero()->notices && Hero()->notices->FindTipinfo(1001); }))
        << Transcript();

    // The values as the changes left them, which the first row also looks at after the restart.
    std::vector<long long> valuesLeft;
    // The rows run in this order on one session, so each starts from what the earlier ones left.
    // The lambdas hold references to the fixture and to valuesLeft, which is why that vector is
    // declared before the table.
    const std::vector<Row> rows = {
        {"core: values, bag size, stage grades",
         [&] {
             // Gold from a payment outside the game, a box for 15 gold, five
             // more bag slots and the treasure-box stage opened.
             ASSERT_TRUE(server->CompletePayment(100, 2));
             // The gold must be in before anything is spent. If the box for 15 gold were bought
             // first, the total could end at 1285 and this wait would not see 1300.
             ASSERT_TRUE(
                 RunUntil([&] { return Hero()->GetCurrency(Tessarine::MoneyClassify_Gold) == 1300; }));
             // The shift puts 3 in the upper sixteen bits and leaves the lower ones 0, so the
             // second number sent is 196608.
             SendIntInt(83, kShopkeeperUnit, 3 << 16);
             SendInt(81, 5);
             SendInt(270, kBoxLevel);
         },
         [&] {
             // 35 slots are the 30 at the start plus the five asked for. While the changes run
             // valuesLeft is empty and the comparison is skipped; once the snapshot is taken, the
             // same check also demands that the values match it.
             return Hero() && BagSlots() == 35 && Hero()->battleSchedule &&
                    Hero()->battleSchedule->GetSchedule(kBoxLevel) == 1 &&
                    (valuesLeft.empty() || Values() == valuesLeft);
         }},
        {"wallets: a stamina potion used",
         [&] {
             Tessarine::NetPacket_WalletUseGoods use(69);
             use.unitIndex = 0;
             use.walletNumber = 1;
             use.operation = 2;
             use.slot = kStaminaPotionSlot;
             Send(use);
         },
         [&] { return BagCount(kStaminaPotionSlot) == 2; }},
        {"buddies: the buddy dismissed",
         [&] {
             // The buddy is named by GUID, not by its place in the list. It is the hero's only
             // one, so dismissing it leaves the list empty.
             Tessarine::NetPacket_Guid fire(60);
             fire.guid = kBuddyGuid;
             Send(fire);
         },
         [&] { return Hero() && Hero()->hiredBuddies.empty(); }},
        {"pets: the second pet carried", [&] { SendInt(309, 2); },
         [&] { return Hero() && Hero()->pets.size() > 1 && Hero()->carriedPet.lock() == Hero()->pets[1]; }},
        {"missions: one accepted, one handed in",
         [&] {
             // Both requests carry the mission in their second number. Nothing here advances
             // mission 3, so the sample world must hold it ready to be handed in.
             SendIntInt(84, 7, kNewMission);
             SendIntInt(86, 7, kHandedInMission);
         },
         [&] {
             // The conditional makes a temporary shared pointer, and the const reference extends
             // its life to the end of the lambda, so the subject stays alive while it is examined.
             const auto& m = Hero() ? Hero()->missionSubject : nullptr;
             return m && m->LookforMission(kNewMission) && m->IsCompleted(kHandedInMission) &&
                    !m->LookforMission(kHandedInMission);
         }},
        {"shop: a VIP gift bag bought",
         [&] {
             // The check waits for GetBuyTime(1) to reach 0, so the sample world must start with
             // another number there.
             Tessarine::NetPacket_VIPStore_Buy gift(379);
             gift.bagId = 1;
             Send(gift);
         },
         [&] { return Hero() && Hero()->vipStoreSubject && Hero()->vipStoreSubject->GetBuyTime(1) == 0; }},
        {"mail: a tip taken",
         [&] {
             Tessarine::NetPacket_Int64 take(136);
             take.n1 = 1001;
             Send(take);
         },
         [&] {
             // Tip 1002 must still be present. Without that condition an empty list, as before the
             // tips arrive, would pass for tip 1001 having been taken.
             return Hero() && Hero()->notices && Hero()->notices->FindTipinfo(1002) &&
                    !Hero()->notices->FindTipinfo(1001);
         }},
        {"newbie: a bowl try and a newbie shop purchase",
         [&] {
             // The two requests show in separate fields, and the row waits for both.
             SendInt(330, 0);
             SendInt(331, 1);
         },
         [&] { return Hero() && Hero()->newbieCharge == 1 && Hero()->newbieGoods == 2; }},
        {"skills: a skill put on key 3", [&] { ASSERT_TRUE(Hero()->skillSubject->SetShortcutKey(4, 3)); },
         [&] {
             // The lookup is by key, 3, and the skill found there must have ID 4.
             const auto& s = Hero() ? Hero()->skillSubject : nullptr;
             return s && s->GetConfigSkill(3) && s->GetConfigSkill(3)->GetSkillAttribute() &&
                    s->GetConfigSkill(3)->GetSkillAttribute()->ID == 4;
         }},
        {"culture: a training accepted",
         [&] {
             // Two steps: the acceptance is sent only after the answer to the training has
             // arrived.
             Tessarine::NetPacket_OriginalSpirit train(326);
             train.cultureKind = 0;
             Send(train);
             ASSERT_TRUE(RunUntil([&] { return Got(326) == 1; })) << Transcript();
             Tessarine::NetPacket_OriginalSpirit accept(326);
             // The acceptance reuses packet 326, with the mode in the field that held the kind
             // before.
             accept.cultureKind = Tessarine::QMCultureGodSubject::c_AcceptMode;
             Send(accept);
             // The acceptance is answered by 327. Both waits want a count of exactly 1, so no
             // earlier row may cause either packet.
             ASSERT_TRUE(RunUntil([&] { return Got(327) == 1; })) << Transcript();
         },
         [&] {
             return Hero() && Hero()->cultureGodSubject &&
                    Hero()->cultureGodSubject->todayCultureGodTimes == 2;
         }},
        {"famous: a gift to 诸葛亮",
         [&] {
             Tessarine::NetPacket_FamousConnect gift(251);
             gift.famousId = kZhuGe;
             gift.kind = Tessarine::NetPacket_FamousConnect::c_GiveGoodsKind;
             gift.giftIndex = 2;
             Send(gift);
         },
         [&] { return Famous(kZhuGe) && Famous(kZhuGe)->relation == 35; }},
        {"guild: a guild founded", [&] { SendString(158, kGuildName); },
         [&] {
             // Wrapping the name in std::string compares the text; two bare C strings would
             // compare by address.
             return Hero() && Hero()->guildSubject && Hero()->guildSubject->HasGuild() &&
                    std::string(Hero()->guildSubject->GetGuildName().c_str()) == kGuildName;
         }},
        {"home: a friend added and a field planted",
         [&] {
             SendString(121, kNewFriend);
             Tessarine::NetPacket_Plant plant(91);
             plant.fieldIndex = 0;
             plant.cropKind = 0;
             plant.quality = 0;
             Send(plant);
         },
         [&] {
             const auto& society = Hero() ? Hero()->societySubject : nullptr;
             const auto& home = Hero() ? Hero()->homeSubject : nullptr;
             const stl::shared_ptr<Tessarine::FarmFieldUnit> field =
                 home ? home->GetFarmfieldUnit(0) : nullptr;
             // count comes before at, because at throws for a missing key and would break off the
             // polling instead of answering false.
             return society && society->entries.count(kNewFriend) &&
                    society->entries.at(kNewFriend).IsFriend() && field && field->state == 2;
         }},
        {"rewards: an achievement's first stage taken",
         [&] {
             Tessarine::NetPacket_AchievementAwardGift gift(342);
             gift.achievementType = 3;
             gift.awardIndex = 0;
             gift.result = -1;
             Send(gift);
         },
         [&] {
             // The lowest bit belongs to stage 0, the awardIndex sent, so flags of other stages do
             // not affect the result.
             return Hero() && Hero()->achievementSubject &&
                    (Hero()->achievementSubject->GetAchievementProgress(3).giftFlags & 1u) != 0;
         }},
        {"active: the first activeness chest opened",
         [&] {
             Tessarine::NetPacket_Active chest(386);
             chest.activityType = 0;
             chest.value = 0;
             chest.kind = Tessarine::QMActiteSubject::c_CodeGetGoods;
             Send(chest);
         },
         [&] { return Hero() && Hero()->activeSubject && Hero()->activeSubject->IsComplete(0); }},
        {"tower: today's reset used", [&] { SendNull(357); },
         [&] {
             // Both the used reset and the floor it leads back to must be there; keeping just one
             // of them fails the row.
             return Hero() && Hero()->timePrisionSubject && Hero()->timePrisionSubject->resetUsed &&
                    Hero()->timePrisionSubject->todayFloor == 0;
         }},
        {"activity: an entry bought", [&] { SendIntInt(329, 3, Tessarine::QMGameActivity::c_CodeBuyEntry); },
         [&] { return Activity(3) && Activity(3)->nGoldAddNum == 1; }},
        {"timed: the period's stamina taken", [&] { SendInt(322, 0); },
         [&] { return Hero() && Hero()->fixTimeSubject && Hero()->fixTimeSubject->GetRewardFlg(); }},
        {"login: today's vitality card",
         [&] {
             // The index sent is 2 while the check reads flag 0; these are different numberings
             // and need not agree.
             Tessarine::NetPacket_LandRewardServer card(239);
             card.index = 2;
             card.kind = Tessarine::QMLoginReward::c_KindDayReward;
             Send(card);
         },
         [&] { return Hero() && Hero()->loginReward && Hero()->loginReward->GetRewardFlg(0); }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.part);
        // If a row already held here, it would pass even with its requests ignored, and would
        // prove nothing after the restart.
        ASSERT_FALSE(row.shows()) << "the sample world starts with it";
        // A failed ASSERT inside change only returns from the lambda; this wrapper makes it end
        // the test.
        ASSERT_NO_FATAL_FAILURE(row.change());
        // Waiting here keeps the next row from starting before this one's effect has reached the
        // model.
        ASSERT_TRUE(RunUntil(row.shows)) << Transcript();
    }
    // Taken after the last row, since later rows may move the values too. From here on the first
    // row compares against it.
    valuesLeft = Values();
    // An empty snapshot would also silently turn off the first row's comparison.
    ASSERT_FALSE(valuesLeft.empty());

    // The devserver goes and comes back on its folder; the client signs in again.
    ASSERT_NO_FATAL_FAILURE(RestartServer());
    ASSERT_NO_FATAL_FAILURE(SignInAgain());
    // Tip 1001 marked the end of the first loading, but the mail row took it, so 1002 serves this
    // time.
    ASSERT_TRUE(RunUntil([&] { return Hero() && Hero()->notices && Hero()->notices->FindTipinfo(1002); }))
        << Transcript();
    // The result is left unchecked on purpose: this only gives the rows time to hold together, and
    // the loop below reports which of them do not.
    RunUntil([&] {
        for (const Row& row : rows)
            if (!row.shows()) return false;
        return true;
    });
    // EXPECT carries on after a failure, so one run names every part that was lost.
    for (const Row& row : rows) EXPECT_TRUE(row.shows()) << row.part;
    // The first row covers this as well but only says true or false; here a mismatch prints both
    // lists of numbers.
    EXPECT_EQ(valuesLeft, Values());
}

}  // namespace keptprogressendtoend_test
