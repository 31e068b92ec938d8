/*
 * Lists who cleaned the hero's pet house as lines of text in a scroll area. The text is built from
 * the lead hero's home subject when the popup is created and again at each showing, and the
 * scrolled area then takes the label's size. Closing hides the popup, so the same object can be
 * shown again.
 */
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/home/CHomeFarmLayer.h"

namespace Tessarine {

namespace feedchickeninfo_detail {

const unsigned int kFeedsPerDay = 2;

}  // namespace feedchickeninfo_detail

const char* const CFeedChickenInfoPopup::kLayoutPath = "ui/config/home/ui_config_home_feed_chicken_info.xml";

CFeedChickenInfoPopup::CFeedChickenInfoPopup() : m_pScroll(nullptr), m_pLabel(nullptr) {}

CFeedChickenInfoPopup::~CFeedChickenInfoPopup() {}

// The popup joins the autorelease pool once init succeeds, so a caller who keeps it must retain it
// or add it to a parent.
CFeedChickenInfoPopup* CFeedChickenInfoPopup::create() {
    CFeedChickenInfoPopup* popup = new CFeedChickenInfoPopup();
    if (popup->init()) {
        popup->autorelease();
        return popup;
    }
    cocos2d::CCReleaseFailedInit(popup);
    return nullptr;
}

// The label is searched in the scroll's container, not from the popup's root. If the scroll has
// another type or is missing, m_pLabel stays null and updateInfo does nothing; creation still
// succeeds.
bool CFeedChickenInfoPopup::initAfterCreate() {
    m_pScroll = NodeUtil::getDeepChildByTag(this, kScrollTag);
    CommonScrollLayer* scroll = dynamic_cast<CommonScrollLayer*>(m_pScroll);
    cocos2d::CCNode* container = scroll ? scroll->getContainer() : nullptr;
    m_pLabel = container ? dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(container, kLabelTag)) : nullptr;
    updateInfo();
    return true;
}

void CFeedChickenInfoPopup::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (visible) updateInfo();
}

cocos2d::SEL_MenuHandler CFeedChickenInfoPopup::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnClose") == 0) return menu_selector(CFeedChickenInfoPopup::btnCloseCallback);
    return CommonLayer::getMenuSelectorFunc(name);
}

void CFeedChickenInfoPopup::keyBackClicked() { setVisible(false); }

void CFeedChickenInfoPopup::btnCloseCallback(cocos2d::CCObject*) { setVisible(false); }

// Numbers follow the list order: with the hero first and a friend second, the lines end in 1/2 and
// 2/2. A null home gives an empty text.
kdx_singlebyte::XString CFeedChickenInfoPopup::FeedText(const QMHomeSubject* home) {
    using namespace feedchickeninfo_detail;
    kdx_singlebyte::XString all;
    if (!home) return all;
    unsigned int number = 0;
    for (const kdx_singlebyte::XString& name : home->cleanedMine) {
        ++number;
        kdx_singlebyte::XString entry;
        if (home->IsMe(name))
            entry.Format(__language_translate_format_utf8("我清扫了自己的宠舍（%u/%u）\n\n"), number, kFeedsPerDay);
        else
            entry.Format(__language_translate_format_utf8("%s清扫了我的宠舍（%u/%u）\n\n"), name.c_str(), number,
                         kFeedsPerDay);
        all += entry;
    }
    return all;
}

void CFeedChickenInfoPopup::updateInfo() {
    if (!m_pLabel) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    m_pLabel->setString(FeedText(hero ? hero->homeSubject.get() : nullptr).c_str());
    // Read after setString, so that the scroll range fits the new text and not the previous one.
    if (m_pScroll) m_pScroll->setContentSize(m_pLabel->getContentSize());
    m_pLabel->setPosition(cocos2d::CCPoint(0, 0));
}

}  // namespace Tessarine
