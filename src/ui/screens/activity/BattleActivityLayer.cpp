/*
 * Shows one battle activity with its difficulty panels and sends the request to enter the chosen
 * one. SetBattleActivityID stores which activity is meant, and must come before setVisible(true),
 * which picks the starting panel and redraws everything. From then on m_nChosen drives the marks,
 * the costs and the entry checks, and btnSelect changes it. The table rows are looked up anew
 * through Activity and UnitAt whenever they are needed, so no row is held between calls. Entering
 * locks the button until a timer or EnableEnterBt frees it.
 */
#include "ui/screens/activity/BattleActivityLayer.h"

#include <map>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XmlParse.h"
#include "battle/BattleActivityAttribute.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCMenuItem.h"
#include "net/packets/BattlePackets.h"
#include "subject/QMBattleActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/GlobalTables.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CheckBoxButton.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace battleactivitylayer_detail {

using kdx_singlebyte::XString;

const char* const kNoHeroLog = "CBattleActivityLayer::initAfterCreate failed: LeadPlayer is null";
const char* const kLevelFormat = "需要等级%d级";
const char* const kVipFormat = "需要VIP%d级";
const char* const kPanelCountFormat = "次数:%d/%d";
const char* const kActivityCountFormat = "活动次数:%d/%d";
const char* const kMultiple = "1";
const char* const kActivityFullText = "活动次数已经用完,请明天再来";
const char* const kVipChargeFormat = "该副本需要VIP%u开放，当前VIP等级不足，是否充值";
const char* const kLevelLowText = "等级不够不能进入";
const char* const kNoCopperText = "铜币不足";
const char* const kNoGoldText = "元宝不足";
const char* const kGradeTooLowText = "等级高于活动等级，该活动档次不能参加.";
const char* const kEntriesFullText = "次数己满不能进入";
const char* const kEnterSound = "Sound/OpenFight";
// Four visible characters, backslash r backslash n, as typed in a description; kLineBreak holds
// the two control characters that replace them.
const char* const kEscape = "\\r\\n";
const char* const kLineBreak = "\r\n";
// The VIP-restricted activities by name, with their VIP description kinds.
const struct {
    const char* name;
    int kind;
} kVipActivities[] = {
    {"宝石猎人", VIP_DESC_FLAG55}, {"灵兽岛", VIP_DESC_FLAG56}, {"抓捕逃犯", VIP_DESC_FLAG57}};
// Must stay outside the kinds IsVipKind accepts, so that an unlisted activity ends up with no VIP
// requirement.
const int kNoVipKind = 17;
// The only difficulty a VIP requirement applies to.
const unsigned int kVipPanel = 1;
// The practice-room grades that TodayLianGongFang rules out.
const uint32_t kRuledGrades[] = {1, 2, 3, 21, 22};
// A negative z order draws the image behind the node's own content.
const int kImageZ = -1;
const int kImageTag = -3;

_GUID GuidOf(const char* text) {
    return PropertyGridEditor::PropertyConvert<_GUID, XString>::FromString(text);
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

// A null node fails the cast and is ignored, so callers can pass the result of a tag lookup
// without testing it. Null text clears the label.
void SetText(cocos2d::CCNode* node, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text ? text : "");
}

// Also shows the node again, which undoes the hiding FillPanel does when a panel has no unit.
void SetImage(cocos2d::CCNode* node, const XString& path) {
    if (!node) return;
    NodeUtil::createBgImage(node, path.c_str(), cocos2d::CCRect(0, 0, 0, 0), kImageZ, kImageTag, false,
                            false);
    node->setVisible(true);
}

void SetCost(cocos2d::CCNode* root, int tag, ValueIconShow show, uint32_t amount) {
    IconValueCtl* icon = NodeUtil::getDeepChildOfClassByTag<IconValueCtl>(root, tag);
    if (!icon) return;
    // Clamped because a larger amount could turn negative as an int: 3000000000 is shown as
    // 2147483647.
    const int value = amount > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(amount);
    icon->initData(show, value);
    // A zero amount would keep the layout's text.
    if (value == 0) icon->setValue(0);
}

bool IsRuledGrade(uint32_t grade) {
    for (uint32_t ruled : kRuledGrades)
        if (ruled == grade) return true;
    return false;
}

bool IsVipKind(int kind) {
    return kind == VIP_DESC_FLAG55 || kind == VIP_DESC_FLAG56 || kind == VIP_DESC_FLAG57;
}

