/*
 * Fills a tabbed screen with option rows that tell whether a feature can be used now and lead to
 * it. A showing or a tab press ends in updataUnit, which rebuilds the grid for a topic; each row
 * takes its option in SetUnit and asks LimitOf for the availability and the reason. The row's
 * button maps the same Classify through GotoOf to a target and hands it to a replaceable opener.
 * Apart from the screen, a table of can-do checks answers by id from the lead hero's state; it is
 * empty until RegisterHelperCanDoChecks runs.
 */
#include "ui/screens/activity/HelperLayer.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "extensions/CCScrollView.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMGameActivity.h"
#include "subject/QMHomeSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/layout/XmlLoader_CustomController.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace helperlayer_detail {

const char* const kMissingPartLog = "HelperLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kTopicsPath = "db/HelperAttribute.xml";
const char* const kOptionsPath = "db/HelperOptionAttribute.xml";
// The icon fills its holder, under the holder's own children.
const int kIconZ = -1;
const int kIconBgTag = -3;

// Gives an empty pointer before the application exists, so callers test the result before using
// it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

void SetLabel(cocos2d::CCNode* root, int tag, const char* text) {
    // A layout that lacks the label is passed over without a log.
    if (CTTFLabel* label = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(root, tag)) label->setString(text);
}

HelperUnit::GotoOpener& Opener() {
    // One opener is shared by all rows. It is never null: it starts as OpenOnLayer, and
    // SetGotoOpener turns null back into that default.
    static HelperUnit::GotoOpener s_opener = &HelperUnit::OpenOnLayer;
    return s_opener;
}

// A main function's availability; its opening rule is the reason.
HelperLimit Function(const QMHeroUnit& hero, int function) {
    HelperLimit limit;
    limit.available = hero.IsFuncOpened(static_cast<OpenMainBtnClassify>(function));
    // Filled even when the function is open; SetLimit hides the label in that case.
    limit.reason = hero.GetFuncOpenRuleDescription(static_cast<OpenMainBtnClassify>(function));
    return limit;
}

// A game activity by its type; its schedule is the reason.
HelperLimit Activity(const QMGameActivity& activity, uint32_t type) {
    HelperLimit limit;
    limit.available = activity.IsStartActivity(type);
    limit.reason = activity.GetActivityDesc(type);
    return limit;
}

// A game activity by its name, as the activity table spells it translated.
HelperLimit Activity(const QMGameActivity& activity, const char* name) {
    const kdx_singlebyte::XString translated(__language_translate_utf8(name));
    HelperLimit limit;
    limit.available = activity.IsStartActivity(translated);
    limit.reason = activity.GetActivityDesc(translated);
    return limit;
}

HelperLimit Always() {
    HelperLimit limit;
    // No reason is needed, since SetLimit hides the label of an available option.
    limit.available = true;
    return limit;
}

}  // namespace helperlayer_detail

// ---- one option row ----

HelperUnit::HelperUnit() : m_bEnabled(true), m_pOption(nullptr) {}

HelperUnit::~HelperUnit() {}

HelperUnit* HelperUnit::create() {
    HelperUnit* unit = new HelperUnit();
    if (unit->init()) {
        unit->autorelease();
        return unit;
    }
    cocos2d::CCReleaseFailedInit(unit);
    return nullptr;
}

// Rows are built from a layout template, so this must run before the first row is created;
// updataUnit takes care of that. The check keeps the loader already registered when the grid is
// rebuilt.
void HelperUnit::registerLoader() {
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    if (!mgr->getXmlLoader(kLoaderType))
        mgr->registXmlLoader(kLoaderType, CTypeXmlLoader<HelperUnit>::create());
}

bool HelperUnit::init() {
    if (!CommonNode::init()) return false;
    setTouchFlags(getTouchFlags() | kTouchFlags);
    return true;
}

bool HelperUnit::onAfterChildPrepared() {
    // Adds the row's flags once more after the children are prepared. The OR keeps whatever other
    // flags are set by then, and repeating it changes nothing.
    setTouchFlags(getTouchFlags() | kTouchFlags);
    return true;
}

cocos2d::SEL_MenuHandler HelperUnit::getMenuSelectorFunc(const char* name) {
    // The layout refers to the handler by this text, so the string has to match the layout even if
    // the method is renamed.
    if (name && std::strcmp(name, "btnGoto") == 0) return menu_selector(HelperUnit::btnGotoCallback);
    return nullptr;
}

