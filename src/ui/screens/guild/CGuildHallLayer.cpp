/*
 * Fills and runs the guild hall page: three offerings, the guild's level and experience, and the
 * rewards of this level and the next. initAfterCreate takes the hero, finds the parts by tag and
 * writes the offering texts; UpdateUI then writes what changes, and runs whenever the page is
 * shown. Clicks arrive through the names resolved in getMenuSelectorFunc and are passed to the
 * hero's guild subject. The click handlers do not redraw anything themselves, so new numbers
 * appear at the next UpdateUI call.
 */
#include "ui/screens/guild/CGuildHallLayer.h"

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "subject/QMGuildSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildhalllayer_detail {

using kdx_singlebyte::XString;

// A null root, an absent tag and a node of another type all give null, so callers need only one
// test for the three cases.
template <class T>
T* Part(cocos2d::CCNode* root, int tag) {
    return root ? dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag)) : nullptr;
}

// The format goes through translation first, so a translated text must keep the same %d places in
// the same order: the ints are passed by position.
XString Formatted(const char* format, int a) {
    XString text;
    text.Format(__language_translate_format_utf8(format), a);
    return text;
}

XString Formatted(const char* format, int a, int b) {
    XString text;
    text.Format(__language_translate_format_utf8(format), a, b);
    return text;
}

// Skipping a null label lets UpdateUI write parts that initAfterCreate never checked, such as the
// stamina and gold figures.
void SetText(CTTFLabel* label, const XString& text) {
    if (label) label->setString(text.c_str());
}

// A left-aligned, shown label of the next level's rewards.
void ShowNext(CTTFLabel* label, const XString& text) {
    if (!label) return;
    label->setString(text.c_str());
    label->setHorizontalAlignment(cocos2d::kCCTextAlignmentLeft);
    label->setVisible(true);
}

// The offering row of index k; the last row for an index past the table.
const GuildContributionAtt* OfferingRow(int k) {
    // With two rows in the table, k = 2 shows row 1.
    return ClampedCSVRow(theAtt.guildContributions, k);
}

// The node of offering k under node 1002.
cocos2d::CCNode* OfferingNode(cocos2d::CCNode* offerings, int k) {
    // Offerings 0, 1 and 2 have the tags 2, 3 and 4. The same small numbers tag parts inside an
    // offering, so those parts are searched for from this node, not from the whole layer.
    return offerings ? NodeUtil::getDeepChildByTag(offerings, CGuildHallLayer::kFirstOfferingTag + k) : nullptr;
}

}  // namespace guildhalllayer_detail

const char* const CGuildHallLayer::kLayoutPath = "ui/config/society/ui_config_guild_hall.xml";

CGuildHallLayer::CGuildHallLayer()
    : m_nChosen(0),
      m_spHero(),
      m_pLevelLabel(nullptr),
      m_pExpLabel(nullptr),
      m_pTipLabel(nullptr),
      m_pOfferingLabels{nullptr, nullptr, nullptr},
      m_pPrices{nullptr, nullptr, nullptr},
      m_pLevelUpButton(nullptr),
      m_pStaminaButton(nullptr) {}

CGuildHallLayer::~CGuildHallLayer() {}

// On success the layer is autoreleased, so the caller must add it to a parent or retain it to keep
// it alive. A failed init gives null.
CGuildHallLayer* CGuildHallLayer::create() {
    CGuildHallLayer* layer = new CGuildHallLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CGuildHallLayer::initAfterCreate() {
    using namespace guildhalllayer_detail;
    m_nChosen = 0;
    AppDelegate* app = sharedAppDelegate();
    // The hero is taken once and kept. A null hero does not fail the build, but UpdateUI and the
    // click handlers then do nothing.
    m_spHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();

    m_pLevelUpButton = Part<CMenuTTFLabel>(this, kLevelUpTag);
    m_pStaminaButton = Part<CMenuTTFLabel>(this, kStaminaTag);
    if (!m_pLevelUpButton || !m_pStaminaButton) return false;
    // Both buttons stay off until UpdateUI has compared the experience and read whether the
    // stamina was taken.
    m_pLevelUpButton->setEnabled(false);
    m_pStaminaButton->setEnabled(false);

    // Tags 3 and 5 also occur inside the offerings, so these labels are searched for under the
    // info node only.
    cocos2d::CCNode* info = NodeUtil::getDeepChildByTag(this, kInfoNodeTag);
    m_pLevelLabel = Part<CTTFLabel>(info, kLevelTag);
    m_pExpLabel = Part<CTTFLabel>(info, kExpTag);
    m_pTipLabel = Part<CTTFLabel>(info, kTipTag);
    if (!m_pLevelLabel || !m_pExpLabel || !m_pTipLabel) return false;

    cocos2d::CCNode* offerings = NodeUtil::getDeepChildByTag(this, kOfferingsNodeTag);
    for (int k = 0; k < kOfferingCount; ++k) {
        cocos2d::CCNode* node = OfferingNode(offerings, k);
        m_pOfferingLabels[k] = Part<CTTFLabel>(node, kOfferingLabelTag);
        m_pPrices[k] = Part<IconValueCtl>(node, kOfferingPriceTag);
        if (!m_pOfferingLabels[k] || !m_pPrices[k]) return false;
        const GuildContributionAtt* row = OfferingRow(k);
        // Without a row the label and price stay as they are, and the build still succeeds.
        if (!row) continue;
        SetText(m_pOfferingLabels[k], Formatted("增加%d点灵气获得%d点贡献值", row->value4, row->value1));
        // Only the size of the cost is shown: a value3 of -50 reads as 50.
        const int price = std::abs(row->value3);
        // The copper offering's price is large: it reads in units of ten thousand.
        if (k == 1)
            m_pPrices[k]->setString(MoneyConvert(price));
        else
            m_pPrices[k]->setValue(price);
    }
    return true;
}

void CGuildHallLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) UpdateUI();
}

