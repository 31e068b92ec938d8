/*
 * Stands in for the screens by turning each step asked of the main game layer into a line of text
 * that a test can compare. Enter installs the object as the application's scene hooks and switches
 * to the main scene; from then on the overridden calls go through Rec or RecFunc, which check the
 * layer pointer and append to one shared list. Take hands that list out and empties it. Arguments
 * that do not print usefully stay in public members until a later call overwrites them. The hooks
 * are installed by address, so the object must outlive their use.
 */
#pragma once
// Scene hooks that hand out a stand-in main game layer (an address nobody
// reads through) and write down every step the libraries below the screens
// ask of it, one line per call: "openSkillDialog(1,42)". Pointer arguments
// are kept aside. Enter() makes the stand-in the application's main game
// layer through the main-scene switch.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "net/packets/HeroPackets.h"
#include "tables/MissionPurpose.h"

namespace main_layer_hooks_support {

class RecordingMainLayerHooks : public Tessarine::AppSceneHooks {
public:
    typedef Tessarine::CMainGameLayer Layer_t;

    // Gives the same layer for any scene, even a null one, and leaves no line in the record.
    // getMainFuncLayer differs: it answers null for a null scene.
    Layer_t* getMainGameLayer(cocos2d::CCScene*) override { return Layer(); }
    // A lookup that is checked but not recorded, so tests need not expect it in Take.
    Tessarine::ShownPlayer* getShownPlayer(Layer_t* l) override {
        EXPECT_EQ(l, Layer());
        return shown;
    }
    // The address is unique, never null and stable for the life of the object, which is all a
    // comparison needs. There is no layer behind it, so it must not be dereferenced.
    Layer_t* Layer() { return reinterpret_cast<Layer_t*>(&standIn); }

    // Installs the hooks and switches the application into the main scene
    // (its requests are left for the caller to take away).
    void Enter(Tessarine::AppDelegate* app) {
        Tessarine::AppDelegate::setSceneHooks(this);
        Tessarine::NetPacket_EnterScene packet(44);
        packet.sceneName = "town1";
        app->SwitchTo_GameMainScene(packet, false);
        // A failure here returns from Enter only. A test that must stop as well has to wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(app->getMainGameLayer(), Layer());
    }

    // Every call since the last Take, joined by "; ".
    std::string Take() {
        // closeAllUI followed by openPetDialog with page 2 gives "closeAllUI(); openPetDialog(2)",
        // and no calls give an empty string. Layer, overlay and navigation calls share the list,
        // so their order among each other shows too.
        std::string all;
        for (const std::string& c : calls) all += (all.empty() ? "" : "; ") + c;
        // Only the lines are dropped. Kept arguments such as shop, pet and shownNpc survive, so a
        // test can read them after Take.
        calls.clear();
        return all;
    }