bool HelperUnit::getEnable() {
    return m_bEnabled;
}

void HelperUnit::setEnable(bool enable) {
    // Only stores the flag. SetLimit switches the go-to button by the option's availability and
    // does not consult it.
    m_bEnabled = enable;
}

void HelperUnit::SetUnit(const HelperOptionAttribute* option) {
    using namespace helperlayer_detail;
    if (!option) return;
    // Only the pointer is kept and btnGotoCallback reads Classify through it later, so the option
    // table must outlive the row.
    m_pOption = option;
    // An option without an icon ends here: the row remembers it, but the labels and the button
    // stay as the template made them.
    if (option->Icon.IsEmpty()) return;
    if (cocos2d::CCNode* icon = NodeUtil::getDeepChildByTag(this, kIconTag))
        NodeUtil::createBgImage(icon, option->Icon.c_str(), cocos2d::CCRect(0, 0, 0, 0), kIconZ, kIconBgTag,
                                false, false);
    SetLabel(this, kNameTag, option->Name.c_str());
    SetLabel(this, kDescTag, option->Des.c_str());
    SetLimit(option->Classify);
}

// Works only from its arguments, so it can be asked without a row on screen. The case labels are
// the option's Classify, while the numbers given to Function belong to the main buttons: class 2
// asks for function 10, class 10 for function 29. A new class needs a case here for its
// availability and one in GotoOf for its target.
HelperLimit HelperUnit::LimitOf(HelperOptionClassify classify, const QMHeroUnit& hero,
                                const QMGameActivity& activity) {
    using namespace helperlayer_detail;
    switch (static_cast<int>(classify)) {
        case 1:
            return Function(hero, 27);
        case 2:
            return Function(hero, 10);
        case 3:
            return Function(hero, 11);
        case 4:
            return Function(hero, 8);
        case 5:
            return Function(hero, 9);
        case 6:
            return Function(hero, 2);
        case 7:
            return Function(hero, 12);
        case 8:
            return Activity(activity, "练功房");
        case 9:
            return Always();
        case 10:
            return Function(hero, 29);
        case 11:
            // A number selects the overload that asks by activity type; the quoted cases ask by
            // translated name.
            return Activity(activity, 2u);
        case 12:
            return Function(hero, 27);
        case 13:
            return Activity(activity, "血战光阴狱");
        case 14:
            return Always();
        case 15:
            return Activity(activity, 4u);
        case 16:
            return Activity(activity, "灵兽岛");
        case 17: {
            // The shop needs its function and the newbie time still running.
            HelperLimit limit = Function(hero, 30);
            // A zero end time overrides an opened function, and the closing text replaces the
            // function's own rule as the reason.
            if (hero.newbieEndTime == 0) {
                limit.available = false;
                limit.reason = __language_translate_utf8(kClosedText);
            }
            return limit;
        }
        case 18:
            return Function(hero, 25);
        case 19:
            return Activity(activity, 3u);
        case 20:
            return Activity(activity, "截教来袭");
        case 21:
            return Always();
        case 22:
            return Always();
        case 23:
            return Activity(activity, "宝石猎人");
        default:
            return HelperLimit();
    }
}

void HelperUnit::SetLimit(HelperOptionClassify classify) {
    using namespace helperlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Without a hero or its activities nothing can be judged, so the label and the button are left
    // as they are.
    if (!hero || !hero->gameActivity) return;
    const HelperLimit limit = LimitOf(classify, *hero, *hero->gameActivity);
    if (CTTFLabel* reason = NodeUtil::getDeepChildOfClassByTag<CTTFLabel>(this, kReasonTag)) {
        reason->setString(limit.reason.c_str());
        // Text and button work as opposites: a closed option shows its reason beside a disabled
        // button, an open one hides the reason and enables the button.
        reason->setVisible(!limit.available);
    }
    if (CMenuTTFLabel* button = NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(this, kGotoTag))
        button->setEnabled(limit.available);
}

