/*
 * Adds up the lead hero's formation bonuses per attribute slot and lists the non-zero totals in a
 * modal popup. Sum does the arithmetic for both users: GetIsShow, which tells whether there is
 * anything to list, and ShowAttributeValue, which fills the rows. Totals are not stored, so each
 * call reads the current formations, and setVisible(true) rebuilds the list before showing it.
 */
#include "ui/screens/hero/FamousFormationAttributeLayer.h"

#include <climits>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/hero/FamousFormationLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace famousformationattributelayer_detail {

using kdx_singlebyte::XString;

const char* const kNameFormat = "%s:";
const char* const kValueFormat = "+%d";

// A total shown through "%d" stays inside int.
int ShownInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// A null node or one of another class fails the cast and is skipped, so callers can pass
// getChildByTag results unchecked.
void SetLabel(cocos2d::CCNode* node, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text.c_str());
}

}  // namespace famousformationattributelayer_detail

CFamousFormationAttributeLayer::CFamousFormationAttributeLayer() {}

CFamousFormationAttributeLayer::~CFamousFormationAttributeLayer() {}

CFamousFormationAttributeLayer* CFamousFormationAttributeLayer::create() {
    CFamousFormationAttributeLayer* layer = new CFamousFormationAttributeLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CFamousFormationAttributeLayer::initAfterCreate() {
    return CommonFullScreenFuncLayer::initAfterCreate();
}

void CFamousFormationAttributeLayer::setVisible(bool visible) {
    // Filled before the base call, so the popup never opens on the rows of an earlier showing.
    if (visible) ShowAttributeValue();
    CommonFullScreenFuncLayer::setVisible(visible);
}

cocos2d::SEL_MenuHandler CFamousFormationAttributeLayer::getMenuSelectorFunc(const char* name) {
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

unsigned int CFamousFormationAttributeLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int,
                                                                  cocos2d::CCTouch*) {
    // Modal: nothing below the popup sees a touch.
    return 1;
}

// Null without an app or a lead hero. The pointer is borrowed and the local hero reference ends on
// return, so use it at once and do not store it.
CFamousPersonSubject* CFamousFormationAttributeLayer::leadSubject() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> lead = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    return lead ? lead->famousSubject.get() : nullptr;
}

// Gives one total per slot, all zero for a null subject.
CFamousFormationAttributeLayer::Totals CFamousFormationAttributeLayer::Sum(
    const CFamousPersonSubject* subject) {
    Totals totals;
    totals.fill(0);
    if (!subject) return totals;
    for (const FormationAttribute* level : subject->getFormations()) {
        if (!level) continue;
        for (uint32_t slot : level->getValueIndex()) {
            // The slot comes from table data and indexes the fixed array, so larger numbers are
            // dropped.
            if (slot >= kTotalSlots) continue;
            const TPoint<long> bonus = level->getValueByIndex(slot);
            // A percentage and a plain value of one slot add into one number.
            const long long amount =
                bonus.y != 0 ? static_cast<long long>(bonus.y) / 10 : static_cast<long long>(bonus.x);
            totals[slot] += amount;
        }
    }
    return totals;
}

// Uses the same sum and the same zero test as the list, so the two agree. Bonuses that cancel out
// to zero count as nothing to show.
bool CFamousFormationAttributeLayer::GetIsShow() const {
    const Totals totals = Sum(leadSubject());
    for (long long total : totals)
        if (total != 0) return true;
    return false;
}

void CFamousFormationAttributeLayer::ShowAttributeValue() {
    using namespace famousformationattributelayer_detail;
    // Every row is hidden first, because the new list may be shorter than the last one.
    for (unsigned int k = 0; k < kTotalSlots; ++k) {
        if (cocos2d::CCNode* row = NodeUtil::getDeepChildByTag(this, kFirstRowTag + static_cast<int>(k)))
            row->setVisible(false);
    }
    const Totals totals = Sum(leadSubject());
    // Rows are used without gaps, whatever the slot numbers: if only slots 2 and 5 have totals,
    // they take the first and second row.
    int next = kFirstRowTag;
    for (unsigned int slot = 0; slot < kTotalSlots; ++slot) {
        if (totals[slot] == 0) continue;
        // A missing row still takes its number.
        cocos2d::CCNode* row = NodeUtil::getDeepChildByTag(this, next++);
        if (!row) continue;
        char text[256];
        std::snprintf(text, sizeof text, __language_translate_format_utf8(kNameFormat),
                      CFamousFormationLayer::SlotName(slot).c_str());
        SetLabel(row->getChildByTag(kRowNameTag), XString(text));
        std::snprintf(text, sizeof text, __language_translate_format_utf8(kValueFormat),
                      ShownInt(totals[slot]));
        SetLabel(row->getChildByTag(kRowValueTag), XString(text));
        // Shown only after both texts are set.
        row->setVisible(true);
    }
}

}  // namespace Tessarine
