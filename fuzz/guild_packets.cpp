// The guild's packets from arbitrary bytes through the real receive dispatch
// into a lead hero of the sample world who is master of a guild, with the
// guild screen open on its activity tab and the hall and the academy built,
// so every event reaches a screen. Nothing may fault, hang or leak.
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); between records
// the main scene runs one frame.
#include <cstddef>
#include <cstdint>

#include "TownFuzzSupport.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMGuildSubject.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/guild/GuildActivityLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace guild_packets_fuzz {

const unsigned short kIds[] = {159, 160, 161, 162, 163, 165, 166, 167, 168, 169, 170, 172, 173,
                               174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 188,
                               189, 190, 191, 192, 193, 194, 195, 196, 197, 199, 200, 203, 389};
const size_t kIdCount = sizeof(kIds) / sizeof(kIds[0]);
const size_t kMaxInput = 8192;

// The hero's own guild: the hero is its master, with one elder.
void Join(Tessarine::QMGuildSubject& subject, const kdx_singlebyte::XString& me) {
    Tessarine::NetPacket_SynchGuildInfo info(159);
    info.level = 3;
    info.experience = 500;
    info.memberCount = 2;
    info.name = "逍遥宗";
    info.master = me;
    info.announcement = "同心协力";
    Tessarine::NetPacket_SynchGuildInfo::Skill skill;
    skill.skillId = 9101;
    info.skills.push_back(skill);
    subject.UpdateGuildInfo(info);
    Tessarine::NetPacket_SynchGuildMemberList page(162);
    page.count = 2;
    page.members[0].name = me;
    page.members[0].flags = 1 | (1 << 1);
    page.members[1].name = "逍遥客";
    page.members[1].flags = 2 << 1;
    subject.UpdateMemberList(page);
    page.count = 0;
    subject.UpdateMemberList(page);
}

}  // namespace guild_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = guild_packets_fuzz;
    static Tessarine::AppDelegate* const app = fuzz_support::EnterTownOnce("guild_packets");
    if (size > f::kMaxInput) return 0;
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
    if (!hero || !layer) return 0;

    stl::shared_ptr<Tessarine::QMGuildSubject> subject = stl::shared_ptr<Tessarine::QMGuildSubject>::make();
    if (!subject->Initialize(hero.get(), 1u << 19, nullptr)) return 0;
    hero->guildSubject = subject;
    f::Join(*subject, hero->get_ShowName());
    layer->openGuildDialog();
    Tessarine::CGuildLayer* guild = layer->findGuildLayer();
    if (guild) {
        guild->switchChildLayer(Tessarine::CGuildLayer::kTabActivity);
        if (Tessarine::GuildActivityLayer* activity = guild->getActivityLayer()) {
            activity->openActivitySubLayer(Tessarine::GuildActivityLayer::kHallTag);
            activity->openActivitySubLayer(Tessarine::GuildActivityLayer::kAcademyTag);
        }
    }
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [director] { director->mainLoop(); });
    fuzz_support::PutAwayUI(layer);
    hero->guildSubject = stl::shared_ptr<Tessarine::QMGuildSubject>();
    return 0;
}