// Several classes share a target. Classes 8, 13, 15, 16, 20 and 23 each check a different activity
// in LimitOf, yet all lead to the common activity screen without picking an entry there. Class 19
// checks activity type 3 and leads to the daily list. An unknown class gives HelperGoto_None, on
// which the button does nothing.
HelperGoto HelperUnit::GotoOf(HelperOptionClassify classify) {
    switch (static_cast<int>(classify)) {
        case 1:
            return HelperGoto_VIP;
        case 2:
            return HelperGoto_Gem;
        case 3:
            return HelperGoto_GemCompose;
        case 4:
            return HelperGoto_Forge;
        case 5:
            return HelperGoto_Advance;
        case 6:
            return HelperGoto_Original;
        case 7:
            return HelperGoto_Skill;
        case 8:
            return HelperGoto_GameActivity;
        case 9:
            return HelperGoto_StageChoose;
        case 10:
            return HelperGoto_Athletics;
        case 11:
            return HelperGoto_EveryDayActivity;
        case 12:
            return HelperGoto_VIP;
        case 13:
            return HelperGoto_GameActivity;
        case 14:
            return HelperGoto_TotalLogin;
        case 15:
            return HelperGoto_GameActivity;
        case 16:
            return HelperGoto_GameActivity;
        case 17:
            return HelperGoto_NewbieShop;
        case 18:
            return HelperGoto_LotteryDraw;
        case 19:
            return HelperGoto_EveryDayActivity;
        case 20:
            return HelperGoto_GameActivity;
        case 21:
            return HelperGoto_BuyStamina;
        case 22:
            return HelperGoto_EveryDayActivity;
        case 23:
            return HelperGoto_GameActivity;
        default:
            return HelperGoto_None;
    }
}

void HelperUnit::OpenOnLayer(CMainGameLayer* layer, HelperGoto target) {
    if (!layer) return;
    switch (target) {
        case HelperGoto_VIP:
            layer->openVIPDialog();
            break;
        case HelperGoto_Gem:
            layer->openEquipGemDialg(0);
            break;
        case HelperGoto_GemCompose:
            layer->openEquipGemComposeDialg();
            break;
        case HelperGoto_Forge:
            layer->openEquipForgeDialg(0);
            break;
        case HelperGoto_Advance:
            layer->openEquipAdvancedDialg(0);
            break;
        case HelperGoto_Original:
            layer->openOriginalDialog();
            break;
        case HelperGoto_Skill:
            layer->openSkillDialog(-1, -1);
            break;
        case HelperGoto_GameActivity:
            layer->openGameActivity();
            break;
        case HelperGoto_StageChoose:
            layer->openBattleStageChooseDialog();
            break;
        case HelperGoto_Athletics:
            // Goes through the layer's own button handler without a sender, so that handler has to
            // work with null; the stamina purchase below relies on the same.
            layer->btnScdAthleticsCallback(nullptr);
            break;
        case HelperGoto_EveryDayActivity:
            layer->openEveryDayGameActivity();
            break;
        case HelperGoto_TotalLogin:
            layer->openTotalLoginAwardDialog();
            break;
        case HelperGoto_NewbieShop:
            layer->openNewbicActivityShopDialog();
            break;
        case HelperGoto_LotteryDraw:
            layer->openActivityLotteryDrawLayer();
            break;
        case HelperGoto_BuyStamina:
            layer->btnBuyStamina(nullptr);
            break;
        case HelperGoto_None:
            // btnGotoCallback already holds this target back; the case matters only to direct
            // callers.
            break;
    }
}

// Replaces the opener for every row at once and returns the one before, so a caller can put it
// back afterwards. Null restores OpenOnLayer.
HelperUnit::GotoOpener HelperUnit::SetGotoOpener(GotoOpener opener) {
    GotoOpener& current = helperlayer_detail::Opener();
    const GotoOpener previous = current;
    current = opener ? opener : &HelperUnit::OpenOnLayer;
    return previous;
}

void HelperUnit::btnGotoCallback(cocos2d::CCObject*) {
    using namespace helperlayer_detail;
    CMainGameLayer* layer = MainLayer();
    // A press does nothing before SetUnit has given the row an option or while there is no main
    // layer. The layer is fetched at each press, so the row holds no pointer to it.
    if (!layer || !m_pOption) return;
    const HelperGoto target = GotoOf(m_pOption->Classify);
    // The helper stays open under the screen it leads to.
    if (target != HelperGoto_None) Opener()(layer, target);
}

unsigned int HelperUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                              cocos2d::CCTouch*) {
    return event & getTouchFlags();
}

