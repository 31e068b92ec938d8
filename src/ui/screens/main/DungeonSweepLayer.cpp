/*
 * Runs a dungeon sweep as one cocos2d action sequence on the dialog: each round is a timed wait
 * that shows its number, then an instant step that sends the clear request, and a last step
 * restores the idle look. AttackCallback makes the checks and builds the sequence from the wheel's
 * choice. Awards don't come back through the actions; they arrive separately in AddAward, which
 * adds to totals that a new start clears. The dialog keeps a retained pointer to the sequence, and
 * stop, hide, cleanup and the normal end all let go of it through dropSweep.
 */
#include "ui/screens/main/DungeonSweepLayer.h"

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCAction.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/WheelScroll.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace dungeonsweeplayer_detail {

const char* const c_BagFullText = "背包没有多余的空间存放物品\n请先清理背包，然后再继续";
const char* const c_StartText = "开始扫荡";
const char* const c_StopText = "停止扫荡";
const char* const c_RoundText = "第%d轮进行中";
const char* const c_SceneFolder = "scene/";
// An option of this number also means all the stamina.
const int c_AllStaminaOption = 10000;

// Gives an empty pointer when there is no app, so callers test only the hero.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// No hero reads as 0 stamina, the same as a hero who has spent it all.
unsigned int Stamina(const stl::shared_ptr<QMHeroUnit>& hero) {
    return hero ? hero->get_SingleValue(SVC_Stamina) : 0;
}

cocos2d::CCNode* Part(cocos2d::CCNode* root, int tag) {
    return NodeUtil::getDeepChildByTag(root, tag);
}

// A tag that is missing or belongs to another control type is skipped, so callers need no checks
// of their own.
void SetTotal(cocos2d::CCNode* root, int tag, const kdx_singlebyte::XString& text) {
    if (IconValueCtl* total = dynamic_cast<IconValueCtl*>(Part(root, tag))) total->setString(text);
}

// The bag that receives the awards; full (or missing) refuses a sweep.
bool BagFull(const stl::shared_ptr<QMHeroUnit>& hero) {
    stl::shared_ptr<QMWallet> bag = hero ? hero->GetWallet(Wallet_1) : stl::shared_ptr<QMWallet>();
    if (!bag) return true;
    // Equality counts as full: 40 items in 40 slots refuse the sweep, 39 let it start.
    return static_cast<unsigned long>(bag->get_NumItemSlot()) >= bag->get_SlotCount();
}

}  // namespace dungeonsweeplayer_detail

const char* const DungeonSweepLayer::kLayoutPath = "ui/config/ui_config_dungeon_attack_sweep.xml";
const char* const DungeonSweepLayer::kSweepIndexKey = "DungeonSweep/SweepIndex";
const char* const DungeonSweepLayer::kAwardIconTemplate = "common_item_icon";
// Position matters here: the profile stores the index, not the text, and RoundsFor treats the last
// position as all the stamina. Index 9 is "10" and index 10 is "20", so inserting an entry shifts
// the meaning of choices already saved.
const char* const DungeonSweepLayer::c_vRoundOptions[kRoundOptionCount] = {
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "20", "30", "40", "50", "max"};

DungeonSweepLayer::DungeonSweepLayer()
    : m_nDungeonLevelId(0),
      m_nMoneyTotal(0),
      m_nSecondTotal(0),
      m_pAwardList(nullptr),
      m_pRoundWheel(nullptr),
      m_pRunningSweep(nullptr) {}

DungeonSweepLayer::~DungeonSweepLayer() {
    // Balances the retain in AttackCallback when a sweep is still kept at this point.
    if (m_pRunningSweep) m_pRunningSweep->release();
}

bool DungeonSweepLayer::initAfterCreate() {
    using namespace dungeonsweeplayer_detail;
    CommonLayer::initAfterCreate();
    m_pAwardList = dynamic_cast<CommonPageScroll*>(Part(this, kTagAwardList));
    m_pRoundWheel = dynamic_cast<WheelScroll*>(Part(this, kTagRoundWheel));
    if (m_pRoundWheel) {
        AppDelegate* app = sharedAppDelegate();
        // The profile keeps the choice as text; atoi turns text that is not a number into 0, the
        // first option.
        const int choice = app ? std::atoi(app->getProfile().FindAttribValueEx(kSweepIndexKey).c_str()) : 0;
        m_pRoundWheel->SetChoose(choice);
    }
    // Comes after the wheel lookup because SetAttackShow shows the wheel through m_pRoundWheel.
    SetAttackShow(true);
    return true;
}

