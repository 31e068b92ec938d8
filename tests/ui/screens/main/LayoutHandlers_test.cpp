// Every button name of the sample layouts reaches a handler: each screen and
// cell is built from the bundle the way its owner builds it (the dialogs
// through the main game layer's getters, the rest by their class), and the
// loader's "has no handler" line fails the test with the name it reports.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "subject/QMGameActivity.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/PetWidgets.h"
#include "ui/controls/ServerListUnitCtl.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/AchievementPreviewUnit.h"
#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/ActivityAwardResultLayer.h"
#include "ui/screens/activity/ActivityLevelGift.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/Battleactivityfixtimelayer.h"
#include "ui/screens/activity/ChestsOpenLayer.h"
#include "ui/screens/activity/DailyMissionLayer.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LevelUpGiftLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/RedeemCodeLayer.h"
#include "ui/screens/activity/RedeemItemLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"
#include "ui/screens/battle/BattleBeginLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/DownloadAssembleLayer.h"
#include "ui/screens/entry/DownloadScene.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/entry/ServerConnectionScene.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/EquipmentAdvancedLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/FashionLayer.h"
#include "ui/screens/equip/MagicEquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/GuildApplicantLayer.h"
#include "ui/screens/guild/GuildListLayer.h"
#include "ui/screens/hero/FamousAdvancedRelationLayer.h"
#include "ui/screens/hero/FamousFormationAttributeLayer.h"
#include "ui/screens/hero/FamousFormationLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousMeetLayer.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/hero/FamousVisitSceneLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "ui/screens/hero/PetUpgradeLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/hero/SkillPages.h"
#include "ui/screens/home/CHomeFarmLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/CMainGameFuncLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/CombatSortLayer.h"
#include "ui/screens/main/DungeonSweepLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/NewbieActivityShopLayer.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"
#include "ui/screens/main/TopListLayer.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "ui/screens/shop/CFirstPayLayer.h"
#include "ui/screens/shop/CSetUpLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "ui/screens/shop/CVIPLayer.h"
#include "ui/screens/shop/ChargeInputLayer.h"
#include "ui/screens/shop/ChargeMainLayer.h"
#include "ui/screens/shop/StoreComfirmLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "ui/screens/social/CMailBoxLayer.h"
#include "ui/screens/social/ChatPrivateLayer.h"
#include "ui/screens/social/SocietyLayer.h"

namespace layout_handlers_test {

using cocos2d::CCNode;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLog;
using Tessarine::CMainGameLayer;
using Tessarine::UIXMLMgr;

// The names the loader reported without a handler since the log was cleared.
std::vector<std::string> unansweredLines() {
    // The lines are copied out of the log, so they stay valid when the next check clears it.
    // Matching is by the loader's wording: if that text changes, this finds nothing and every
    // check on it would pass.
    std::vector<std::string> lines;
    for (const std::string& line : mainLog())
        if (line.find("has no handler") != std::string::npos) lines.push_back(line);
    return lines;
}

// Puts each line on a row of its own, indented under the failure message. An empty list gives an
// empty string, so a message without log lines ends after its colon.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += "\n  " + line;
    return all;
}

class LayoutHandlersTest : public MainLayerFixture {
public:
    // Runs build with a fresh log; fails for a null node or a reported name.
    // A screen that needs a running battle may give up after its buttons are
    // bound (mustBuild false).
    void expectAllAnswered(const std::string& what, const std::function<CCNode*()>& build, bool mustBuild = true) {
        // Clearing comes first so that the lines found afterwards belong to this build. Without
        // it, one unanswered name would fail every later check as well.
        mainLog().clear();
        CCNode* node = build();
        // The whole log is printed here, not just the handler lines, since a build can fail for
        // other reasons. The check is not fatal, so the remaining screens are still tried after
        // one fails.
        if (mustBuild) EXPECT_NE(nullptr, node) << what << " did not build:" << joined(mainLog());
        const std::vector<std::string> lines = unansweredLines();
        // Runs for a null node too: names bound before a build gave up are still checked, which is
        // what makes an optional build worth running.
        EXPECT_TRUE(lines.empty()) << what << ":" << joined(lines);
    }
    // Cells built detached, as their owners build them, are released again.
    template <class T>
    void expectCellAnswered(const char* templateName) {
        // The null parent keeps the cell on its own, so no owner above it can answer for a name
        // that the cell's class does not know. The lambda runs before this method returns, so
        // capturing the bare name pointer is enough.
        expectAllAnswered(std::string("template ") + templateName, [templateName]() -> CCNode* {
            return UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<T>(templateName, nullptr);
        });
    }
    // Has to run before buildPages, which needs the HUD, and before the cell templates, some of
    // which need element types registered by the dialogs.
    void buildTown();
    // Takes its owners from the HUD's getters and fails at once when there is no HUD.
    void buildPages();
};

