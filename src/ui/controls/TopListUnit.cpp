/*
 * Fills one ranking row and passes clicks on it to a listener. The two SetUnit overloads are
 * independent: one takes just a place and sets the badge and place text, the other takes a packet
 * entry and sets name, power and figure, so a complete row needs both calls. Parts are looked up
 * by tag at each fill, and a missing one is skipped. The row keeps one figure at a time, which
 * removeFigure detaches before the next is placed and when the row is destroyed.
 */
#include "ui/controls/TopListUnit.h"

#include "app/Language.h"
#include "base/XString.h"
#include "battle/BattleNpcAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "net/packets/ArenaPackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StandFigure.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace toplistunit_detail {

typedef kdx_singlebyte::XString XString;

const cocos2d::CCRect kNoMargins(0, 0, 0, 0);
const int kImageZOrder = -2;
const int kImageTag = -3;
// The translated text is itself used as the format, so a translation must keep a single %d, which
// receives an int.
const char* const kPlaceFormat = "第%d名";
const char* const kPowerFormat = "战力:%d";
// Where the figure stands: above the holder's bottom centre, then lowered.
const float kFigureLift = 20.0f;
const float kFigureDrop = 30.0f;

// The figure of a player: the last fashion of its profession whose class is
// the unit id, else record 1's; empty when neither exists.
XString playerFigureFile(unsigned int profession, unsigned int unitId) {
    _AttributeList<FashionAttribute>& fashions =
        AttributeContent::__LoadAttributeList__<FashionAttribute>("db/FashionAttribute.xml");
    XString file;
    const uint32_t count = static_cast<uint32_t>(fashions.records.size());
    // Ids are expected to run from 1 up to the record count; an id without a record is skipped.
    for (uint32_t id = 1; id <= count; ++id) {
        const FashionAttribute* fashion = fashions.FindAttribute(id);
        if (!fashion || static_cast<unsigned int>(fashion->Profession) != profession) continue;
        // There is no break, so among several matches the highest id wins.
        if (static_cast<unsigned int>(fashion->Fashion) == unitId) file = fashion->ActFile;
    }
    // Record 1 is used whatever its profession is, and also when the matching record names no
    // file.
    if (file.IsEmpty())
        if (const FashionAttribute* first = fashions.FindAttribute(1)) file = first->ActFile;
    return file;
}

}  // namespace toplistunit_detail

TopListUnit::TopListUnit() : enabled(true), listener(nullptr), listenerSelector(nullptr), figure(), profession(0) {
    // Added to the flags the base class has set, not put in their place.
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

TopListUnit::~TopListUnit() {
    removeFigure();
}

TopListUnit* TopListUnit::create() {
    TopListUnit* row = new TopListUnit();
    if (row->init()) {
        row->autorelease();
        return row;
    }
    cocos2d::CCReleaseFailedInit(row);
    return nullptr;
}

bool TopListUnit::getEnable() {
    return enabled;
}

void TopListUnit::setEnable(bool enable) {
    enabled = enable;
}

bool TopListUnit::initAfterCreate() {
    return true;
}

void TopListUnit::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    // A plain pointer that is not retained: the target must outlive the row or be cleared by
    // passing null.
    listener = target;
    listenerSelector = selector;
}

void TopListUnit::removeFigure() {
    // With no figure there is nothing to detach, so repeated calls are fine.
    if (!figure) return;
    figure->Detach();
    figure = nullptr;
}

void TopListUnit::SetUnit(unsigned int place) {
    using namespace toplistunit_detail;
    // Places past the list have no badge (the list gives an empty path).
    const XString badge = UIXMLMgr::sharedUIXMLMgr()->get_TopListImgPath(place);
    if (cocos2d::CCNode* holder = NodeUtil::getDeepChildByTag(this, kBadgeTag)) {
        NodeUtil::createBgImageNoDelay(holder, badge.c_str(), kNoMargins, kImageZOrder, kImageTag, false);
        holder->setVisible(true);
    }
    if (CTTFLabel* text = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kPlaceTag))) {
        XString line;
        // Places count from 0 but are shown from 1: place 0 reads as number 1.
        line.Format(__language_translate_format_utf8(kPlaceFormat), static_cast<int>(place + 1));
        text->setString(line.c_str());
    }
}

void TopListUnit::SetUnit(unsigned int index, NetPacket_AthleticsTopList& list) {
    using namespace toplistunit_detail;
    // Checked before the first label is touched, so a bad index leaves the whole row as it was.
    if (index >= NetPacket_AthleticsTopList::c_RowCount) {
        cocos2d::CCLog("TopListUnit::SetUnit: entry %u is not one of the list's %u", index,
                       NetPacket_AthleticsTopList::c_RowCount);
        return;
    }
    const NetPacket_AthleticsTopList::TopListUnit& entry = list.units[index];
    if (CTTFLabel* name = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kNameTag)))
        name->setString(entry.roleName.c_str());
    if (CTTFLabel* power = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kPowerTag))) {
        XString text;
        text.Format(__language_translate_format_utf8(kPowerFormat), static_cast<int>(entry.combatPower));
        power->setString(text.c_str());
    }
    profession = entry.profession;

    XString file;
    // The profession decides how fashionOrNpcId is read: 0 means an id in the battle NPC table,
    // other values mean a player, whose id is matched against the fashion class.
    if (profession != 0) {
        file = playerFigureFile(profession, entry.fashionOrNpcId);
        if (file.IsEmpty()) return;
    } else {
        const BattleNpcAttribute* npc =
            AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml")
                .FindAttribute(entry.fashionOrNpcId);
        if (!npc) return;
        file = npc->Action;
    }

    CommonLayer* holder = dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(this, kFigureHolderTag));
    if (!holder) return;
    // The old figure goes only now that both a file and a holder are known.
    removeFigure();
    StandFigurePlace place;
    place.lift = kFigureLift;
    place.raise = -kFigureDrop;
    place.zOrder = kFigureZOrder;
    // The first entry is drawn larger, at 1.2 against 0.8 for the others.
    place.scale = index == 0 ? kFirstFigureScale : kFigureScale;
    PlaceStandFigure(figure, *this, *holder, file, place);
}

unsigned int TopListUnit::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                               cocos2d::CCTouch* touch) {
    (void)point;
    (void)touch;
    // Disabling the row silences only this call; the value returned below stays the same.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && enabled && listener && listenerSelector)
        (listener->*listenerSelector)(this);
    return event & getTouchFlags();
}

}  // namespace Tessarine
