/*
 * Derives the costume stat bonus from the hero's VIP level and, on a separate path, tests and
 * sends the request to wear a costume. A load runs UpdateBDByFashion, which asks BonusFashionClass
 * for a class and hands it to FlushFashionBD to rewrite battleData and mark the hero for a new
 * sum. ChangeFashion leaves battleData and the worn costume as they are; it just sends the chosen
 * class to the server.
 */
#include "subject/QMFashionSubject.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/ItemAttribute.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmfashionsubject_detail {

// The class appears twice: the line has always named it so.
const char* const c_NoRecordFormat = "load battle player err 时装不对 profession %d, fashion %d, fashion %d";

uint32_t ProfessionOf(const QMHeroUnit& hero) {
    // A hero whose attribute is not set yet counts as profession 0, so the record lookup decides
    // what happens to it.
    return hero.attribute ? static_cast<uint32_t>(hero.attribute->Profession) : 0;
}

// The bonus does not follow VIP levels past the VIP table.
uint32_t CappedVipLevel(const QMHeroUnit& hero) {
    // With 10 rows in the table, VIP 12 counts as 10 and VIP 7 stays 7. Until the global database
    // is loaded rows is 0, which makes every level count as 0.
    uint32_t vip = hero.get_SingleValue(SVC_Vip);
    const uint32_t rows =
        theAtt.isGlobalDatabaseLoaded() ? static_cast<uint32_t>(theAtt.vipCapabilities.size()) : 0;
    return vip > rows ? rows : vip;
}

}  // namespace qmfashionsubject_detail

QMFashionSubject::QMFashionSubject() : fashionTypeByItem(0) {}

QMFashionSubject::~QMFashionSubject() {}

bool QMFashionSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    return QMSubject::Initialize(ownerHero, bit, parentSubject);
}

bool QMFashionSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    SerializeXmlAttCvtEx(load, node, "FashionTypeByItem", fashionTypeByItem);
    // The value just read plays no part in the bonus, which depends on the owner's profession and
    // VIP level. Saving leaves battleData untouched.
    if (load) UpdateBDByFashion();
    return true;
}

int QMFashionSubject::_TestChangeFashionRtType(unsigned int fashionClass) {
    if (!owner) return c_NoRecord;
    const FashionAttribute* record =
        FindFashionRecord(qmfashionsubject_detail::ProfessionOf(*owner), fashionClass, false);
    if (!record) return c_NoRecord;
    // The order decides the answer: a costume already worn reports c_AlreadyWorn even when its VIP
    // level is above the hero's. The record must be found first, because the next test reads its
    // VipLevel.
    if (owner->fashionClassify == fashionClass) return c_AlreadyWorn;
    if (owner->get_SingleValue(SVC_Vip) < record->VipLevel) return c_VipTooLow;
    return c_CanWear;
}

bool QMFashionSubject::TestChangeFashion(unsigned int fashionClass) {
    switch (_TestChangeFashionRtType(fashionClass)) {
        case c_CanWear:
            return true;
        case c_AlreadyWorn:
            cocos2d::CCLog("%s", __language_translate_utf8("同一件时装！"));
            return false;
        case c_VipTooLow:
            cocos2d::CCLog("%s", __language_translate_utf8("VIP 等级不够!"));
            return false;
        default:
            PlayerNotices::Get().Toast(__language_translate_utf8("没找到该时装"), 3, false);
            return false;
    }
}

bool QMFashionSubject::ChangeFashion(unsigned int fashionClass) {
    if (!TestChangeFashion(fashionClass)) return false;
    NetPacket_Int packet(c_ChangeFashionPacket);
    packet.n1 = static_cast<int>(fashionClass);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

int QMFashionSubject::BonusFashionClass() const {
    if (!owner) return 0;
    const uint32_t vip = qmfashionsubject_detail::CappedVipLevel(*owner);
    _AttributeList<FashionAttribute>& table =
        AttributeContent::__LoadAttributeList__<FashionAttribute>("db/FashionAttribute.xml");
    // Record 2 opens class 1, record 3 class 2, record 4 class 3; a missing
    // record opens nothing.
    for (uint32_t id = c_LastBonusRecord; id >= c_FirstBonusRecord; --id) {
        const FashionAttribute* record = table.FindAttribute(id);
        // The scan goes from the highest record down, so the first match is the best class. If
        // records 2, 3 and 4 asked for VIP 1, 4 and 7, VIP 5 would fail record 4, pass record 3
        // and return class 2.
        if (record && vip >= record->VipLevel) return static_cast<int>(id - 1);
    }
    return 0;
}

void QMFashionSubject::UpdateBDByFashion() {
    if (!owner) return;
    FlushFashionBD(BonusFashionClass());
}

void QMFashionSubject::FlushFashionBD(int fashionClass) {
    if (!owner) return;
    // Zeroing before the lookup drops the previous class's bonus even when no record is found, and
    // it makes the += below act as a plain assignment instead of piling up on repeated calls.
    battleData.Zero();
    const uint32_t profession = qmfashionsubject_detail::ProfessionOf(*owner);
    const FashionAttribute* record = FindFashionRecord(profession, static_cast<uint32_t>(fashionClass), false);
    if (!record) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8(qmfashionsubject_detail::c_NoRecordFormat),
                    static_cast<int>(profession), fashionClass, fashionClass);
        cocos2d::CCLog("%s", text.c_str());
        return;
    }
    battleData += record->BD;
    // Any set bit re-sums every subject on the hero's next frame.
    owner->dirtyMask |= 1u;
}

}  // namespace Tessarine