// Builds the HUD, its function overlay and the 64 dialogs of the router,
// checking each; the dialogs also register their cells' element types.
void LayoutHandlersTest::buildTown() {
    // The two game-activity screens list the hero's activity subject.
    const auto games = stl::shared_ptr<Tessarine::QMGameActivity>::make();
    // The hero's shortcut pointer is set only if the hero accepted the subject, so the two never
    // disagree.
    if (hero->AddSubject(games)) hero->gameActivity = games;
    CMainGameLayer* hud = nullptr;
    // The assignment inside the lambda keeps the typed pointer for the getters below, while the
    // check sees the same object as a plain node.
    expectAllAnswered("town HUD", [&]() -> CCNode* { return hud = buildLayer(CMainGameLayer::kLayoutPath); });
    // Every getter below is called on this pointer, so a missing HUD has to end the method here.
    // It ends this method only; the callers wrap the call to stop the test as well.
    ASSERT_NE(nullptr, hud);
    expectAllAnswered("function overlay", [&]() -> CCNode* {
        CCNode* overlay = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CMainGameFuncLayer>(
            Tessarine::CMainGameFuncLayer::kLayoutPath, nullptr);
        // The overlay is created without a parent and then attached. The scene now holds a
        // reference, so the overlay outlives the release of the pool it was created in.
        if (overlay) scene->addChild(overlay);
        return overlay;
    });

    // The getter is stored and not called while the table is filled. Each dialog is then built
    // inside its own check, after the log was cleared, and a reported name is charged to the right
    // dialog.
    struct Dialog {
        const char* name;
        std::function<CCNode*()> get;
    };
    // A separate pointer that the lambdas copy, so none of them refers to the local variable that
    // the HUD check assigns.
    CMainGameLayer* h = hud;
    // The getters return different layer classes. The cast to the common node type gives every row
    // the same signature, and it needs each class's full definition, so a new row also needs its
    // header included above.
    const Dialog dialogs[] = {
        {"equip", [h] { return static_cast<CCNode*>(h->getEquipLayer()); }},
        {"kitbag", [h] { return static_cast<CCNode*>(h->getKitbagLayer()); }},
        {"shop", [h] { return static_cast<CCNode*>(h->getShopLayer()); }},
        {"treasure shop", [h] { return static_cast<CCNode*>(h->getTreasureShopLayer()); }},
        {"role attributes", [h] { return static_cast<CCNode*>(h->getRoleAttLayer()); }},
        {"target equip", [h] { return static_cast<CCNode*>(h->getTargetEquipLayer()); }},
        {"set up", [h] { return static_cast<CCNode*>(h->getSetUpLayer()); }},
        {"equip forge", [h] { return static_cast<CCNode*>(h->getEquipForgeLayer()); }},
        {"equip gem", [h] { return static_cast<CCNode*>(h->getEquipGemLayer()); }},
        {"magic equip", [h] { return static_cast<CCNode*>(h->getMagicEquipLayer()); }},
        {"vip", [h] { return static_cast<CCNode*>(h->getVIPLayer()); }},
        {"charge main", [h] { return static_cast<CCNode*>(h->getChargeMainLayer()); }},
        {"charge input", [h] { return static_cast<CCNode*>(h->getChargeInputLayer()); }},
        {"fashion", [h] { return static_cast<CCNode*>(h->getFashionLayer()); }},
        {"store", [h] { return static_cast<CCNode*>(h->getStoreLayer()); }},
        {"store confirm", [h] { return static_cast<CCNode*>(h->getStoreComfirmLayer()); }},
        {"first pay", [h] { return static_cast<CCNode*>(h->getFirstPayLayer()); }},
        {"change name", [h] { return static_cast<CCNode*>(h->getChangeNameLayer()); }},
        {"society", [h] { return static_cast<CCNode*>(h->getSocietyLayer()); }},
        {"guild", [h] { return static_cast<CCNode*>(h->getGuildLayer()); }},
        {"chat private", [h] { return static_cast<CCNode*>(h->getChatPrivateLayer()); }},
        {"mail box", [h] { return static_cast<CCNode*>(h->getMailBoxLayer()); }},
        {"farm", [h] { return static_cast<CCNode*>(h->getFarmLayer()); }},
        {"friend home", [h] { return static_cast<CCNode*>(h->getFriendHomeLayer()); }},
        {"mission", [h] { return static_cast<CCNode*>(h->getMissionLayer()); }},
        {"daily mission", [h] { return static_cast<CCNode*>(h->getDailyMissionLayer()); }},
        {"mission animate", [h] { return static_cast<CCNode*>(h->getMissionAnimateLayer()); }},
        {"achievements", [h] { return static_cast<CCNode*>(h->getAchievementsLayer()); }},
        {"active", [h] { return static_cast<CCNode*>(h->getActiveLayer()); }},
        {"activity list", [h] { return static_cast<CCNode*>(h->getActivityListLayer()); }},
        {"game activity", [h] { return static_cast<CCNode*>(h->getGameActivityLayer()); }},
        {"every day activity", [h] { return static_cast<CCNode*>(h->getGameEveryDayActivityLayer()); }},
        {"fix time activity", [h] { return static_cast<CCNode*>(h->getFixTimeActivityLayer()); }},
        {"battle activity", [h] { return static_cast<CCNode*>(h->getBattleActivityLayer()); }},
        {"battle activity fix time", [h] { return static_cast<CCNode*>(h->getBattleactivityfixtimelayer()); }},
        {"land reward", [h] { return static_cast<CCNode*>(h->getLandRewardLayer()); }},
        {"time prison", [h] { return static_cast<CCNode*>(h->getTimePrisionLayer()); }},
        {"redeem code", [h] { return static_cast<CCNode*>(h->getRedeemCodeLayer()); }},
        {"global map", [h] { return static_cast<CCNode*>(h->getGlobalMapLayer()); }},
        {"lottery draw", [h] { return static_cast<CCNode*>(h->getLotteryDrawLayer()); }},
        {"level up gift", [h] { return static_cast<CCNode*>(h->getLevelUpGiftLayer()); }},
        {"total login award", [h] { return static_cast<CCNode*>(h->getTotalLoginAwardLayer()); }},
        {"login seven day", [h] { return static_cast<CCNode*>(h->getLoginSevenDayActivityLayer()); }},
        {"item set list", [h] { return static_cast<CCNode*>(h->getItemSetlistLayer()); }},
        {"helper", [h] { return static_cast<CCNode*>(h->getHelperLayer()); }},
        {"chests open", [h] { return static_cast<CCNode*>(h->getChestsOpenLayer()); }},
        {"level up info", [h] { return static_cast<CCNode*>(h->getLevelUpInfoLayer()); }},
        {"newbie shop", [h] { return static_cast<CCNode*>(h->getNewbieActivityShopLayer()); }},
        {"newbie treasure bowl", [h] { return static_cast<CCNode*>(h->getNewbieActivityTreasureBowlLayer()); }},
        {"dungeon sweep", [h] { return static_cast<CCNode*>(h->getDungeonSweepLayer()); }},
        {"battle fail", [h] { return static_cast<CCNode*>(h->getBattleFailLayer()); }},
        {"fight result", [h] { return static_cast<CCNode*>(h->getFightResultLayer()); }},
        {"battle stage choose", [h] { return static_cast<CCNode*>(h->getBattleStageChooseLayer()); }},
        {"athletics", [h] { return static_cast<CCNode*>(h->getAthleticsLayer()); }},
        {"athletics history", [h] { return static_cast<CCNode*>(h->getAthleticsHistoryUnit()); }},
        {"combat sort", [h] { return static_cast<CCNode*>(h->getCombatSortLayer()); }},
        {"top list", [h] { return static_cast<CCNode*>(h->getTopListLayer()); }},
        {"famous", [h] { return static_cast<CCNode*>(h->getFamousLayer()); }},
        {"famous meet", [h] { return static_cast<CCNode*>(h->getFamousMeetLayer()); }},
        {"pet", [h] { return static_cast<CCNode*>(h->getPetLayer()); }},
        {"pet info", [h] { return static_cast<CCNode*>(h->getPetInfoLayer()); }},
        {"skill", [h] { return static_cast<CCNode*>(h->getSkillLayer()); }},
        {"original spirit", [h] { return static_cast<CCNode*>(h->getOriginalspiritLayer()); }},
    };
    // Runs in table order and goes on after a failure, so one run reports every dialog with an
    // unanswered name.
    for (const Dialog& dialog : dialogs) expectAllAnswered(std::string("dialog ") + dialog.name, dialog.get);
}