// ---- the screen ----

HelperLayer::HelperLayer() : m_pGrid(nullptr), m_pList(nullptr), m_unChoose(1) {}

HelperLayer::~HelperLayer() {}

HelperLayer* HelperLayer::create() {
    HelperLayer* layer = new HelperLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool HelperLayer::initAfterCreate() {
    using namespace helperlayer_detail;
    // Topics are numbered from 1, so this selects the first tab for the first showing.
    m_unChoose = 1;
    // Stays null on the early returns below, which makes updataUnit do nothing. Those paths still
    // return true, so a layout with missing parts gives a screen without a list instead of no
    // screen.
    m_pGrid = nullptr;
    m_pList = dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(this, kListTag));
    if (!m_pList) {
        cocos2d::CCLog(kMissingPartLog, kListTag);
        return true;
    }
    if (!m_pList->getContainer()) {
        cocos2d::CCLog(kMissingPartLog, kContainerTag);
        return true;
    }
    m_pGrid = CommonGrid::FindInScroll(m_pList, kGridTag);
    if (!m_pGrid) {
        cocos2d::CCLog(kMissingPartLog, kGridTag);
        return true;
    }
    // Reached only once the list and its grid are found; otherwise the tabs keep the captions and
    // tags of the layout.
    initBtns();
    return true;
}

CTabControlButton* HelperLayer::getTabs() const {
    // Searched anew at each call and null when the layout has no tab control, so callers test it.
    // The cast is needed because the search takes a non-const node.
    return NodeUtil::getDeepChildOfClassByTag<CTabControlButton>(const_cast<HelperLayer*>(this), kTabsTag);
}

void HelperLayer::initBtns() {
    using namespace helperlayer_detail;
    const _AttributeList<HelperAttribute>& topics =
        AttributeContent::__LoadAttributeList__<HelperAttribute>(kTopicsPath);
    CTabControlButton* tabs = getTabs();
    // Without a tab control the buttons are searched for in the whole screen.
    cocos2d::CCNode* root = tabs ? static_cast<cocos2d::CCNode*>(tabs) : this;
    const size_t count = topics.records.size();
    // The number of records serves as the highest topic ID, so the IDs should run from 1 without
    // gaps. With the five IDs 1, 2, 3, 4 and 6 the loop stops at 5, and topic 6 gets no button.
    for (size_t k = 1; k <= count; ++k) {
        const HelperAttribute* topic = topics.FindAttribute(static_cast<uint32_t>(k));
        CTabBtnUnit* button =
            NodeUtil::getDeepChildOfClassByTag<CTabBtnUnit>(root, kFirstTabTag + static_cast<int>(k));
        if (!topic || !button) continue;
        button->setString(topic->Name);
        // Replaces the layout tag, by which the button was just found, with the topic ID.
        // btnCallback reads it back, so the button tagged 3 shows topic 3.
        button->setTag(static_cast<int>(k));
    }
}

void HelperLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // Rebuilt at every showing, because levels and activity schedules may have changed since the
    // last one.
    if (visible) updataUnit(m_unChoose);
}

cocos2d::SEL_MenuHandler HelperLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(HelperLayer::btnCallback);
    // Unlike a row, the screen passes other names on, so the handlers of the base class keep
    // working.
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

void HelperLayer::keyBackClicked() {
    // As the X: hidden alone, the screen would stay on the UI stack with the
    // town's HUD still put away under it.
    btnCloseCallback(nullptr);
}

void HelperLayer::setChoose(unsigned int tab) {
    m_unChoose = tab;
    // Tab 0 asks for no button: the index wraps beyond the bar.
    if (CTabControlButton* tabs = getTabs()) tabs->activateBtn(tab - 1, false);
    // Fills the list directly, so the choice also takes effect in a layout without a tab control.
    updataUnit(tab);
}