    void setMainBtnEffect(Layer_t* l, int button, int on) override { Rec(l, "setMainBtnEffect", button, on); }
    // Unlike the other lookups this one is recorded, so it appears in Take between the steps
    // around it.
    cocos2d::CCNode* getMainGameLayerNode(Layer_t* l) override {
        Rec(l, "getMainGameLayerNode");
        return layerNode;
    }
    void closeAllUI(Layer_t* l) override { Rec(l, "closeAllUI"); }
    void openSkillDialog(Layer_t* l, int page, int item) override { Rec(l, "openSkillDialog", page, item); }
    void openGameActivity(Layer_t* l) override { Rec(l, "openGameActivity"); }
    void openEveryDayGameActivity(Layer_t* l) override { Rec(l, "openEveryDayGameActivity"); }
    // The text is streamed as a C string, so it must not be null.
    void setGameActivitySign(Layer_t* l, const char* sign) override { Rec(l, "setGameActivitySign", sign); }
    void setEveryDayActivitySign(Layer_t* l, const char* sign) override {
        Rec(l, "setEveryDayActivitySign", sign);
    }
    void btnOpenStoreCallback(Layer_t* l) override { Rec(l, "btnOpenStoreCallback"); }
    void openFamousInfoDialog(Layer_t* l, unsigned int id) override { Rec(l, "openFamousInfoDialog", id); }
    void openLandReward(Layer_t* l) override { Rec(l, "openLandReward"); }
    void synLandRewardNum(Layer_t* l, int value) override { Rec(l, "synLandRewardNum", value); }
    void updateLoginSevenDay(Layer_t* l) override { Rec(l, "updateLoginSevenDay"); }
    void refreshActiveLayre(Layer_t* l, unsigned int value) override { Rec(l, "refreshActiveLayre", value); }
    void updateEquipPage(Layer_t* l) override { Rec(l, "updateEquipPage"); }
    void closeTopmostUI(Layer_t* l) override { Rec(l, "closeTopmostUI"); }
    void openLevelUpgradeGiftDialog(Layer_t* l) override { Rec(l, "openLevelUpgradeGiftDialog"); }
    // The dialog is kept aside and does not appear in the line: flag true and step 3 give
    // "openNewbieGuidLayer(1,3)".
    void openNewbieGuidLayer(Layer_t* l, Tessarine::CommonLayer* dialog, bool flag,
                             unsigned int step) override {
        guideDialog = dialog;
        Rec(l, "openNewbieGuidLayer", flag ? 1 : 0, step);
    }
    void openLeadLayerForMainMissionTrack(Layer_t* l, int step, int mode) override {
        Rec(l, "openLeadLayerForMainMissionTrack", step, mode);
    }
    void openChargeInputDialog(Layer_t* l) override { Rec(l, "openChargeInputDialog"); }
    // The purchase interface is neither recorded nor kept, so a test can see only that the dialog
    // was asked for.
    void openPurchaseShopDialog(Layer_t* l, Tessarine::CCPurchaseInterface*) override {
        Rec(l, "openPurchaseShopDialog");
    }
    // The shop entry is kept as a bare pointer. It does not keep the entry alive, so compare it
    // only while its owner exists.
    void openNpcShopDialog(Layer_t* l, const Tessarine::PopulaceFunction_Shop_Effector* s,
                           unsigned int npc) override {
        shop = s;
        Rec(l, "openNpcShopDialog", npc);
    }
    // The line tells only whether there was an NPC: one with missionsOnly false and closeIfEmpty
    // true gives "showNpcInteraction(1,0,1)". The shared pointer keeps the unit alive until the
    // next NPC call replaces it.
    void showNpcInteraction(Layer_t* l, stl::shared_ptr<Tessarine::QMPopulaceUnit> npc, bool missionsOnly,
                            bool closeIfEmpty) override {
        shownNpc = npc;
        Rec(l, "showNpcInteraction", npc ? 1 : 0, missionsOnly ? 1 : 0, closeIfEmpty ? 1 : 0);
    }
    // Writes the same shownNpc as showNpcInteraction, so after both calls the member holds the NPC
    // of the later one.
    void showMissionInteraction(Layer_t* l, stl::shared_ptr<Tessarine::QMPopulaceUnit> npc,
                                const Tessarine::PopulaceFunction_Mission_Effector* entry) override {
        shownNpc = npc;
        missionEntry = entry;
        Rec(l, "showMissionInteraction", npc ? 1 : 0);
    }
    void openTreasureShopKitbagDialog(Layer_t* l, unsigned int npc) override {
        Rec(l, "openTreasureShopKitbagDialog", npc);
    }
    void openEquipForgeDialg(Layer_t* l, int slot) override { Rec(l, "openEquipForgeDialg", slot); }
    void openEquipGemDialg(Layer_t* l, int slot) override { Rec(l, "openEquipGemDialg", slot); }
    void openHomeDialog(Layer_t* l) override { Rec(l, "openHomeDialog"); }
    void openTargetDialog(Layer_t* l) override { Rec(l, "openTargetDialog"); }
    // Only the first field of the GUID is written, as a decimal number. Two battles that differ
    // only in the other fields give the same line.
    void setBattleActivityID(Layer_t* l, const _GUID& battle, unsigned int activity) override {
        Rec(l, "setBattleActivityID", battle.Data1, activity);
    }
    void openBattleActivityDialog(Layer_t* l) override { Rec(l, "openBattleActivityDialog"); }
    void enterBattleActivityFixTime(Layer_t* l, unsigned int activity) override {
        Rec(l, "enterBattleActivityFixTime", activity);
    }
    void openBattleStageChooseDialog(Layer_t* l) override { Rec(l, "openBattleStageChooseDialog"); }
    void openRedeemCodeDialog(Layer_t* l) override { Rec(l, "openRedeemCodeDialog"); }
    void openGolbalMapLayer(Layer_t* l) override { Rec(l, "openGolbalMapLayer"); }
    void openPetDialog(Layer_t* l, int page) override { Rec(l, "openPetDialog", page); }
    void choosePetUpgradeEgg(Layer_t* l, int slot) override { Rec(l, "choosePetUpgradeEgg", slot); }
    void openChangeNameLayer(Layer_t* l, int slot) override { Rec(l, "openChangeNameLayer", slot); }
    void refreshAllVisibleNotices(Layer_t* l) override { Rec(l, "refreshAllVisibleNotices"); }
    void refreshForgeTabNotices(Layer_t* l) override { Rec(l, "refreshForgeTabNotices"); }
    void ShowTalkToNpcBtn(Layer_t* l, const Tessarine::QMPopulaceUnit* npc) override {
        Rec(l, "ShowTalkToNpcBtn", npc ? "npc" : "null");
    }
    void reopenChargeMain(Layer_t* l) override { Rec(l, "reopenChargeMain"); }
    void updateTreasureShopSecs(Layer_t* l) override { Rec(l, "updateTreasureShopSecs"); }
    void refreshNewbieShopGoods(Layer_t* l) override { Rec(l, "refreshNewbieShopGoods"); }
    void refreshNewbieShopTime(Layer_t* l) override { Rec(l, "refreshNewbieShopTime"); }
    void changeTreasureBowlNumbers(Layer_t* l, int won) override { Rec(l, "changeTreasureBowlNumbers", won); }
    void refreshTreasureBowlTime(Layer_t* l) override { Rec(l, "refreshTreasureBowlTime"); }
    // The text goes into the line unescaped, so commas inside it look like the separators between
    // arguments.
    void refreshTreasureBowlRecord(Layer_t* l, const kdx_singlebyte::XString& list) override {
        Rec(l, "refreshTreasureBowlRecord", list.c_str());
    }
    void insertTreasureBowlRecord(Layer_t* l, const kdx_singlebyte::XString& name, unsigned int amount) override {
        Rec(l, "insertTreasureBowlRecord", name.c_str(), amount);
    }
    void showDigHoleAnimation(Layer_t* l, int unit, int slot) override {
        Rec(l, "showDigHoleAnimation", unit, slot);
    }
    void playForgeAnimate(Layer_t* l, int result) override { Rec(l, "playForgeAnimate", result); }
    void setPetResetChangeDatas(Layer_t* l, int a, int b, int c) override {
        Rec(l, "setPetResetChangeDatas", a, b, c);
    }
    void setGatherInternalDanData(Layer_t* l, int item) override { Rec(l, "setGatherInternalDanData", item); }
    // The line has no argument; check the pet member to see which pet was passed.
    void setPetUpStarAttDatas(Layer_t* l, const stl::shared_ptr<Tessarine::QMPetUnit>& p) override {
        pet = p;
        Rec(l, "setPetUpStarAttDatas");
    }
    void openPrivateChatDialog(Layer_t* l, const kdx_singlebyte::XString& name) override {
        Rec(l, "openPrivateChatDialog", name.c_str());
    }
    void updateMailBoxLists(Layer_t* l) override { Rec(l, "updateMailBoxLists"); }
    // Floats use the stream's default format: voice 42 with length 2.0 gives
    // "playFetchedVoice(42,2)", without a decimal point.
    void playFetchedVoice(Layer_t* l, unsigned int voiceId, float length) override {
        Rec(l, "playFetchedVoice", voiceId, length);
    }