// The base class is asked first, so a name it knows wins over one listed here. The strings must
// match the names handed in exactly; note that "btnOkGet" leads to btnOkGetTiLi.
cocos2d::SEL_MenuHandler CGuildHallLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnContribution0") == 0) return menu_selector(CGuildHallLayer::btnContribution0);
    if (std::strcmp(name, "btnContribution1") == 0) return menu_selector(CGuildHallLayer::btnContribution1);
    if (std::strcmp(name, "btnContribution2") == 0) return menu_selector(CGuildHallLayer::btnContribution2);
    if (std::strcmp(name, "btnOkUp") == 0) return menu_selector(CGuildHallLayer::btnOkUp);
    if (std::strcmp(name, "btnOkGet") == 0) return menu_selector(CGuildHallLayer::btnOkGetTiLi);
    return nullptr;
}

// Without a hero, guild subject or guild this returns before touching any part, so the previous
// texts stay.
void CGuildHallLayer::UpdateUI() {
    using namespace guildhalllayer_detail;
    if (!m_spHero || !m_spHero->guildSubject || !m_pLevelLabel || !m_pExpLabel) return;
    stl::shared_ptr<QMGuild> guild = m_spHero->guildSubject->GetGuild();
    if (!guild) return;
    const int level = guild->Lev;

    SetText(m_pLevelLabel, Formatted("%d", level));
    // The row is picked by the level itself. Its value1 is the experience to reach, value3 the
    // stamina and value4 the gold.
    const GuildLevelAtt* row = ClampedCSVRow(theAtt.guildLevels, level);
    const int needed = row ? row->value1 : 0;
    // Without a level table nothing says the guild may rise.
    if (m_pLevelUpButton)
        m_pLevelUpButton->setEnabled(row && static_cast<int64_t>(guild->Exp) >= static_cast<int64_t>(needed));
    SetText(m_pExpLabel, Formatted("%d/%d", static_cast<int>(guild->Exp), needed));

    const GuildTipAtt* tip = ClampedCSVRow(theAtt.guildTips, level);
    const XString tipText = tip ? tip->text : XString();
    SetText(m_pTipLabel, tipText);
    // A level without a tip also blanks the heading, which would otherwise stand over nothing.
    if (tipText.IsEmpty()) SetText(Part<CTTFLabel>(this, kTipHeadingTag), XString());

    SetText(Part<CTTFLabel>(this, kStaminaTodayTag), Formatted("%d", row ? row->value3 : 0));
    SetText(Part<CTTFLabel>(this, kGoldTodayTag), Formatted("%d", row ? row->value4 : 0));

    CTTFLabel* nextLevel = Part<CTTFLabel>(this, kNextLevelTag);
    CTTFLabel* nextStamina = Part<CTTFLabel>(this, kNextStaminaTag);
    CTTFLabel* nextGold = Part<CTTFLabel>(this, kNextGoldTag);
    // At level 9 the labels still announce level 10; from level 10 on all three are hidden.
    // ShowNext makes them visible again, so either branch may follow the other.
    if (level > kLastShownLevel) {
        if (nextLevel) nextLevel->setVisible(false);
        if (nextStamina) nextStamina->setVisible(false);
        if (nextGold) nextGold->setVisible(false);
    } else {
        const GuildLevelAtt* next = ClampedCSVRow(theAtt.guildLevels, level + 1);
        ShowNext(nextLevel, Formatted("宗门达到%d级", level + 1));
        ShowNext(nextStamina, Formatted("领取体力：%d", next ? next->value3 : 0));
        ShowNext(nextGold, Formatted("领取元宝：%d", next ? next->value4 : 0));
    }
    if (CTTFLabel* head = Part<CTTFLabel>(this, kNextHeadTag))
        head->setHorizontalAlignment(cocos2d::kCCTextAlignmentLeft);

    // The value 1 means already taken: the button goes off and the mark appears. Any other value
    // reverses both.
    const bool taken = m_spHero->get_SingleValue(SVC_GuildStation) == 1;
    if (m_pStaminaButton) m_pStaminaButton->setEnabled(!taken);
    if (cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(this, kTakenTag)) mark->setVisible(taken);

    updatePrayerCount();
}