void HelperLayer::updataUnit(unsigned int tab) {
    using namespace helperlayer_detail;
    if (!m_pGrid) return;
    // Cleared before the topic is looked up, so an unknown tab leaves an empty list and not the
    // rows of the tab before.
    m_pGrid->clear();
    const HelperAttribute* topic =
        AttributeContent::__LoadAttributeList__<HelperAttribute>(kTopicsPath).FindAttribute(tab);
    if (topic) {
        HelperUnit::registerLoader();
        const _AttributeList<HelperOptionAttribute>& options =
            AttributeContent::__LoadAttributeList__<HelperOptionAttribute>(kOptionsPath);
        for (size_t i = 0; i < topic->Options.size(); ++i) {
            const HelperOptionUnit* entry = topic->Options[i].get();
            const HelperOptionAttribute* option =
                entry ? options.FindAttributeByGuid(entry->OptionGrid) : nullptr;
            // An empty entry or a reference to an option that is not in the table costs only its
            // own row; the rest still follow.
            if (!option) continue;
            HelperUnit* row = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<HelperUnit>(
                HelperUnit::kTemplate, nullptr);
            if (!row) continue;
            row->SetUnit(option);
            // The grid holds its rows without holes: the row goes last, its
            // tag keeps the option's place in the topic.
            m_pGrid->addUnit(row, m_pGrid->getUnitCount(), static_cast<unsigned int>(i), false);
        }
    }
    // The rows must be placed before the next line, which takes the scroll range from the grid's
    // size.
    m_pGrid->placeUnits(true);
    if (m_pList) m_pList->setContentSize(m_pGrid->getContentSize());
}

void HelperLayer::btnCallback(cocos2d::CCObject* sender) {
    CTabBtnUnit* button = dynamic_cast<CTabBtnUnit*>(sender);
    if (!button) return;
    // Kept so that the next showing comes back to this tab. The tag is the topic ID set in
    // initBtns.
    m_unChoose = static_cast<unsigned int>(button->getTag());
    updataUnit(m_unChoose);
}

// ---- the can-do checks ----