// Builds a layout as its owner does: the class, the path, the owner as parent.
template <class T>
std::function<CCNode*()> page(const char* path, const std::function<CCNode*()>& owner) {
    // Nothing is built here. The path and the owner are copied into a function that runs later,
    // and the owner is asked only then. That delay lets a page name a parent that does not exist
    // yet while the table is being filled.
    return [path, owner]() -> CCNode* {
        // An empty owner function means no parent. It has to be tested first, because calling an
        // empty std::function throws.
        return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, owner ? owner() : nullptr);
    };
}

// The pages, tabs and popups the dialogs build from layouts of their own.
void LayoutHandlersTest::buildPages() {
    using namespace Tessarine;
    // Uses the HUD kept by the fixture, so the pages hang on the same dialogs that buildTown
    // checked.
    CMainGameLayer* h = layer;
    ASSERT_NE(nullptr, h);
    // These five start null and are filled while the table runs. Each holds a page that is itself
    // the parent of later pages, which no getter of the HUD is asked for here.
    CCNode* attribute = nullptr;
    CCNode* upStar = nullptr;
    CCNode* info = nullptr;
    CCNode* formation = nullptr;
    CCNode* visit = nullptr;
    // The owners are functions for the same reason as the pages: the dialog is fetched when the
    // page is built, within that page's check.
    const auto pet = [h]() -> CCNode* { return h->getPetLayer(); };
    const auto skill = [h]() -> CCNode* { return h->getSkillLayer(); };
    const auto famous = [h]() -> CCNode* { return h->getFamousLayer(); };
    const auto forge = [h]() -> CCNode* { return h->getEquipForgeLayer(); };
    const auto society = [h]() -> CCNode* { return h->getSocietyLayer(); };
    const auto sort = [h]() -> CCNode* { return h->getCombatSortLayer(); };
    // An empty function, which page turns into a null parent. The two description popups use it
    // because they are built without an owner.
    const auto none = std::function<CCNode*()>();
    // Wraps a builder so that its result is also stored in the given slot. The slot is held by
    // reference and the builder by copy; the slots are locals of buildPages and outlive the table,
    // so the reference stays valid for the loop below.
    const auto keep = [](CCNode*& slot, std::function<CCNode*()> build) {
        return [&slot, build]() -> CCNode* { return slot = build(); };
    };
    struct Page {
        const char* name;
        std::function<CCNode*()> build;
    };
    // The order of the rows matters. The first row stores the pet attribute page in its slot, and
    // the upgrade and reset rows read that slot when their turn comes. Moved above it, they would
    // be built with a null parent. The same holds for the up star, famous info, formation and
    // visit rows and the pages built on them.
    const Page pages[] = {
        {"pet attributes", keep(attribute, page<PetAttributeLayer>(CPetLayer::kAttributeLayoutPath, pet))},
        {"pet internal dan", page<PetInternalDanLayer>(CPetLayer::kInternalDanLayoutPath, pet)},
        {"pet up star", keep(upStar, page<PetUpStarLayer>(CPetLayer::kUpStarLayoutPath, pet))},
        {"pet upgrade", page<PetUpgradeLayer>(PetAttributeLayer::kUpgradeLayoutPath, [&] { return attribute; })},
        {"pet reset", page<PetResetLayer>(PetAttributeLayer::kResetLayoutPath, [&] { return attribute; })},
        {"pet choose", page<PetChooseLayer>(PetUpStarLayer::kChooseLayoutPath, [&] { return upStar; })},
        {"xp skills", page<XPSkillsLayer>(CSkillLayer::kXPLayoutPath, skill)},
        {"passive skills", page<PassiveSkillsLayer>(CSkillLayer::kPassiveLayoutPath, skill)},
        {"active skills", page<ActiveSkillsLayer>(CSkillLayer::kActiveLayoutPath, skill)},
        {"famous info", keep(info, page<FamousInfoLayer>(CFamousLayer::kInfoLayoutPath, famous))},
        {"famous visit", keep(visit, page<CFamousVisitLayer>(CFamousLayer::kVisitLayoutPath, famous))},
        {"famous formation", keep(formation, page<CFamousFormationLayer>(CFamousLayer::kFormationLayoutPath, famous))},
        {"famous gift", page<CFamousAdvancedRelationLayer>(FamousInfoLayer::kGiftLayoutPath, [&] { return info; })},
        {"famous skill desc", page<SkillDescCtl>(FamousInfoLayer::kSkillDescPath, [&] { return info; })},
        {"formation attributes",
         page<CFamousFormationAttributeLayer>(CFamousFormationLayer::kAttributeLayoutPath, [&] { return formation; })},
        {"visit scene", page<CVistSceneLayer>(CFamousVisitLayer::kSceneLayoutPath, [&] { return visit; })},
        {"forge gem", page<CEquipmentGemLayer>(CEquipmentForgeLayer::kGemLayoutPath, forge)},
        {"forge advanced", page<CEquipmentAdvancedLayer>(CEquipmentForgeLayer::kAdvancedLayoutPath, forge)},
        {"item description", page<ItemDescCtl>(ItemIconCtl::kDescLayoutPath, none)},
        {"pet description", page<PetDescCtl>(PetIconCtl::kDescLayoutPath, none)},
        {"society unit", page<SocietyUnitLayer>(SocietyUnitLayer::kLayoutPath, society)},
        {"society unit buttons", page<SocietyUnitBtnsLayer>(SocietyUnitBtnsLayer::kLayoutPath, society)},
        {"combat sort normal", page<CombatSortChildNormalLayer>(CombatSortChildNormalLayer::kLayoutPath, sort)},
        {"combat sort pet", page<CombatSortChildPetLayer>(CombatSortChildPetLayer::kLayoutPath, sort)},
        {"feed chicken", page<CFeedChickenInfoPopup>(CFeedChickenInfoPopup::kLayoutPath,
                                                     [h]() -> CCNode* { return h->getFarmLayer(); })},
        {"achievement unit", page<CAchievementUnitLayer>(CAchievementUnitLayer::kLayoutPath,
                                                         [h]() -> CCNode* { return h->getAchievementsLayer(); })},
        {"redeem item", page<CRedeemItemLayer>(CRedeemItemLayer::kLayoutPath,
                                               [h]() -> CCNode* { return h->getLotteryDrawLayer(); })},
        {"stage levels", page<CBattleDLevelChooseLayer>(CBattleStageChooseLayer::kDLevelLayoutPath,
                                                        [h]() -> CCNode* { return h->getBattleStageChooseLayer(); })},
    };
    // Builds strictly from top to bottom, which the slots rely on. If a page that fills a slot
    // fails, its children are still tried, with a null parent, and can fail as a consequence; the
    // first failure is the one to look at.
    for (const Page& p : pages) expectAllAnswered(std::string("page ") + p.name, p.build);
}