// The three offerings share one daily count, so their buttons go on and off together. This method
// uses m_spHero and its guildSubject untested and must run after the checks at the top of
// UpdateUI.
void CGuildHallLayer::updatePrayerCount() {
    using namespace guildhalllayer_detail;
    cocos2d::CCNode* offerings = NodeUtil::getDeepChildByTag(this, kOfferingsNodeTag);
    if (!offerings) return;
    // The buttons and the label are all found before one is changed, so a missing part leaves
    // everything as it was.
    CMenuTTFLabel* buttons[kOfferingCount] = {};
    for (int k = 0; k < kOfferingCount; ++k) {
        buttons[k] = Part<CMenuTTFLabel>(OfferingNode(offerings, k), kOfferingButtonTag);
        if (!buttons[k]) return;
    }
    CTTFLabel* count = Part<CTTFLabel>(OfferingNode(offerings, kOfferingCount - 1), kPrayerCountTag);
    if (!count) return;

    const int vip = static_cast<int>(m_spHero->get_SingleValue(SVC_Vip));
    const VipCapability* capability = theAtt.GetVipCapability(vip);
    // No capability row means a limit of 0, which counts as exhausted even with nothing used.
    const int limit = capability ? capability->GetValueForDesc(VIP_DESC_GUILD_CONTRIBUTION_COUNT) : 0;
    int used = m_spHero->guildSubject->qiFuNum;
    // Below the limit the buttons come back, so a new day (or a higher VIP
    // rank) opens the offerings again without rebuilding the hall.
    const bool exhausted = used >= limit;
    for (CMenuTTFLabel* button : buttons) button->setEnabled(!exhausted);
    // The shown count never exceeds the limit: 5 used of 3 reads 3/3 with the buttons off, while 2
    // used reads 2/3 with them on.
    if (exhausted) used = limit;
    XString text;
    text.Format(__language_translate_format_utf8("VIP%d特权次数：%d/%d次"), vip, used, limit);
    count->setString(text.c_str());
    if (const GuildContributionAtt* row = OfferingRow(kOfferingCount - 1))
        if (m_pPrices[kOfferingCount - 1]) m_pPrices[kOfferingCount - 1]->setValue(std::abs(row->value3));
}

// The choice is stored before the checks, so getChosenOffering also reports an offering that was
// refused. The row must really exist here, unlike in OfferingRow, which falls back to the last
// one.
void CGuildHallLayer::pray(int offering) {
    m_nChosen = offering;
    if (theAtt.guildContributions.size() <= static_cast<size_t>(offering)) return;
    if (!m_spHero || !m_spHero->guildSubject) return;
    QMGuildSubject* subject = m_spHero->guildSubject.get();
    // The subject's test comes first, and the contribution is made only when it agrees.
    if (subject->Activity_TestContribution(static_cast<unsigned int>(offering), false))
        subject->Activity_Contribution(static_cast<unsigned int>(offering));
}

void CGuildHallLayer::btnContribution0(cocos2d::CCObject*) { pray(0); }

void CGuildHallLayer::btnContribution1(cocos2d::CCObject*) { pray(1); }

void CGuildHallLayer::btnContribution2(cocos2d::CCObject*) { pray(2); }

void CGuildHallLayer::btnOkUp(cocos2d::CCObject*) {
    if (m_spHero && m_spHero->guildSubject) m_spHero->guildSubject->SureUp();
}

void CGuildHallLayer::btnOkGetTiLi(cocos2d::CCObject*) {
    if (!m_spHero || !m_spHero->guildSubject) return;
    // This repeats the test UpdateUI made, since the value may have changed after the button was
    // last drawn.
    if (m_spHero->get_SingleValue(SVC_GuildStation) != 1) m_spHero->guildSubject->OnGetTiLi();
}

}  // namespace Tessarine