    // The main scene's navigation: "navigateToNpc(<NPC GUID>,kind,id)" answered
    // with navigateResult; "setReopenCommand(text)"; the map handed out is world.
    bool navigateToNpc(cocos2d::CCScene*, Tessarine::NavigateRefPopulace& ref) override {
        std::ostringstream out;
        out << "navigateToNpc(" << _Guid2StringA(ref.target).c_str() << "," << ref.kind << "," << ref.GetValueNumber()
            << ")";
        calls.push_back(out.str());
        return navigateResult;
    }
    void setReopenCommand(cocos2d::CCScene*, const kdx_singlebyte::XString& command) override {
        calls.push_back(std::string("setReopenCommand(") + command.c_str() + ")");
    }
    // Not recorded. Until a test sets world the answer is null for every scene.
    Tessarine::SceneWithRole* getMainWorldScene(cocos2d::CCScene* mainScene) override {
        return mainScene ? world : nullptr;
    }
    // Set to false before the step under test to make the navigation fail; the call is recorded
    // either way.
    bool navigateResult = true;
    Tessarine::SceneWithRole* world = nullptr;

    // The main scene's function overlay: a second stand-in, handed out for
    // any main scene.
    typedef Tessarine::CMainGameFuncLayer FuncLayer_t;
    // Its address differs from Layer(), so a call that reaches the wrong one of the two layers
    // fails the pointer check.
    FuncLayer_t* FuncLayer() { return reinterpret_cast<FuncLayer_t*>(&funcStandIn); }
    FuncLayer_t* getMainFuncLayer(cocos2d::CCScene* mainScene) override {
        return mainScene ? FuncLayer() : nullptr;
    }
    void showEffect(FuncLayer_t* l, const kdx_singlebyte::XString& file, float time) override {
        RecFunc(l, "showEffect", file.c_str(), time);
    }
    void setMaterialVisible(FuncLayer_t* l, bool visible) override {
        RecFunc(l, "setMaterialVisible", visible ? 1 : 0);
    }
    void setValueIconShow(FuncLayer_t* l, int kind) override { RecFunc(l, "setValueIconShow", kind); }
    // The pairs become one argument with spaces between them: (101,2) and (102,1) give
    // "awardItem(101x2 102x1)", and an empty list gives "awardItem()".
    void awardItem(FuncLayer_t* l, std::vector<std::pair<unsigned int, unsigned int>>& items) override {
        std::ostringstream list;
        // The write position is still 0 before the first pair, which keeps a leading space out of
        // the list.
        for (const auto& item : items) list << (list.tellp() > 0 ? " " : "") << item.first << "x" << item.second;
        RecFunc(l, "awardItem", list.str());
    }