// Values for names the profile cannot hold, kept for this run.
std::map<std::string, std::string>& SessionChoices() {
    // Built on first use and kept until the program ends, so choices outlive the layer that made
    // them.
    static std::map<std::string, std::string> choices;
    return choices;
}

std::string Key(const XString& name) {
    return std::string(name.c_str(), static_cast<size_t>(name.GetLength()));
}

// The activity name is the attribute's own name under the fixed element, so
// a name is never read as a path.
void RememberChoice(const XString& name, const char* value) {
    // RememberedChoice makes the same test, so a value is looked for in the place it was written
    // to. Change both together.
    if (!QMPrivateChat::IsStorableElementName(name)) {
        SessionChoices()[Key(name)] = value;
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    kdx_singlebyte::XmlParse& profile = app->getProfile();
    kdx_singlebyte::XmlNode* root = profile.FindFirstNode(CBattleActivityLayer::kProfileRoot);
    // The element is missing until the first choice is saved, so it is created here.
    if (!root) root = profile.AddNode(XString(CBattleActivityLayer::kProfileRoot));
    if (!root) return;
    root->AddAttrib(name) = value;
    app->saveProfile();
}

}  // namespace battleactivitylayer_detail

namespace bal = battleactivitylayer_detail;

const char* const CBattleActivityLayer::kPracticeRoomGuid = "EDE20FF3-62E0-44aa-B290-269301C0C9DE";
const char* const CBattleActivityLayer::kSpiritIslandGuid = "4CD3529B-A1DA-4fed-AB79-70BE27286BDE";
const char* const CBattleActivityLayer::kProfileRoot = "battleactivity";
const char* const CBattleActivityLayer::kLayoutPath = "ui/config/activity/ui_config_battleactivity.xml";

CBattleActivityLayer::CBattleActivityLayer()
    : m_activityGuid(), m_nActivityIndex(0), m_pHero(), m_bDouble(false), m_nChosen(0) {}

CBattleActivityLayer::~CBattleActivityLayer() {
    m_pHero.reset();
}

CBattleActivityLayer* CBattleActivityLayer::create() {
    CBattleActivityLayer* layer = new CBattleActivityLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CBattleActivityLayer::initAfterCreate() {
    m_bDouble = false;
    m_nChosen = 0;
    AppDelegate* app = sharedAppDelegate();
    // The shared pointer keeps the hero alive as long as this layer holds it.
    m_pHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!m_pHero) {
        cocos2d::CCLog(bal::kNoHeroLog);
        return false;
    }
    for (unsigned int i = 0; i < kPanelCount; ++i) {
        const int tag = kFirstPanelTag + static_cast<int>(i);
        // A missing panel or button is skipped, so a layout with fewer panels still loads.
        cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, tag);
        CMenuTTFLabel* button =
            panel ? NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(panel, kPanelChooseTag) : nullptr;
        if (!button) continue;
        button->setTarget(this, menu_selector(CBattleActivityLayer::btnSelect));
        // The button takes over its panel's tag so that btnSelect can tell which panel was
        // pressed: tag 1002 gives index 2. It no longer answers to kPanelChooseTag afterwards, so
        // the lookup above has to come first.
        button->setTag(tag);
    }
    return true;
}

void CBattleActivityLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // Each showing starts from the first panel, whatever was chosen before; the day's value below
    // may move it.
    m_nChosen = 0;
    const QMBattleActivitySubject* subject = m_pHero ? m_pHero->battleActivitySubject.get() : nullptr;
    const uint32_t today = subject ? subject->TodayLianGongFang : 0;
    // For the practice room a value of 3 preselects panel 2 and a value of 2 preselects panel 1.
    // Other values, including the 0 used when there is no subject, leave panel 0.
    if (m_activityGuid == bal::GuidOf(kPracticeRoomGuid)) {
        if (today == 3)
            m_nChosen = 2;
        else if (today == 2)
            m_nChosen = 1;
    } else if (m_activityGuid == bal::GuidOf(kSpiritIslandGuid)) {
        if (today == 22) m_nChosen = 1;
    }
    // Runs after m_nChosen is settled, since both the marks and the costs are drawn from it.
    UpdateChoose();
    UpdateConsume();
    UpdateUI();
    EnableEnterBt();
}