// One test covers the dialogs and their pages together, because the pages need the dialogs' HUD
// and building it twice would only repeat the work.
TEST_F(LayoutHandlersTest, TownHudEveryDialogAndTheirPagesAnswerTheirButtons) {
    // A fatal check inside a helper leaves the helper, not the test. This wrapper turns it into an
    // end of the test, so buildPages does not run without a HUD.
    ASSERT_NO_FATAL_FAILURE(buildTown());
    buildPages();
}

// A layout the battle HUD builds over itself, with the HUD as its parent.
template <class T>
std::function<CCNode*(CCNode*)> onBattleHud(const char* path) {
    // Only the path is kept. Each call builds a new HUD on the parent it is given, so the popups
    // do not share one and cannot affect each other.
    return [path](CCNode* parent) -> CCNode* {
        UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
        // The HUD is built within the popup's own check, so a name the HUD leaves unanswered is
        // reported for the popup as well as for the battle HUD row.
        CCNode* hud =
            mgr->createLayerWithXmlByPath<Tessarine::CBattleMainLayer>(Tessarine::CBattleScene::kMainLayout, parent);
        // Without a HUD there is nothing to build on, and the null result fails the row unless the
        // row allows a build to give up.
        return hud ? mgr->createLayerWithXmlByPath<T>(path, hud) : nullptr;
    };
}