cocos2d::SEL_MenuHandler DungeonSweepLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it already handles never reaches the two below.
    if (cocos2d::SEL_MenuHandler handler = CommonLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "AttackCallback") == 0) return menu_selector(DungeonSweepLayer::AttackCallback);
    if (std::strcmp(name, "hideCallback") == 0) return menu_selector(DungeonSweepLayer::hideCallback);
    return nullptr;
}

void DungeonSweepLayer::setVisible(bool visible) {
    // Stopping first means no further round is requested while the dialog is hidden, and the idle
    // look is already in place when it is shown again.
    if (!visible) stopSweep();
    CommonLayer::setVisible(visible);
}

// ---- start and stop ----

int DungeonSweepLayer::RoundsFor(int choice, unsigned int stamina) {
    long long rounds = 0;
    if (choice < 0) return 0;
    // The last option has to be caught before atoi, which would read "max" as 0. An index past the
    // end lands here too, so the table is never read out of range.
    if (choice >= kRoundOptionCount - 1) {
        rounds = stamina;
    } else {
        const int number = std::atoi(c_vRoundOptions[choice]);
        // Widened before adding, so a stamina near the unsigned limit cannot wrap to a tiny limit.
        // With stamina 5, option "10" gives 7 rounds and option "3" gives 3.
        const long long limit = static_cast<long long>(stamina) + 2;
        rounds = number == dungeonsweeplayer_detail::c_AllStaminaOption ? stamina
                                                                        : (number < limit ? number : limit);
    }
    // Capped while still a long long, so the narrowing to int cannot overflow: "max" at stamina
    // 5000 gives 1000.
    return static_cast<int>(rounds > kMaxRounds ? kMaxRounds : rounds);
}

kdx_singlebyte::XString DungeonSweepLayer::MapNameOf(const kdx_singlebyte::XString& mapPath) {
    using namespace dungeonsweeplayer_detail;
    const long folderLength = static_cast<long>(std::strlen(c_SceneFolder));
    // The folder as a whole path segment: at the start or after a separator.
    for (long at = mapPath.Find(c_SceneFolder); at >= 0; at = mapPath.Find(c_SceneFolder, at + 1)) {
        // "res/scene/a.map" matches at 4 after a separator and gives "a.map". In "myscene/a.map"
        // the match at 2 follows a letter, so the search goes on from 3, finds nothing and the
        // path is returned whole.
        if (at == 0 || mapPath.c_str()[at - 1] == '/') return mapPath.Mid(at + folderLength);
    }
    return mapPath;
}

void DungeonSweepLayer::SetDungeon(unsigned int levelId, const kdx_singlebyte::XString& mapPath) {
    // Affects the next start only: a running sweep's steps carry their own copies of the level and
    // map name.
    m_nDungeonLevelId = levelId;
    m_strMapPath = mapPath;
}

bool DungeonSweepLayer::isSweeping() const {
    // A sweep that has finished but is still kept does not count as running.
    return m_pRunningSweep && !m_pRunningSweep->isDone();
}