cocos2d::SEL_MenuHandler CBattleActivityLayer::getMenuSelectorFunc(const char* name) {
    // A selector known to the base class wins over the names below. A null name goes no further
    // than this, as a std::string cannot be built from it.
    cocos2d::SEL_MenuHandler inherited = CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
    if (inherited || !name) return inherited;
    const std::string wanted(name);
    if (wanted == "btnEnterBattle") return menu_selector(CBattleActivityLayer::btnEnterBattle);
    if (wanted == "btnOpen") return menu_selector(CBattleActivityLayer::btnOpen);
    return nullptr;
}

// Only stores the two values and redraws nothing. The GUID finds the table row, while the index
// finds the hero's activity record and is what the server is sent.
void CBattleActivityLayer::SetBattleActivityID(const _GUID& activity, unsigned int index) {
    m_activityGuid = activity;
    m_nActivityIndex = index;
}

// Searches by the current GUID on each call, so a new activity takes effect at once. Callers must
// test the result for null.
const BattleActivityAttribute* CBattleActivityLayer::Activity() const {
    return AttributeContent::__LoadAttributeList__<BattleActivityAttribute>("db/BattleActivityAttribute.xml")
        .FindAttributeByGuid(m_activityGuid);
}

const BattleActivityUnit* CBattleActivityLayer::UnitAt(unsigned int index) const {
    const BattleActivityAttribute* activity = Activity();
    // An activity may list fewer battles than there are panels: with two GUIDs, index 2 gives
    // nullptr and FillPanel hides the third panel.
    if (!activity || index >= activity->battleGUID.size()) return nullptr;
    return AttributeContent::__LoadAttributeList__<BattleActivityUnit>("db/BattleActivityUnit.xml")
        .FindAttributeByGuid(activity->battleGUID[index]);
}

void CBattleActivityLayer::UpdateChoose() {
    for (unsigned int i = 0; i < kPanelCount; ++i) {
        cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kFirstPanelTag + static_cast<int>(i));
        cocos2d::CCNode* mark = panel ? NodeUtil::getDeepChildByTag(panel, kPanelMarkTag) : nullptr;
        if (mark) mark->setVisible(i == m_nChosen);
    }
}

// Cuts first and converts afterwards, so the limit counts the raw bytes, with four for each
// written-out line break.
kdx_singlebyte::XString CBattleActivityLayer::DescriptionText(const kdx_singlebyte::XString& desc) {
    std::string text(desc.c_str(), static_cast<size_t>(desc.GetLength()));
    // The strict comparison guarantees that text[kDescLimit], the first byte to be dropped, exists
    // when the loop below reads it.
    if (text.size() > kDescLimit) {
        // Cut on a character boundary: never half a UTF-8 sequence.
        size_t cut = kDescLimit;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        // With a three-byte character at bytes 997 to 999, the cut steps back from 999 over two
        // continuation bytes to 997, and the whole character goes.
        text.resize(cut);
    }
    const std::string escape(bal::kEscape);
    if (text.find(escape) == std::string::npos) return kdx_singlebyte::XString(text.c_str());
    std::string shown;
    size_t start = 0;
    // start is the first byte not yet copied. For a, an escape and b, the loop copies a, adds the
    // line break and moves start to b, which the line after the loop appends.
    for (size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, start)) {
        shown += text.substr(start, at - start);
        shown += bal::kLineBreak;
        start = at + escape.size();
    }
    shown += text.substr(start);
    return kdx_singlebyte::XString(shown.c_str());
}

// The name has to equal the translated form of a listed name. kind is set in every case, and a
// result of 0 means no requirement.
unsigned int CBattleActivityLayer::GetNeedVIPLevelByName(const kdx_singlebyte::XString& name, int& kind) {
    kind = bal::kNoVipKind;
    for (const auto& entry : bal::kVipActivities)
        if (name == __language_translate_utf8(entry.name)) kind = entry.kind;
    if (!bal::IsVipKind(kind)) return 0;
    // Only rows the table has.
    const std::vector<VipCapability>& rows = theAtt.vipCapabilities;
    // The row index is the VIP level, and the first hit is the lowest: if rows 0 and 1 hold 0 and
    // row 2 does not, the result is 2.
    for (size_t level = 0; level < rows.size(); ++level)
        if (rows[level].GetValueForDesc(static_cast<VipDescClassify>(kind)) != 0)
            return static_cast<unsigned int>(level);
    return 0;
}

