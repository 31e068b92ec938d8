// The guild's packets from arbitrary bytes through the real receive dispatch
// into a lead hero of the sample world who is master of a guild, with the
// guild screen open on its activity tab and the hall and the academy built,
// so every event reaches a screen. Nothing may fault, hang or leak.
//
// The screens are built once; every input starts from the hero, the guild
// and the screens the set-up left (fuzz/TownFuzzSupport.h).
//
// Input: records of the ids below (fuzz/GameFrameRecords.h); after each record
// the main scene runs one frame that draws nothing, and after the last one a
// frame that draws.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzOptions.h"
#include "TownFuzzSupport.h"
#include "app/AppDelegate.h"
#include "base/shared_ptr.h"
#include "net/packets/SocietyPackets.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMSkillSubject.h"
#include "unit/QMGuild.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/NodeUtil.h"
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

// The guild screen on its activity tab with the hall and the academy. Every
// tab's page is built first: the screen builds one on its first showing and
// keeps it, so an input that showed one (a dismissal shows the list) would
// otherwise leave the screen unlike the set-up's for good.
void OpenScreens(Tessarine::CMainGameLayer* layer) {
    using Tessarine::CGuildLayer;
    layer->openGuildDialog();
    CGuildLayer* guild = layer->findGuildLayer();
    if (!guild) return;
    // Shown again, it takes up the guild's tabs (a dismissal hid them).
    guild->setVisible(true);
    if (!guild->getListLayer()) guild->switchChildLayer(CGuildLayer::kTabList);
    if (!guild->getInfoLayer()) guild->switchChildLayer(CGuildLayer::kTabInfo);
    if (!guild->getApplicantLayer()) guild->switchChildLayer(CGuildLayer::kTabApplicant);
    // As a tap on the activity tab: the tab bar marks the page it shows.
    Tessarine::CTabControlButton* tabs = dynamic_cast<Tessarine::CTabControlButton*>(
        Tessarine::NodeUtil::getDeepChildByTag(guild, CGuildLayer::kTabBarTag));
    if (!tabs || !tabs->activateBtnByTag(CGuildLayer::kTabActivity, true))
        guild->switchChildLayer(CGuildLayer::kTabActivity);
    if (Tessarine::GuildActivityLayer* activity = guild->getActivityLayer()) {
        activity->openActivitySubLayer(Tessarine::GuildActivityLayer::kHallTag);
        activity->openActivitySubLayer(Tessarine::GuildActivityLayer::kAcademyTag);
    }
}

// The guild subject as the set-up left it. Its page holds neither the
// members nor the lists, and reading a page adds the skill slots to those
// held, so the subject and its guild are copied back instead; the guild
// object stays the one the screens hold.
class GuildState {
public:
    void Take(const Tessarine::QMGuildSubject& subject) {
        guild_ = subject.guild;
        if (guild_) saved_ = *guild_;
        applications_ = subject.applications;
        rankingNames_ = subject.rankingNames;
        guildList_ = subject.guildList;
        bits_ = subject.bits;
        consumeContribution_ = subject.consumeContribution;
        qiFuNum_ = subject.qiFuNum;
        contribution_ = subject.contribution;
        listStamp_ = subject.listStamp;
        lastListStart_ = subject.lastListStart;
    }

    // The events a server's resent guild makes the screens hear, one for
    // each part they show (the resumed contribution redraws the hall).
    static void Announce(Tessarine::QMGuildSubject& subject, Tessarine::CMainGameLayer* layer) {
        using namespace Tessarine;
        const kdx_singlebyte::XString none;
        if (!subject.guild) {
            subject.event(GE_NoGuild, 0, none);
            return;
        }
        subject.event(GE_InfoRefreshed, 0, none);
        subject.event(GE_MemberList, 0, none);
        subject.event(GE_ApplicantList, 0, none);
        subject.event(GE_ApplyState, 0, none);
        subject.event(GE_Saving, 0, none);
        subject.event(GE_ClearTime, 0, none);
        subject.event(GE_ConsumeContribution, 0, none);
        subject.event(GE_ListPage, -1, none);
        if (CGuildLayer* guild = layer ? layer->findGuildLayer() : nullptr) guild->updateMemberCount();
    }