void DungeonSweepLayer::AttackCallback(cocos2d::CCObject*) {
    using namespace dungeonsweeplayer_detail;
    // The same button starts and stops, so a running sweep is dealt with before anything else is
    // read or saved.
    if (isSweeping()) {
        CancelAttack();
        return;
    }
    if (!m_pRoundWheel) return;
    AppDelegate* app = sharedAppDelegate();
    const int choice = m_pRoundWheel->getChooseIndex();
    if (app) {
        kdx_singlebyte::XString value;
        value.Format("%d", choice);
        // Stored ahead of the checks below, so the choice is remembered even when the start is
        // refused.
        app->getProfile().AddAttribEx(kSweepIndexKey) = value;
    }
    // Nothing has named a dungeon level yet: there is nothing to clear.
    if (m_nDungeonLevelId == 0) {
        cocos2d::CCLog("DungeonSweepLayer::AttackCallback: no dungeon level to sweep");
        return;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // A missing hero also ends here, because BagFull answers true without a bag; the stamina
    // purchase below is then not offered.
    if (BagFull(hero)) {
        MessageLayer::create(__language_translate_utf8(c_BagFullText), 1, nullptr);
        return;
    }
    const unsigned int stamina = Stamina(hero);
    if (stamina == 0) {
        if (app) app->notifyBuyStamina(true);
        return;
    }
    // Cleared only once the checks have passed, so a refused start leaves the last sweep's awards
    // on display.
    ClearAward();
    const int rounds = RoundsFor(choice, stamina);
    if (rounds <= 0) return;
    const kdx_singlebyte::XString mapName = MapNameOf(m_strMapPath);

    // Two steps a round and one to finish: 3 rounds make 7 steps. The wait comes before the
    // request, so the first request goes out after 2 seconds and the last after 6.
    cocos2d::CCArray* steps = cocos2d::CCArray::createWithCapacity(static_cast<unsigned int>(rounds) * 2 + 1);
    for (int round = 1; round <= rounds; ++round) {
        steps->addObject(ShowAttackNumAction::create(kRoundSeconds, round, rounds - round, this));
        steps->addObject(QuickAttackAction::create(m_nDungeonLevelId, mapName));
    }
    // Runs right after the last request without waiting for its answer; AddAward doesn't check for
    // a running sweep, so a late award is still counted.
    steps->addObject(cocos2d::CCCallFunc::create(this, callfunc_selector(DungeonSweepLayer::ShowAttack)));
    cocos2d::CCAction* sweep = cocos2d::CCSequence::create(steps);
    if (!sweep) return;
    // Any sweep still kept here is a finished one, since a running one returned at the top.
    if (m_pRunningSweep) m_pRunningSweep->release();
    m_pRunningSweep = sweep;
    // create returns an autoreleased sequence. Our own reference keeps the pointer valid for
    // isSweeping after the action manager drops the finished action.
    m_pRunningSweep->retain();
    runAction(m_pRunningSweep);
    SetAttackShow(false);
}

bool DungeonSweepLayer::stopSweep() {
    if (!isSweeping()) return false;
    // Dropped before the look changes, so isSweeping is already false when the idle look is set.
    dropSweep();
    SetAttackShow(true);
    return true;
}

void DungeonSweepLayer::dropSweep() {
    if (!m_pRunningSweep) return;
    // Let go first: stopping may be asked again from inside the sweep's step.
    cocos2d::CCAction* sweep = m_pRunningSweep;
    // With the member already null, a nested call returns at the top and the reference is released
    // only once.
    m_pRunningSweep = nullptr;
    stopAction(sweep);
    sweep->release();
}

void DungeonSweepLayer::cleanup() {
    // The sequence's last step holds the dialog and the dialog holds the sequence; dropping it
    // here breaks that cycle, which would otherwise keep both alive.
    dropSweep();
    CommonLayer::cleanup();
}

bool DungeonSweepLayer::CancelAttack() {
    return stopSweep();
}

void DungeonSweepLayer::hideCallback(cocos2d::CCObject*) {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// ---- looks ----

void DungeonSweepLayer::SetAttackShow(bool idle) {
    using namespace dungeonsweeplayer_detail;
    // The round label and the wheel are opposites: exactly one of the two is meant to show at a
    // time.
    if (cocos2d::CCNode* round = Part(this, kTagRoundLabel)) round->setVisible(!idle);
    if (m_pRoundWheel) m_pRoundWheel->setVisible(idle);
    // The caption only: the button keeps its layout size.
    cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(Part(this, kTagAttackLabel));
    if (cocos2d::CCLabelProtocol* caption =
            button ? dynamic_cast<cocos2d::CCLabelProtocol*>(button->getLabel()) : nullptr)
        caption->setString(__language_translate_utf8(idle ? c_StartText : c_StopText));
}

void DungeonSweepLayer::ShowAttack() {
    // dropSweep is called directly because the sequence may already report itself done during its
    // last step, and stopSweep would then return without letting go.
    SetAttackShow(true);
    // The finished sweep holds this dialog through its last step: let it go.
    dropSweep();
}

void DungeonSweepLayer::ShowRound(int round) {
    using namespace dungeonsweeplayer_detail;
    cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(Part(this, kTagRoundLabel));
    if (!label) return;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(c_RoundText), round);
    label->setString(text.c_str());
}

// ---- awards ----

void DungeonSweepLayer::ClearAward() {
    using namespace dungeonsweeplayer_detail;
    m_nMoneyTotal = 0;
    m_nSecondTotal = 0;
    // Blank rather than "0" until the first award of the new sweep arrives.
    SetTotal(this, kTagMoneyTotal, "");
    SetTotal(this, kTagSecondTotal, "");
    if (m_pAwardList) m_pAwardList->clear();
}

void DungeonSweepLayer::AddAward(const NetPacket_BattleAward& award) {
    using namespace dungeonsweeplayer_detail;
    // The server's values add up without wrapping.
    m_nMoneyTotal = _kdxClampToInt32(static_cast<long long>(m_nMoneyTotal) + award.copper);
    m_nSecondTotal = _kdxClampToInt32(static_cast<long long>(m_nSecondTotal) + award.experience);
    kdx_singlebyte::XString text;
    text.Format("%d", m_nMoneyTotal);
    SetTotal(this, kTagMoneyTotal, text);
    text.Format("%d", m_nSecondTotal);
    SetTotal(this, kTagSecondTotal, text);
    // The totals are already updated by now, so a layout without the list still counts money and
    // experience.
    if (!m_pAwardList) return;

    _AttributeList<ItemAttribute>& items =
        AttributeContent::__LoadAttributeList__(theAtt.m_ItemAttribute, "db/ItemAttribute.xml");
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (const NetPacket_BattleAward::Item& entry : award.items) {
        const ItemAttribute* item = items.FindAttribute(entry.itemId);
        // An item id not in the table gets no icon; the rest of the award is still listed.
        if (!item) continue;
        ItemIconCtl* icon = mgr->createNodeFromCommonCtlName<ItemIconCtl>(kAwardIconTemplate, nullptr);
        if (!icon) continue;
        icon->setIconClassify(kAwardIconClassify);
        icon->setItemAtt(item, entry.count);
        // Each entry gets an icon of its own, so the same item won in two rounds appears twice.
        m_pAwardList->addUnit(icon, CommonPageScroll::kAppendIndex, false, false);
    }
    // Pages are laid out once after the whole award rather than for each icon.
    m_pAwardList->placePages(true, false, -1);
}

// ---- the two steps of a round ----

ShowAttackNumAction::ShowAttackNumAction() : m_nRound(0), m_nRoundsLeft(0), m_pDialog(nullptr) {}

ShowAttackNumAction* ShowAttackNumAction::create(float duration, int round, int roundsLeft,
                                                 DungeonSweepLayer* dialog) {
    ShowAttackNumAction* action = new ShowAttackNumAction();
    action->initWithDuration(duration);
    action->m_nRound = round;
    action->m_nRoundsLeft = roundsLeft;
    action->m_pDialog = dialog;
    // The caller gets no reference of its own; the steps array retains the action when it is
    // added.
    action->autorelease();
    return action;
}

void ShowAttackNumAction::startWithTarget(cocos2d::CCNode* target) {
    // The base call resets the delay's clock and must stay. The sequence starts this step only
    // when the previous round is over, so the label changes at the beginning of the wait.
    cocos2d::CCDelayTime::startWithTarget(target);
    if (m_pDialog) m_pDialog->ShowRound(m_nRound);
}

QuickAttackAction::QuickAttackAction() : m_nLevelId(0) {}

QuickAttackAction* QuickAttackAction::create(unsigned int levelId, const kdx_singlebyte::XString& mapName) {
    QuickAttackAction* action = new QuickAttackAction();
    action->m_nLevelId = levelId;
    action->m_strMapName = mapName;
    action->autorelease();
    return action;
}

void QuickAttackAction::update(float) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // Stamina is read afresh each round, not taken from the start of the sweep, so changes made
    // meanwhile by the server's answers count.
    if (dungeonsweeplayer_detail::Stamina(app->getLeadHero()) > 0) {
        NetPacket_IntString request(DungeonSweepLayer::kQuickAttackPacket);
        request.n1 = static_cast<int>(m_nLevelId);
        request.str1 = m_strMapName;
        app->netSend(request);
        return;
    }
    app->notifyBuyStamina(true);
    CMainGameLayer* layer = app->getMainGameLayer();
    // The cancel comes last because it stops the very sequence this step belongs to; the remaining
    // rounds and the closing ShowAttack step then don't run, and stopSweep restores the idle look
    // itself.
    if (DungeonSweepLayer* dialog = layer ? layer->getDungeonSweepLayer() : nullptr) dialog->CancelAttack();
}

}  // namespace Tessarine