// Redraws the costs of the chosen unit and all the panels. Without a subject, an activity or a
// chosen unit it leaves the screen as it was.
void CBattleActivityLayer::UpdateConsume() {
    const QMBattleActivitySubject* subject = m_pHero ? m_pHero->battleActivitySubject.get() : nullptr;
    if (!subject) return;
    const BattleActivityAttribute* activity = Activity();
    const BattleActivityUnit* chosen = UnitAt(m_nChosen);
    if (!activity || !chosen) return;

    // An empty description leaves the label's present text alone.
    if (!activity->Desc.IsEmpty())
        bal::SetText(NodeUtil::getDeepChildByTag(this, kDescTag), DescriptionText(activity->Desc).c_str());
    bal::SetCost(this, kGoldTag, ValueIconShow_Gold, chosen->nGold);
    bal::SetCost(this, kCopperTag, ValueIconShow_Copper, chosen->nMoney);
    bal::SetCost(this, kStaminaTag, ValueIconShow_Stamina, chosen->nPhysical);
    const int hiddenTags[] = {kDoubleTextTag, kDoubleText1Tag, kDoubleText2Tag};
    for (int tag : hiddenTags)
        if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, tag)) node->setVisible(false);

    int vipKind = 0;
    const unsigned int vipLevel = GetNeedVIPLevelByName(activity->Name, vipKind);
    // Units are passed on even when null, because FillPanel is what hides a panel without one.
    for (unsigned int i = 0; i < kPanelCount; ++i) FillPanel(i, UnitAt(i), vipKind, vipLevel);
}

void CBattleActivityLayer::FillPanel(unsigned int index, const BattleActivityUnit* unit, int vipKind,
                                     unsigned int vipLevel) {
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kFirstPanelTag + static_cast<int>(index));
    if (!panel) return;
    const int imageTags[] = {kPanelIconTag, kPanelPicture0Tag, kPanelPicture1Tag};
    if (!unit) {
        // The parts are cleared and hidden as well as the panel; the path for a real unit sets
        // them again.
        panel->setVisible(false);
        bal::SetText(NodeUtil::getDeepChildByTag(panel, kPanelNeedTag), "");
        bal::SetText(NodeUtil::getDeepChildByTag(panel, kPanelDescTag), "");
        for (int tag : imageTags)
            if (cocos2d::CCNode* image = NodeUtil::getDeepChildByTag(panel, tag)) image->setVisible(false);
        if (cocos2d::CCNode* count = NodeUtil::getDeepChildByTag(panel, kPanelCountTag))
            count->setVisible(false);
        return;
    }
    panel->setVisible(true);
    kdx_singlebyte::XString text;
    const bool levelReached = m_pHero && static_cast<long long>(m_pHero->get_Level()) >= unit->nLevel;
    // The VIP line appears only on panel 1 and only once the level is reached. With a unit level
    // of 25 and VIP 2, a hero of level 20 reads the level line and one of level 30 reads the VIP
    // line. The other panels show the level line even when it is met.
    if (levelReached && bal::IsVipKind(vipKind) && index == bal::kVipPanel && vipLevel != 0)
        text.Format(__language_translate_format_utf8(bal::kVipFormat), static_cast<int>(vipLevel));
    else
        text.Format(__language_translate_format_utf8(bal::kLevelFormat), unit->nLevel);
    bal::SetText(NodeUtil::getDeepChildByTag(panel, kPanelNeedTag), text.c_str());
    bal::SetImage(NodeUtil::getDeepChildByTag(panel, kPanelIconTag), unit->sIconPath);
    bal::SetImage(NodeUtil::getDeepChildByTag(panel, kPanelPicture0Tag), unit->sPicture0);
    bal::SetImage(NodeUtil::getDeepChildByTag(panel, kPanelPicture1Tag), unit->sPicture1);
    bal::SetText(NodeUtil::getDeepChildByTag(panel, kPanelMultipleTag), bal::kMultiple);
    bal::SetText(NodeUtil::getDeepChildByTag(panel, kPanelDescTag), unit->strDesc0.c_str());
    const QMBattleActivitySubject* subject = m_pHero ? m_pHero->battleActivitySubject.get() : nullptr;
    const BattleActivityEntry* entry = subject ? subject->getBattleActivityUnit(unit->ID) : nullptr;
    cocos2d::CCNode* count = NodeUtil::getDeepChildByTag(panel, kPanelCountTag);
    // Without an entry for this unit the count label keeps its text and visibility.
    if (entry && count) {
        text.Format(__language_translate_format_utf8(bal::kPanelCountFormat), static_cast<int>(entry->nNum),
                    static_cast<int>(unit->nNum));
        bal::SetText(count, text.c_str());
        // A limit of 0 hides the count, as there is no total to show it against.
        count->setVisible(unit->nNum != 0);
    }
}

