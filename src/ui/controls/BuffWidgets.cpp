/*
 * Shows a buff in two ways: as an icon cell with its remaining time and stack count, and as a text
 * row naming the dan that carries it. In BuffUnitCtl the SetData that takes a record forwards to
 * the one that fills the parts, and a click opens a short tip with the description.
 * BuffInfoUnitCtl finds the dan by searching the slots of the lead hero's carried pet. Both
 * classes keep the record as a bare pointer, so it has to outlive them.
 */
#include "ui/controls/BuffWidgets.h"

#include <climits>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/shared_ptr.h"
#include "battle/BuffAttribute.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCTime.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace Tessarine {

namespace buffwidgets_detail {

const int kImageTag = -3;
const int kImageZOrder = -2;
const cocos2d::CCRect kNoMargins(0, 0, 0, 0);

cocos2d::CCNode* part(cocos2d::CCNode* widget, int tag) {
    return NodeUtil::getDeepChildByTag(widget, tag);
}

long long nowSeconds() {
    return cocos2d::CCClock::nowMicros() / 1000000;
}

}  // namespace buffwidgets_detail

// ---- BuffUnitCtl ----

BuffUnitCtl::BuffUnitCtl() : buff(nullptr) {}

BuffUnitCtl::~BuffUnitCtl() {}

BuffUnitCtl* BuffUnitCtl::create() {
    BuffUnitCtl* cell = new BuffUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

unsigned int BuffUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    const unsigned int code = event & ~static_cast<unsigned int>(cocos2d::kCCTouchEventHooked);
    if (code == static_cast<unsigned int>(cocos2d::kCCTouchEventClick)) {
        // The record's text is used whenever there is a record; description serves only while buff
        // is null.
        const kdx_singlebyte::XString text = buff ? buff->GetDescription() : description;
        TipInfoLayer::create(text.c_str(), kToastSeconds, false);
    }
    return event & getTouchFlags();
}

void BuffUnitCtl::SetData(const BuffAttribute* record, unsigned int count, long long endTime) {
    buff = record;
    // A null record passes an empty icon path and clears description along with buff, so a later
    // click has no old text to show.
    SetData(record ? record->Icon : kdx_singlebyte::XString(), count, endTime, kdx_singlebyte::XString());
}

void BuffUnitCtl::SetData(kdx_singlebyte::XString icon, unsigned int count, long long endTime,
                          kdx_singlebyte::XString text) {
    using namespace buffwidgets_detail;
    description = text;
    if (cocos2d::CCNode* iconPart = part(this, kIconTag))
        NodeUtil::createBgImage(iconPart, icon.c_str(), kNoMargins, kImageZOrder, kImageTag, false, false);
    if (TimeCountCtl* timer = dynamic_cast<TimeCountCtl*>(part(this, kTimerTag))) {
        const long long now = nowSeconds();
        // endTime must be in seconds on the same clock as nowSeconds. With now at 1000 and an end
        // of 1090 the timer starts at 90, while an end of 0 or one already reached hides it.
        if (endTime > 0 && now < endTime) {
            const long long left = endTime - now;
            // The timer takes an unsigned int, so a longer remainder is held to UINT_MAX instead
            // of wrapping to a short time.
            timer->setSecs(left > static_cast<long long>(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(left),
                           kTimerMode, kTimerFormat);
            timer->setVisible(true);
        } else {
            timer->setVisible(false);
        }
    }
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(part(this, kCountTag))) {
        // A single stack needs no number, so 0 and 1 hide the label; a count of 3 is written as
        // "3次" before translation.
        if (count < 2) {
            label->setVisible(false);
        } else {
            kdx_singlebyte::XString stacks;
            stacks.Format(__language_translate_format_utf8("%d次"), static_cast<int>(count));
            label->setString(stacks.c_str());
            label->setVisible(true);
        }
    }
}

// ---- BuffInfoUnitCtl ----

BuffInfoUnitCtl::BuffInfoUnitCtl() : buff(nullptr) {}

BuffInfoUnitCtl::~BuffInfoUnitCtl() {}

BuffInfoUnitCtl* BuffInfoUnitCtl::create() {
    BuffInfoUnitCtl* row = new BuffInfoUnitCtl();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

void BuffInfoUnitCtl::SetData(const BuffAttribute* record) {
    // A null record leaves the row as it was. Without an application, hero or carried pet the
    // record is stored, but the text stays unchanged.
    if (!record) return;
    buff = record;
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // The hero is asked only for a weak pointer; the lock keeps the pet alive while its slots are
    // read.
    stl::shared_ptr<QMPetUnit> pet = hero ? hero->carriedPet.lock() : stl::shared_ptr<QMPetUnit>();
    if (!pet) return;
    const _AttributeList<ItemAttribute>& items =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    kdx_singlebyte::XString text;
    for (unsigned int i = 0; i < kDanSlots; ++i) {
        const int slot = pet->GetDanSlot(i);
        // A slot holds an item id, and only values above 0 are looked up.
        if (slot <= 0) continue;
        const ItemAttribute* item = items.FindAttribute(static_cast<uint32_t>(slot));
        const Item_InternalDan_Effector* dan =
            item ? dynamic_cast<const Item_InternalDan_Effector*>(item->m_pEffector.get()) : nullptr;
        // Items without a dan effector are passed over, and the rest match by the Guid of their
        // buff, not by the address of the record.
        if (!dan || !(dan->Buff == record->Guid)) continue;
        // A later matching slot names its dan instead.
        text.Format(__language_translate_format_utf8("成功触发内丹：%s 获得属性：%s"), item->Name.c_str(),
                    record->GetDescriptionEx().c_str());
    }
    // Written even when no slot matched, so a row that is used again does not keep the text of its
    // previous buff.
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kTextTag)))
        label->setString(text.c_str());
}

}  // namespace Tessarine