// The entry screens, the battle HUD and the common dialogs, each built on a
// scene as its own scene builds it.
TEST_F(LayoutHandlersTest, EntryAndBattleScreensAnswerTheirButtons) {
    using Tessarine::UIXMLMgr;
    // Unlike the dialogs of the town, these builders receive their parent, because every screen
    // gets a scene of its own.
    struct Screen {
        const char* name;
        std::function<CCNode*(CCNode*)> build;
        // Rows leave this out to demand a node. With false, a null result is accepted but
        // unanswered names still fail.
        bool mustBuild = true;
    };
    // The lambdas written out here capture nothing; what they need comes in as the parent. The
    // paths are the constants of the game's own classes, so a layout that moves is followed
    // without an edit to this table.
    const Screen screens[] = {
        {"login",
         [](CCNode* parent) -> CCNode* {
             // The path belongs to the scene class while the built class is the layer, so the pair
             // has to match what that scene puts together.
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CLoginLayer>(
                 Tessarine::LoginScene::kLayoutPath, parent);
         }},
        {"server connection",
         [](CCNode* parent) -> CCNode* {
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::ServerConnectionLayer>(
                 Tessarine::ServerConnectionScene::kLayoutPath, parent);
         }},
        {"role creation",
         [](CCNode* parent) -> CCNode* {
             // Here the layer class itself carries the path.
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::RoleCreationLayer>(
                 Tessarine::RoleCreationLayer::kLayoutPath, parent);
         }},
        {"message box",
         [](CCNode* parent) -> CCNode* {
             // The plain box and the one with a value are separate classes with separate layouts,
             // so each has to answer its own names.
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::MessageLayer>(
                 Tessarine::MessageLayer::kLayoutPath, parent);
         }},
        {"message box with value",
         [](CCNode* parent) -> CCNode* {
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::MessageWithValueLayer>(
                 Tessarine::MessageWithValueLayer::kLayoutPath, parent);
         }},
        {"battle HUD",
         [](CCNode* parent) -> CCNode* {
             // The HUD has a row of its own, which tells a fault in the HUD apart from one in a
             // popup built over it.
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CBattleMainLayer>(
                 Tessarine::CBattleScene::kMainLayout, parent);
         }},
        {"battle begin",
         [](CCNode* parent) -> CCNode* {
             // This layer goes straight on the host scene, not over a HUD like the result popups.
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::BattleBeginLayer>(
                 Tessarine::CBattleScene::kBeginLayout, parent);
         }},
        {"battle result", onBattleHud<Tessarine::CBattleResultLayer>(Tessarine::CBattleMainLayer::kResultLayout)},
        {"arena result", onBattleHud<Tessarine::CJJCResultLayer>(Tessarine::CBattleMainLayer::kJJCResultLayout)},
        {"treasure box", onBattleHud<Tessarine::CTreasureBoxLayer>(Tessarine::CBattleMainLayer::kTreasureBoxLayout),
         false},
        {"loading",
         [](CCNode* parent) -> CCNode* {
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::LoadingLayer>(
                 Tessarine::LoadingLayer::kLayoutPath, parent);
         }},
        {"download",
         [](CCNode* parent) -> CCNode* {
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CDownloadLayer>(
                 Tessarine::CDownloadLayer::kLayoutPath, parent);
         }},
        {"download packs",
         [](CCNode* parent) -> CCNode* {
             // The pack download has a class and a layout apart from the plain download above, so
             // passing one says nothing about the other.
             return UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::DownloadAssembleLayer>(
                 Tessarine::DownloadAssembleLayer::kLayoutPath, parent);
         }},
    };
    for (const Screen& screen : screens) {
        // A fresh host per screen keeps earlier screens out of the node tree of the current one.
        cocos2d::CCScene* host = cocos2d::CCScene::create();
        // The parent's reference keeps the host alive during the build, since a created node is
        // otherwise held only by the autorelease pool.
        scene->addChild(host);
        // The lambda refers to the loop's locals, which is fine because it runs before this call
        // returns.
        expectAllAnswered(screen.name, [&] { return screen.build(host); }, screen.mustBuild);
        // Removing with cleanup also stops the actions and timers below the host, so a finished
        // screen does not go on running under the next one.
        host->removeFromParentAndCleanup(true);
    }
}