// Shows how often the whole activity was used, as opposed to the count per difficulty in
// FillPanel.
void CBattleActivityLayer::UpdateUI() {
    const QMGameActivity* activities = m_pHero ? m_pHero->gameActivity.get() : nullptr;
    if (!activities) return;
    cocos2d::CCNode* label = NodeUtil::getDeepChildByTag(this, kActivityCountTag);
    if (!label) return;
    const GameActivity* entry = activities->GetGameActivity(m_nActivityIndex);
    // No record, or a limit of 0, means there is nothing to count against, so the label is hidden.
    if (!entry || entry->record.nNum == 0) {
        label->setVisible(false);
        return;
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(bal::kActivityCountFormat), static_cast<int>(entry->nNum),
                static_cast<int>(entry->record.nNum));
    bal::SetText(label, text.c_str());
    label->setVisible(true);
}

void CBattleActivityLayer::EnableEnterBt() {
    cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, kEnterTag);
    if (!node) return;
    // The pending unlock must be stopped, or it would cut a later lock short: enter at 0 seconds,
    // get freed at 4, enter again at 5, and the old timer would free the button at 10 instead of
    // 15.
    node->stopActionByTag(kEnterActionTag);
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

// Lifts the lock set by btnEnterBattle at once, without waiting for kEnterLockSeconds to pass.
void CBattleActivityLayer::OnBattleSceneExit() {
    EnableEnterBt();
}

// CCCallFuncN passes the node that ran the action, which here is the locked button.
void CBattleActivityLayer::onEnterUnlocked(cocos2d::CCNode* node) {
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

void CBattleActivityLayer::btnSelect(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!button) return;
    // Relies on the tags given out in initAfterCreate, where panel i has the tag kFirstPanelTag +
    // i.
    const int index = button->getTag() - kFirstPanelTag;
    // Only the three panels choose.
    if (index < 0 || index >= static_cast<int>(kPanelCount)) return;
    m_nChosen = static_cast<unsigned int>(index);
    UpdateChoose();
    // The costs belong to the chosen unit, so they are redrawn along with the marks.
    UpdateConsume();
}

void CBattleActivityLayer::btnOpen(cocos2d::CCObject*) {
    if (!UnitAt(m_nChosen)) return;
    if (NodeUtil::getDeepChildByTag(this, kDoubleCheckTag)) m_bDouble = false;
    UpdateConsume();
}

