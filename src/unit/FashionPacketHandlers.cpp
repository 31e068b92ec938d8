/*
 * Turns the server's forge answers and fashion changes into what the player sees and hears.
 * RegisterFashionPacketHandlers ties packet ids to handlers, and the receive dispatch then reads a
 * packet and calls its handler with it. Both fashion handlers take the same path: find the unit,
 * look up the record for its profession and the packet's kind, then write the model file into the
 * unit and its shown figure. Nothing is kept here between packets; the state lives in the units
 * and their subjects.
 */
#include "unit/FashionPacketHandlers.h"

#include "app/AppDelegate.h"
#include "app/CommonLayout.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "subject/QMFashionSubject.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace fashionpackethandlers_detail {

const uint32_t c_FallbackFashionRecord = 1;

const int c_ForgeSucceeded = 0;
const int c_ForgeFailed = 1;
const char* const c_ForgeSucceededSoundKey = "Sound/Suc";
const char* const c_ForgeFailedSoundKey = "Sound/Fail";

_AttributeList<FashionAttribute>& FashionTable() {
    return AttributeContent::__LoadAttributeList__<FashionAttribute>("db/FashionAttribute.xml");
}

// The unit takes the record's model file; a shown figure loads it at once.
void WearFashion(QMUnit& unit, const FashionAttribute* record) {
    // A null record comes from a lookup that found neither a match nor the fallback; the unit then
    // keeps the model it has.
    if (!record || !unit.attribute) return;
    unit.attribute->Action = record->ActFile;
    if (ActionShape* shape = unit.GetActionShape()) shape->set_SpriteFile(record->ActFile, true);
}

// The handler is a template argument, so ReadThen becomes a plain function for each pair of packet
// type and handler, and its address can go into the dispatch table.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

}  // namespace fashionpackethandlers_detail

const FashionAttribute* FindFashionRecord(uint32_t profession, uint32_t fashionKind, bool fallback) {
    using namespace fashionpackethandlers_detail;
    _AttributeList<FashionAttribute>& table = FashionTable();
    // Ids 1 .. the record count, in id order; the last match wins.
    const uint32_t lastId = static_cast<uint32_t>(table.records.size());
    const FashionAttribute* chosen = nullptr;
    // There is no break on a match, as a later record of the same profession and kind has to
    // replace an earlier one. With three records of ids 1, 2 and 5 the limit is 3, so record 5 is
    // passed over.
    for (const REF<FashionAttribute>& record : table.records) {
        if (!record || record->ID < 1 || record->ID > lastId) continue;
        if (static_cast<uint32_t>(record->Profession) == profession &&
            static_cast<uint32_t>(record->Fashion) == fashionKind)
            chosen = record.get();
    }
    if (chosen || !fallback) return chosen;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("load battle player err 时装不对 profession %d, fashion %d"),
                static_cast<int>(profession), static_cast<int>(fashionKind));
    cocos2d::CCLog("%s", text.c_str());
    return table.FindAttribute(c_FallbackFashionRecord);
}

void ProcessPacket_SynEquipData(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    using namespace fashionpackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!layer) return;
    // A result other than these two plays nothing and shows nothing.
    if (packet.n1 == c_ForgeSucceeded) {
        AppDelegate::getSceneHooks()->playForgeAnimate(layer, 0);
        app->PlayConfiguredSound(c_ForgeSucceededSoundKey);
    } else if (packet.n1 == c_ForgeFailed) {
        AppDelegate::getSceneHooks()->playForgeAnimate(layer, 1);
        app->PlayConfiguredSound(c_ForgeFailedSoundKey);
        PlayerNotices::Get().Toast(__language_translate_utf8("强化失败"), 3, false);
    }
}

void ProcessPacket_ChangeFashion(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    using namespace fashionpackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    if (!hero) return;
    const uint32_t kind = static_cast<uint32_t>(packet.n1);
    hero->fashionClassify = kind;
    if (hero->fashionSubject) {
        hero->fashionSubject->fashionTypeByItem = packet.n2;
        hero->fashionSubject->UpdateBDByFashion();
    }
    // A missing attribute record gives profession 0 for the lookup only; WearFashion needs the
    // same record and then changes nothing.
    const uint32_t profession = hero->attribute ? static_cast<uint32_t>(hero->attribute->Profession) : 0;
    WearFashion(*hero, FindFashionRecord(profession, kind, true));
    hero->ShowNameLabel();
    // Level 0 asks for ring -1, outside the list: an empty file adds nothing.
    hero->AddEffect("vip_effect", GetCommonLayout().vipRingImagePath(hero->get_SingleValue(SVC_Vip) - 1), 0, 1000);
    if (CMainGameLayer* layer = app->getMainGameLayer()) AppDelegate::getSceneHooks()->updateEquipPage(layer);
}

void ProcessPacket_SynchPlayerFashion(Iocp::Android::TcpClient*, NetPacket_SynchPlayerFashion& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    if (!hero || !hero->scene) return;
    const SceneWithRole::UnitMap& units = hero->scene->m_Units;
    // A unit that is not in the hero's scene is ignored; the lookup adds no entry for it.
    const SceneWithRole::UnitMap::const_iterator found = units.find(packet.unitId);
    if (found == units.end() || !found->second) return;
    QMUnit& unit = *found->second;
    const uint32_t profession = unit.attribute ? static_cast<uint32_t>(unit.attribute->Profession) : 0;
    fashionpackethandlers_detail::WearFashion(unit, FindFashionRecord(profession, packet.fashionKind, true));
    // Rings lie one below the level: VIP level 3 asks for ring 2, as in
    // ProcessPacket_ChangeFashion.
    unit.AddEffect("vip_effect", GetCommonLayout().vipRingImagePath(packet.vipLevel - 1), 0, 1000);
}

void RegisterFashionPacketHandlers() {
    using fashionpackethandlers_detail::Register;
    // The packet type must be the one the handler takes, or the template does not compile.
    Register<NetPacket_IntString, &ProcessPacket_SynEquipData>(78);
    Register<NetPacket_IntInt, &ProcessPacket_ChangeFashion>(367);
    Register<NetPacket_SynchPlayerFashion, &ProcessPacket_SynchPlayerFashion>(368);
}

}  // namespace Tessarine