    // The values of these two integers are never used, only their addresses, which differ because
    // they are separate members.
    int standIn = 0;
    int funcStandIn = 0;
    // What getShownPlayer answers.
    Tessarine::ShownPlayer* shown = nullptr;
    // What getMainGameLayerNode answers.
    cocos2d::CCNode* layerNode = nullptr;
    // One list for every recorder, in the order of the calls. It grows until Take empties it.
    std::vector<std::string> calls;
    Tessarine::CommonLayer* guideDialog = nullptr;
    const Tessarine::PopulaceFunction_Shop_Effector* shop = nullptr;
    stl::shared_ptr<Tessarine::QMPetUnit> pet;
    // What the NPC dialog calls were given.
    stl::shared_ptr<Tessarine::QMPopulaceUnit> shownNpc;
    const Tessarine::PopulaceFunction_Mission_Effector* missionEntry = nullptr;

private:
    // Ends the recursion below: after the last argument the pack is empty and this overload is
    // called. It also serves calls recorded without arguments.
    static void Args(std::ostringstream&) {}
    // Writes one argument and passes on the rest. The comma depends on whether any are left, so 1
    // and 42 give "1," and then "42", with none at the end.
    template <class A, class... Rest>
    static void Args(std::ostringstream& out, const A& a, const Rest&... rest) {
        out << a << (sizeof...(Rest) ? "," : "");
        Args(out, rest...);
    }
    template <class... A>
    void RecFunc(FuncLayer_t* l, const char* name, const A&... args) {
        EXPECT_EQ(l, FuncLayer()) << name;
        std::ostringstream out;
        out << name << "(";
        Args(out, args...);
        out << ")";
        calls.push_back(out.str());
    }
    template <class... A>
    void Rec(Layer_t* l, const char* name, const A&... args) {
        // A wrong layer pointer fails the test under the name of the call but does not stop it, so
        // the line is still recorded.
        EXPECT_EQ(l, Layer()) << name;
        std::ostringstream out;
        out << name << "(";
        Args(out, args...);
        out << ")";
        calls.push_back(out.str());
    }
};

}  // namespace main_layer_hooks_support