// The common templates whose buttons name handlers, each built as the class
// its owner builds it as (detached: the cell itself must answer).
TEST_F(LayoutHandlersTest, CellTemplatesAnswerTheirButtons) {
    using namespace Tessarine;
    // A class cannot be stored as table data, so each row carries a function that names it. The
    // function returns nothing and reports through the fixture, which lets one row check the same
    // template as several classes.
    struct Cell {
        const char* templateName;
        // The fixture is passed as a LayoutHandlersTest pointer. The test body belongs to a class
        // derived from it, and C++ does not let a derived class reach protected members through a
        // base pointer, so the helper called here has to be public.
        std::function<void(LayoutHandlersTest*, const char*)> build;
    };
    // Templates and classes do not pair one to one. Two templates may share a class, as the two
    // obtain way cells do, and one template may serve two classes, as the forge cell does. What
    // counts is each pairing in use, since the handlers come from the class and the names from the
    // template.
    const Cell cells[] = {
        {"server_select_unit", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<ServerListUnitCtl>(n); }},
        {"obtain_way_info_ctl", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<ObtainWayInfoCtl>(n); }},
        {"obtain_way_info_ctl2", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<ObtainWayInfoCtl>(n); }},
        {"common_famous_icon", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<FamousItemIconCtl>(n); }},
        {"jjc_list_award_unit", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<TopAwardListUnit>(n); }},
        {"sort_normal_unit", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<SortNormalUnitCtl>(n); }},
        {"sort_pet_unit", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<SortPetUnitCtl>(n); }},
        {"mission_list_unit", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<MissionListUnit>(n); }},
        {"ChargeGoodsCtrl", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<StoreGoodsInfoCtl>(n); }},
        {"storeGoodsCtrl", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<StoreGoodsInfoCtl>(n); }},
        {"VoiceChatCtrl", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<VoiceChatInfoCtl>(n); }},
        {"guild_list_unit", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<GuildListUnit>(n); }},
        {"guild_applicant_unit",
         [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<GuildApplicantUnit>(n); }},
        {"equip_forge_ctl",
         [](LayoutHandlersTest* t, const char* n) {
             // Both classes build this template, and each looks up the names in its own handlers.
             // A pass for the first proves nothing for the second.
             t->expectCellAnswered<EquipmentForgeLevCtl>(n);
             t->expectCellAnswered<EquipmentAdvancedLevCtl>(n);
         }},
        {"VisitFamousInfo", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<VistFamousInfoCtl>(n); }},
        {"achievement_unit_ctl",
         [](LayoutHandlersTest* t, const char* n) {
             // The registration comes before the build, so the loader knows the class by the time
             // the template is read.
             AchievementPreviewUnit::registerLoader();
             t->expectCellAnswered<AchievementPreviewUnit>(n);
         }},
        {"level_gift_ctl",
         [](LayoutHandlersTest* t, const char* n) {
             // Two gift lists share this cell, and each list's class has to answer the button.
             t->expectCellAnswered<LevelGiftUnit>(n);
             t->expectCellAnswered<LevelUpgradeGiftUnit>(n);
         }},
        {"common_award_result_unit",
         [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<AwardResultUnitCtl>(n); }},
        {"common_label_mission",
         [](LayoutHandlersTest* t, const char* n) {
             // This label class and the next are nested in the daily mission screen, so the
             // screen's header is what brings them in.
             t->expectCellAnswered<DailyMissionLayer::DailyMissionTypeLable>(n);
         }},
        {"common_label_missiontype",
         [](LayoutHandlersTest* t, const char* n) {
             t->expectCellAnswered<DailyMissionLayer::DailyMissionGotoLable>(n);
         }},
        {"helper_ctl",
         [](LayoutHandlersTest* t, const char* n) {
             // As for the achievement cell, registering has to come before building.
             HelperUnit::registerLoader();
             t->expectCellAnswered<HelperUnit>(n);
         }},
        {"gameactivity", [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<GameActivityCtl>(n); }},
        {"total_login_award_ctl",
         [](LayoutHandlersTest* t, const char* n) { t->expectCellAnswered<TotalLoginAwardUnit>(n); }},
    };
    // Templates used only as parts of a screen's layout; the screens' builds
    // above answer them.
    const std::set<std::string> builtInsideScreens = {"home_crop_entry"};

    // Their screens register the element types of some cells.
    ASSERT_NO_FATAL_FAILURE(buildTown());
    // Starts from the templates that are covered elsewhere, so the scan at the end treats them
    // like those built here.
    std::set<std::string> covered = builtInsideScreens;
    for (const Cell& cell : cells) {
        // The name is entered before the build. A cell that fails is then reported once, by its
        // own check, and not a second time as missing from the table.
        covered.insert(cell.templateName);
        cell.build(this, cell.templateName);
    }

    // A template that gains a named button joins the table above.
    kdx_singlebyte::XmlParse common;
    // The file is parsed again here, apart from the loader's own use of it. The check is fatal
    // because an unread file would offer no templates, and the scan below would pass without
    // having looked at anything.
    ASSERT_TRUE(Tessarine::LoadXmlFromFile(common, UIXMLMgr::kCommonFile, false, false));
    // The search position for the top level. FindNextNode moves it on with each call and returns
    // null after the last template, which ends the loop.
    long position = 0;
    while (kdx_singlebyte::XmlNode* tmpl = common.FindNextNode(position, "child")) {
        // The text is copied into a string at once, because the returned value is a temporary that
        // is gone after this statement.
        const std::string name = tmpl->FindAttribValue("name").c_str();
        // An explicit stack in place of recursion. It starts with the template itself, so a name
        // on the root element counts as much as one on a button nested several levels down.
        std::vector<kdx_singlebyte::XmlNode*> pending = {tmpl};
        bool names = false;
        // One named button is enough to require a row, so the walk stops at the first it finds.
        while (!pending.empty() && !names) {
            // Takes the element added last, which makes the walk go deep first. The order does not
            // affect the outcome. The pointers stay valid because the parsed document owns the
            // nodes and lives until the test ends.
            kdx_singlebyte::XmlNode* element = pending.back();
            pending.pop_back();
            // An attribute that is absent or empty does not count as a name, so plain parts such
            // as labels do not force a row.
            if (!element->FindAttribValue("callback").IsEmpty()) names = true;
            // Each element needs a position of its own. Sharing the outer one would make the
            // template loop skip or repeat entries.
            long at = 0;
            while (kdx_singlebyte::XmlNode* child = element->FindNextNode(at, "child")) pending.push_back(child);
        }
        // Only templates with a name are held to the table. A new template with a callback on one
        // nested button sets the flag, is not in the set and fails here with its name, while one
        // without callbacks passes unnoticed. The check is not fatal, so all missing templates are
        // listed in one run.
        if (names) EXPECT_TRUE(covered.count(name)) << "template " << name << " names a handler but is not built here";
    }
}

}  // namespace layout_handlers_test