namespace helperlayer_detail {

// The hero's single values 20..39 by their place in the hero's list.
uint32_t SingleValueAt(const QMHeroUnit& hero, int place) {
    // Place 0 is single value 20, so place 2 reads value 22 and place 11 reads value 31.
    return hero.get_SingleValue(static_cast<SingleValueClassify>(QMHeroUnit::kSingleValueFirst + place));
}

// Whether the hero's wallet of that kind holds anything.
bool WalletHasGoods(const QMHeroUnit& hero, WalletClassify kind) {
    const stl::shared_ptr<QMWallet> wallet = hero.GetWallet(kind);
    // A missing wallet counts as an empty one.
    return wallet && wallet->get_NumItemSlot() > 0;
}

// The home's availability answer for a home function; false without the home.
bool HomeAvailability(int function, int& answer) {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMHomeSubject> home =
        hero ? hero->QuerySubject<QMHomeSubject>("Home") : stl::shared_ptr<QMHomeSubject>();
    // The answer is left untouched here. Callers must test the result and not the answer, because
    // 0 is a real answer that Egg and Guihuo accept.
    if (!home) return false;
    answer = home->CheckFuncAvailable(function);
    return true;
}

bool Never(int&) {
    // Leaves the count as the caller passed it, unlike NeverCounted, which sets it to 0.
    return false;
}

bool NeverCounted(int& count) {
    count = 0;
    return false;
}

bool Plant(int&) {
    int answer = 0;
    // Needs an answer above 0, the opposite of Egg and Guihuo, and does not hand the answer out as
    // a count.
    return HomeAvailability(HFE_FarmFunc, answer) && answer > 0;
}

bool Egg(int& count) {
    int answer = 0;
    if (!HomeAvailability(HFE_PetHouseFunc, answer)) return false;
    // The raw answer goes out whatever the result: -3 gives true with a count of -3, 5 gives false
    // with a count of 5. Without the home the count is not written.
    count = answer;
    return answer == 0 || answer == -3;
}

bool Guihuo(int& count) {
    int answer = 0;
    if (!HomeAvailability(HFE_GoddessFunc, answer)) return false;
    count = answer;
    // Only 0 passes here, whereas Egg also accepts -3. The count again carries the raw answer.
    return answer == 0;
}

// The wallets: 5 is the soul bag (Guiqi), 4 the gem bag (Gem).
bool Guiqi(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero && WalletHasGoods(*hero, Wallet_5);
}

bool Gem(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // The level must be above 20: level 20 fails and 21 passes, while Shop already opens at 20.
    return hero && WalletHasGoods(*hero, Wallet_4) && hero->get_Level() > 20;
}

// Bit 0 of the pay flags marks the first-charge gift taken.
bool LaunchAward(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Only the lowest bit matters: flags of 2 still give true, flags of 1 or 3 give false.
    return hero && (hero->payFlag & 1u) == 0;
}

bool BuyMoney(int& count) {
    count = 0;
    // The home-town exchange has no answer to give here yet.
    if (const stl::shared_ptr<QMHeroUnit> hero = LeadHero()) (void)hero->FindSubject("YearnHometown");
    return false;
}

bool Samsara(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero && SingleValueAt(*hero, 9) != 0;
}

// The arena's first state word is the hero's current rank.
bool Athletics(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const stl::shared_ptr<QMAthleticsSubject> arena =
        hero ? hero->QuerySubject<QMAthleticsSubject>("Athletics") : stl::shared_ptr<QMAthleticsSubject>();
    // A rank of 0 counts as not being ranked, the same as having no arena subject.
    return arena && arena->currentRank != 0;
}

// Stamina bought today (place 11) below what the VIP level (place 2) allows;
// levels beyond the table use its last row, an empty table allows nothing.
bool BuyStamina(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return false;
    const uint32_t level = SingleValueAt(*hero, 2);
    // The level is unsigned but the lookup takes an int. Without the cap, a value above INT32_MAX
    // would turn negative instead of reaching the last row.
    const VipCapability* row = theAtt.GetVipCapability(
        level > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(level));
    if (!row) return false;
    // Both sides are widened so that they compare by value and not by unsigned conversion. With 5
    // allowed, 4 bought gives true and 5 bought gives false.
    return static_cast<long long>(SingleValueAt(*hero, 11)) < static_cast<long long>(row->buyStaminaCount);
}

bool Shop(int& count) {
    count = 0;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero && hero->get_Level() >= 20;
}

// The ids happen to equal the positions, but the lookup compares ids, so the order is free and the
// ids must stay unique. Entries with Never keep their id known: a lookup finds them and gets
// false, where an unknown id gives null.
const HelperCanDoEntry kCanDoChecks[] = {
    {0, "Forge", &Never},
    {1, "BuildingLvUp", &Never},
    {2, "Plant", &Plant},
    {3, "Trap", &Never},
    {4, "Egg", &Egg},
    {5, "Fish", &Never},
    {6, "SkySoul", &Never},
    {7, "EarthSoul", &Never},
    {8, "LifeSoul", &Never},
    {9, "Qinghuashi", &Never},
    {10, "Guilingjing", &Never},
    {11, "ZhaQianghuashi", &Never},
    {12, "ZhaGuilingjing", &Never},
    {13, "Food", &Never},
    {14, "RobFoodMaterial", &Never},
    {15, "Guihuo", &Guihuo},
    {16, "Guiqi", &Guiqi},
    {17, "Gem", &Gem},
    {18, "LaunchAward", &LaunchAward},
    {19, "BuyMoney", &BuyMoney},
    {20, "GhostMoney", &Never},
    {21, "SkyLamp", &Never},
    {22, "Samsara", &Samsara},
    {23, "FriendDungeon", &NeverCounted},
    {24, "HellRoad", &NeverCounted},
    {25, "Banquet", &NeverCounted},
    {26, "Athletics", &Athletics},
    {27, "BuyStamina", &BuyStamina},
    {28, "Shop", &Shop},
    {29, "FriendLvUp", &Never},
};

std::vector<HelperCanDoEntry>& CanDoTable() {
    // Created at the first call, so it can be used from start-up code in any order.
    static std::vector<HelperCanDoEntry> s_table;
    return s_table;
}

}  // namespace helperlayer_detail

void RegisterHelperCanDoChecks() {
    using namespace helperlayer_detail;
    // Replaces the whole content, so registering twice still leaves 30 entries. Entry pointers
    // obtained earlier from FindHelperCanDoCheck must not be used after this.
    CanDoTable().assign(std::begin(kCanDoChecks), std::end(kCanDoChecks));
}

const std::vector<HelperCanDoEntry>& HelperCanDoChecks() {
    return helperlayer_detail::CanDoTable();
}

const HelperCanDoEntry* FindHelperCanDoCheck(int id) {
    for (const HelperCanDoEntry& entry : helperlayer_detail::CanDoTable())
        if (entry.id == id) return &entry;
    // Reached for an unknown id, and for every id while the table has not been registered.
    return nullptr;
}

}  // namespace Tessarine
