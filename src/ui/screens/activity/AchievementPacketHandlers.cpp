/*
 * Applies the server's achievement answers to the lead hero and brings the open achievements
 * screen into line. RegisterAchievementPacketHandlers ties each packet id to a typed handler, so
 * it has to run before those packets can arrive here. The handlers that do work first ask
 * Subject() for the hero's achievement subject and drop the packet when there is none. Progress
 * packets stop at the subject, while a claim answer goes on to the screen if one exists.
 */
#include "ui/screens/activity/AchievementPacketHandlers.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "net/NetDispatch.h"
#include "subject/QMAchievementSubject.h"
#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace achievementpackethandlers_detail {

using namespace Tessarine;

// Packet type and handler are template arguments, so each pair gets its own ReadThen instance, and
// a plain function pointer is enough for the dispatch table.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

// The pointer is borrowed: the shared_ptr that found it ends with this function. Use it within the
// handler and don't store it, because it is valid only while the hero lives elsewhere.
QMAchievementSubject* Subject() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit> hero = app->getLeadHero();
    return hero ? hero->achievementSubject.get() : nullptr;
}

AchievementProgress FromWire(const AchievementProgressNetDefine& wire) {
    AchievementProgress progress;
    progress.Type = wire.achievementType;
    progress.nParameter = wire.progressValue;
    progress.bParameter = wire.secondValue;
    progress.strParameter = wire.text;
    progress.giftFlags = wire.giftFlags;
    return progress;
}

// The refusal text of a claim answer, or null (done, or a code without one).
const char* AwardRefusal(int result) {
    switch (result) {
        case 1: return "无效的成就ID！";
        case 2: return "成就奖励已经领取过！";
        case 3: return "成就未完成！";
        case -1: return "无效的成就！";
        default: return nullptr;
    }
}

const unsigned int kToastSeconds = 3;

}  // namespace achievementpackethandlers_detail

namespace Tessarine {

void ProcessPacket_Achievement_GetData(Iocp::Android::TcpClient*, NetPacket_Achievement&) {}

// The state's gift flags are not passed on here; flags reach the subject through the whole map or
// a claim answer.
void ProcessPacket_Achievement_Update(Iocp::Android::TcpClient*, NetPacket_AchievementUpdate& packet) {
    QMAchievementSubject* subject = achievementpackethandlers_detail::Subject();
    if (!subject) return;
    const AchievementProgressNetDefine& now = packet.newState;
    subject->UpdateProgress(now.achievementType, now.progressValue, now.secondValue, now.text);
}

void ProcessPacket_Achievement_SyncProgress(Iocp::Android::TcpClient*, NetPacket_AchievementProgress& packet) {
    QMAchievementSubject* subject = achievementpackethandlers_detail::Subject();
    if (!subject) return;
    // The map is filled aside and handed over in one call, so the subject gets no half-built
    // state. An empty packet hands over an empty map.
    QMAchievementSubject::ProgressMap map;
    for (const auto& entry : packet.progress) map[entry.first] = achievementpackethandlers_detail::FromWire(entry.second);
    subject->SetProgressData(map);
}

void ProcessPacket_Achievement_AwardGift(Iocp::Android::TcpClient*, NetPacket_AchievementAwardGift& packet) {
    using namespace achievementpackethandlers_detail;
    QMAchievementSubject* subject = Subject();
    if (!subject) return;
    // A refusal does not end the handler: the flags in the answer are still applied below.
    if (const char* refusal = AwardRefusal(packet.result))
        TipInfoLayer::create(__language_translate_utf8(refusal), kToastSeconds, false);
    // Comes before the screen work, so the new flags are in place when the row is refreshed.
    subject->UpdateAchievementGiftFlag(packet.achievementType, packet.giftFlags);
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    if (!layer) return;
    CAchievementsLayer* screen = layer->getAchievementsLayer();
    if (!screen) return;
    if (CAchievementUnitLayer* page = screen->GetAchievementUnitLayer())
        page->RefreshAchievement(static_cast<Achievement_Type>(packet.achievementType));
    screen->ResetGroupButtonState();
}

void ProcessPacket_Notify_RedPoint(Iocp::Android::TcpClient*, NetPacket_NotifyPointMainScenne&) {}

void RegisterAchievementPacketHandlers() {
    using namespace achievementpackethandlers_detail;
    // Id and packet type must stay paired, as the type decides how the bytes are read.
    Register<NetPacket_Achievement, &ProcessPacket_Achievement_GetData>(339);
    Register<NetPacket_AchievementUpdate, &ProcessPacket_Achievement_Update>(340);
    Register<NetPacket_AchievementProgress, &ProcessPacket_Achievement_SyncProgress>(341);
    Register<NetPacket_AchievementAwardGift, &ProcessPacket_Achievement_AwardGift>(342);
    Register<NetPacket_NotifyPointMainScenne, &ProcessPacket_Notify_RedPoint>(343);
}

}  // namespace Tessarine