// Runs the checks in a fixed order, and the first that fails ends the call, mostly with its own
// message, before anything is sent. No currency, stamina or entry is taken here; the method only
// asks the server.
void CBattleActivityLayer::btnEnterBattle(cocos2d::CCObject* sender) {
    QMGameActivity* activities = m_pHero ? m_pHero->gameActivity.get() : nullptr;
    if (!activities) return;
    if (const GameActivity* entry = activities->GetGameActivity(m_nActivityIndex)) {
        // With a limit of 3, a count of 2 passes and a count of 3 is refused. A missing record or
        // a limit of 0 lets the hero through.
        if (entry->record.nNum != 0 && entry->nNum >= entry->record.nNum) {
            bal::Toast(bal::kActivityFullText);
            return;
        }
    }
    const BattleActivityAttribute* activity = Activity();
    const BattleActivityUnit* unit = UnitAt(m_nChosen);
    if (!activity || !unit) return;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;

    int vipKind = 0;
    const unsigned int vipLevel = GetNeedVIPLevelByName(activity->Name, vipKind);
    // Only panel 1 is held to the VIP level, so the other panels of the same activity skip this
    // check. m_pHero is known to be set, since activities was taken from it.
    if (m_pHero->get_SingleValue(SVC_Vip) < vipLevel && m_nChosen == bal::kVipPanel &&
        bal::IsVipKind(vipKind)) {
        app->notifyChargeGold(__language_translate_format_utf8(bal::kVipChargeFormat), vipLevel);
        return;
    }
    if (static_cast<long long>(m_pHero->get_Level()) < unit->nLevel) {
        bal::Toast(bal::kLevelLowText);
        return;
    }
    // Having exactly the price is enough: at a cost of 500, 500 copper passes and 499 opens the
    // charge prompt. Gold and stamina follow the same rule.
    if (static_cast<long long>(m_pHero->GetCurrency(MoneyClassify_Copper)) <
        static_cast<long long>(unit->nMoney)) {
        app->notifyChargeCoin(__language_translate_format_utf8(bal::kNoCopperText));
        return;
    }
    if (static_cast<long long>(m_pHero->GetCurrency(MoneyClassify_Gold)) <
        static_cast<long long>(unit->nGold)) {
        app->notifyChargeGold(__language_translate_format_utf8(bal::kNoGoldText));
        return;
    }
    if (m_pHero->get_SingleValue(SVC_Stamina) < unit->nPhysical) {
        app->notifyBuyStamina(true);
        return;
    }
    const QMBattleActivitySubject* subject = m_pHero->battleActivitySubject.get();
    const BattleActivityEntry* entry = subject ? subject->getBattleActivityUnit(unit->ID) : nullptr;
    // Both are needed below, the entry for its count and the record for its limit. A non-null
    // entry also proves that subject is set.
    if (!entry || !entry->record) return;
    // Applies only to the IDs in kRuledGrades. With a day's value of 2, unit 1 is refused while 2
    // and 3 pass.
    if (bal::IsRuledGrade(unit->ID) && unit->ID < subject->TodayLianGongFang) {
        bal::Toast(bal::kGradeTooLowText);
        return;
    }
    // A limit of 0 means no limit.
    if (entry->record->nNum != 0 && entry->nNum != 0 && entry->nNum >= entry->record->nNum) {
        bal::Toast(bal::kEntriesFullText);
        return;
    }

    NetPacket_BattleActivityServer request(kEnterPacket);
    // The server is sent the unit's table ID, not the panel index.
    request.unitId = unit->ID;
    request.activityId = m_nActivityIndex;
    request.doubleMode = 0;
    app->netSend(request);
    app->WriteOperateLog(kEnterLog, m_nActivityIndex, 0);
    app->PlayConfiguredSound(bal::kEnterSound);

    // The choice is stored only after the request went out, and only if the layout has the check
    // box.
    if (CheckBoxButton* check = NodeUtil::getDeepChildOfClassByTag<CheckBoxButton>(this, kDoubleCheckTag)) {
        const bool practiceRoom = m_activityGuid == bal::GuidOf(kPracticeRoomGuid);
        const bool ticked = check->getChecked();
        // The practice room stores the opposite of the tick: ticked gives 0 there and 1 elsewhere,
        // unticked gives 1 there and 0 elsewhere.
        bal::RememberChoice(activity->Name,
                            (ticked && !practiceRoom) || (!ticked && practiceRoom) ? "1" : "0");
    }

    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(sender)) {
        // Keeps a second press from sending another request while the first is under way.
        button->setEnabled(false);
        // The delay frees the button even if nothing else calls EnableEnterBt. The closing nullptr
        // ends the argument list that CCSequence::create reads.
        cocos2d::CCAction* unlock = cocos2d::CCSequence::create(
            cocos2d::CCDelayTime::create(kEnterLockSeconds),
            cocos2d::CCCallFuncN::create(this, callfuncN_selector(CBattleActivityLayer::onEnterUnlocked)),
            nullptr);
        // EnableEnterBt finds the running action by this tag to cancel it.
        unlock->setTag(kEnterActionTag);
        button->runAction(unlock);
    }
}

kdx_singlebyte::XString CBattleActivityLayer::RememberedChoice(const kdx_singlebyte::XString& name) {
    if (!QMPrivateChat::IsStorableElementName(name)) {
        const auto& choices = bal::SessionChoices();
        // Uses find, since operator[] would add an empty entry for every name merely asked about.
        auto found = choices.find(bal::Key(name));
        return found != choices.end() ? kdx_singlebyte::XString(found->second.c_str())
                                      : kdx_singlebyte::XString();
    }
    AppDelegate* app = sharedAppDelegate();
    kdx_singlebyte::XmlNode* root = app ? app->getProfile().FindFirstNode(kProfileRoot) : nullptr;
    // Nothing is created when reading: without a profile element the answer is an empty string.
    return root ? root->FindAttribValue(name.c_str()) : kdx_singlebyte::XString();
}

// Empties the choices kept in memory; those saved in the profile stay.
void CBattleActivityLayer::ForgetSessionChoices() {
    bal::SessionChoices().clear();
}

}  // namespace Tessarine