    void PutBack(Tessarine::QMGuildSubject& subject) const {
        subject.guild = guild_;
        if (guild_) *guild_ = saved_;
        subject.applications = applications_;
        subject.rankingNames = rankingNames_;
        subject.guildList = guildList_;
        subject.bits = bits_;
        subject.consumeContribution = consumeContribution_;
        subject.qiFuNum = qiFuNum_;
        subject.contribution = contribution_;
        subject.listStamp = listStamp_;
        subject.lastListStart = lastListStart_;
        subject.UpdateBD();
    }

private:
    stl::shared_ptr<Tessarine::QMGuild> guild_;
    Tessarine::QMGuild saved_;
    std::vector<kdx_singlebyte::XString> applications_;
    std::vector<kdx_singlebyte::XString> rankingNames_;
    std::vector<Tessarine::GuildListNetDefine> guildList_;
    int32_t bits_ = 0;
    uint32_t consumeContribution_ = 0;
    int32_t qiFuNum_ = 0;
    uint32_t contribution_ = 0;
    uint32_t listStamp_ = 0;
    uint32_t lastListStart_ = 0;
};

struct Town {
    Tessarine::AppDelegate* app = nullptr;
    stl::shared_ptr<Tessarine::QMGuildSubject> guild;
    GuildState guildStart;
    fuzz_support::ScreenStack screens;
    fuzz_support::HeroState start;
};

Town* SetUp() {
    Town* town = new Town;
    town->app = fuzz_support::EnterTownOnce("guild_packets");
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = town->app->getLeadHero();
    Tessarine::CMainGameLayer* layer = town->app->getMainGameLayer();
    if (!hero || !layer) return town;
    // The academy is built only for a hero with skills; without them every
    // input built it again, in vain (a third of a run).
    if (!hero->skillSubject) {
        hero->EnableSubject("Skill", true);
        hero->skillSubject = hero->QuerySubject<Tessarine::QMSkillSubject>("Skill");
    }
    stl::shared_ptr<Tessarine::QMGuildSubject> subject = stl::shared_ptr<Tessarine::QMGuildSubject>::make();
    if (!subject->Initialize(hero.get(), 1u << 19, nullptr)) return town;
    hero->guildSubject = subject;
    town->guild = subject;
    Join(*subject, hero->get_ShowName());
    town->guildStart.Take(*subject);
    town->screens.SetRefresh([subject, town] { GuildState::Announce(*subject, town->app->getMainGameLayer()); });
    town->screens.Open(layer, OpenScreens, true);
    town->screens.Settled(layer);
    town->start.Take(*hero);
    return town;
}

}  // namespace guild_packets_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace f = guild_packets_fuzz;
    static f::Town* const town = f::SetUp();
    if (size > f::kMaxInput) return 0;
    Tessarine::AppDelegate* app = town->app;
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
    if (!hero || !layer || !town->guild) return 0;

    fuzz_support::StartInputClock();
    fuzz_support::FeedRecords(app, f::kIds, f::kIdCount, data, size, [] { fuzz_support::RunUndrawnFrame(); });
    // One frame draws what the records left, before it is put back.
    fuzz_support::RunFrame();
    // Put back now, so that whatever the input left faults in its own run.
    layer = app->getMainGameLayer();
    if (!layer) return 0;
    hero->guildSubject = town->guild;
    town->guildStart.PutBack(*town->guild);
    town->start.PutBack(*hero);
    town->screens.PutBack(layer);
    town->start.PutBack(*hero);
    app->getGameClient().ClearCapturedFrames();
    return 0;
}
