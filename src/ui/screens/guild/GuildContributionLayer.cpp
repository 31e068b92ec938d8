/*
 * Fills three donation offerings from the guild offering table and sends the one tapped to the
 * hero's guild subject. Opening takes the lead hero once and writes each offering's text and
 * price; after that the labels are not refreshed here. The button handlers differ only in the
 * index they pass to donate, which turns it into a table row and pairs it with the skill chosen in
 * the parent academy.
 */
#include "ui/screens/guild/GuildContributionLayer.h"

#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "subject/QMGuildSubject.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

const char* const GuildContributionLayer::kLayoutPath = "ui/config/society/ui_config_guild_contribution.xml";

GuildContributionLayer::GuildContributionLayer() : m_spHero(), m_nSkillIndex(0) {}

GuildContributionLayer::~GuildContributionLayer() {}

// Returns null when init fails. A good layer is autoreleased, so the caller has to retain it or
// give it a parent to keep it.
GuildContributionLayer* GuildContributionLayer::create() {
    GuildContributionLayer* layer = new GuildContributionLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GuildContributionLayer::initAfterCreate() {
    // A child of the academy: its first hide animates like any other.
    skipNextHideAnimation = false;
    AppDelegate* app = sharedAppDelegate();
    m_spHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    for (int k = 0; k < kOfferingCount; ++k) {
        // One index picks both the row and the node: k = 1 reads row 4 and fills the node tagged
        // 3. An offering lacking either is skipped and the others are still filled.
        const GuildContributionAtt* row = ClampedCSVRow(theAtt.guildContributions, kFirstRow + k);
        cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, kFirstOfferingTag + k);
        if (!row || !node) continue;
        // The search starts at the offering's node because the label's tag, 2, is also the tag of
        // the first offering.
        if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(node, kOfferingLabelTag))) {
            kdx_singlebyte::XString text;
            text.Format(__language_translate_format_utf8("增加%d点仙材获得%d点贡献值"), row->value4, row->value1);
            label->setString(text.c_str());
        }
        // The price is shown without its sign, so a value3 of -500 reads 500.
        if (IconValueCtl* price = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(node, kOfferingPriceTag)))
            price->setValue(std::abs(row->value3));
    }
    return true;
}

cocos2d::SEL_MenuHandler GuildContributionLayer::getMenuSelectorFunc(const char* name) {
    // The base is asked first, so its buttons keep working and its names win over the ones below.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnContribution0") == 0) return menu_selector(GuildContributionLayer::btnContribution0);
    if (std::strcmp(name, "btnContribution1") == 0) return menu_selector(GuildContributionLayer::btnContribution1);
    if (std::strcmp(name, "btnContribution2") == 0) return menu_selector(GuildContributionLayer::btnContribution2);
    return nullptr;
}

void GuildContributionLayer::keyBackClicked() { setVisible(false); }

void GuildContributionLayer::donate(int offering) {
    // The academy's choice at the moment of the tap, not at opening.
    if (CGuildLearningLayer* academy = dynamic_cast<CGuildLearningLayer*>(getParent()))
        m_nSkillIndex = academy->getChosenIndex();
    // With no academy as parent, the index of the last donation, or 0 at first, is still in place
    // here. Nothing is sent without a hero and a guild subject.
    if (!m_spHero || !m_spHero->guildSubject) return;
    m_spHero->guildSubject->Activity_Material(static_cast<unsigned int>(kFirstRow + offering), m_nSkillIndex);
}

void GuildContributionLayer::btnContribution0(cocos2d::CCObject*) { donate(0); }

void GuildContributionLayer::btnContribution1(cocos2d::CCObject*) { donate(1); }

void GuildContributionLayer::btnContribution2(cocos2d::CCObject*) { donate(2); }

}  // namespace Tessarine
