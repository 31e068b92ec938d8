#pragma once
// Shared by the tests of the guild's activity tab, hall and academy: the
// guild fixture with the guild tables of the sample world (tips opening the
// hall and academy at level 1 and functions 0 and 3 at level 5, six
// offerings, three VIP rows, the three guild skill families), a hero with a
// skill subject and wallets, a guild of a chosen level with the hero as a
// member, the guild's skill slots, button presses by name and the toasts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/SkillAttribute.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/guild/GuildTestSupport.h"

namespace guild_activity_test_support {

// Skill records of the sample world: family A 9101-9103, B 9111-9112, C 9121.
enum : unsigned int {
    kSkillA1 = 9101, kSkillA2 = 9102, kSkillA3 = 9103,
    kSkillB1 = 9111, kSkillB2 = 9112,
    kSkillC1 = 9121,
};

inline const Tessarine::SkillAttribute* Skill(unsigned int id) {
    return Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::SkillAttribute>("db/SkillAttribute.xml")
        .FindAttribute(id);
}

class ActivityFixture : public guild_test_support::GuildFixture {
protected:
    void SetUp() override {
        // GuildFixture::SetUp's steps, with the guild and skill subjects made
        // here: enabling by name needs the application's factory registry.
        OwnMainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        savedLevels = store.guildLevels;
        store.guildLevels.clear();
        for (int level = 0; level <= 10; ++level) {
            Tessarine::GuildLevelAtt row;
            row.value1 = 100 * (level + 1);
            row.maxMembers = MaxMembersOfLevel(level);
            row.value3 = 10 + level;
            row.value4 = 1000 * (level + 1);
            store.guildLevels.push_back(row);
        }
        hero->guildSubject = stl::shared_ptr<Tessarine::QMGuildSubject>::make();
        hero->skillSubject = stl::shared_ptr<Tessarine::QMSkillSubject>::make();
        EXPECT_TRUE(hero->AddSubject(hero->guildSubject));
        EXPECT_TRUE(hero->AddSubject(hero->skillSubject));
        subject = hero->guildSubject;
        ASSERT_TRUE(static_cast<bool>(subject)) << "the hero has no guild subject";
        ASSERT_TRUE(static_cast<bool>(hero->skillSubject)) << "the hero has no skill subject";
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());

        savedTips = store.guildTips;
        savedOfferings = store.guildContributions;
        savedPrices = store.guildQiFuList;
        savedVip = store.vipCapabilities;
        savedSkills = store.guildSkills;
        savedSkillsById = store.guildSkillsById;
        savedFirstRows = store.guildSkillFirstRows;

        // Levels 1-4 open the hall (2) and the academy (4); level 5 opens 3 and 0.
        store.guildTips.clear();
        for (int level = 0; level <= 10; ++level) {
            Tessarine::GuildTipAtt tip;
            tip.id = level;
            tip.text = level == 0 ? "" : ("第" + std::to_string(level) + "级宗门提示").c_str();
            tip.value2 = level >= 1 && level <= 4 ? 2 : (level == 5 ? 3 : 0);
            tip.value3 = level >= 1 && level <= 4 ? 4 : 0;
            if (level == 0) tip.value2 = tip.value3 = 7;  // never read: the scan starts at level 1
            store.guildTips.push_back(tip);
        }
        store.guildContributions = {Offering(10, 20, 10), Offering(5, -250000, 5), Offering(30, 50, 30),
                                    Offering(10, -20000, 10), Offering(20, -50000, 20), Offering(50, 30, 50)};
        store.guildQiFuList = {20, 40, 60};
        store.vipCapabilities.assign(3, Tessarine::VipCapability());
        for (int vip = 0; vip < 3; ++vip) store.vipCapabilities[vip].guildContributionCount = vip + 1;

        store.guildSkills = {SkillRow(kSkillA1, 1, 1), SkillRow(kSkillA1, 1, 2), SkillRow(kSkillA1, 3, 3),
                             SkillRow(kSkillB1, 1, 1), SkillRow(kSkillB1, 2, 2), SkillRow(kSkillC1, 1, 1)};
        store.guildSkillsById.clear();
        store.guildSkillFirstRows.clear();
        for (const Tessarine::GuildSkillAtt& row : store.guildSkills) {
            std::vector<Tessarine::GuildSkillAtt>& group = store.guildSkillsById[static_cast<uint32_t>(row.id)];
            if (group.empty()) store.guildSkillFirstRows.push_back(row);
            group.push_back(row);
        }

        setMoney(100000, 1000000);
    }

    void TearDown() override {
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.guildTips = savedTips;
        store.guildContributions = savedOfferings;
        store.guildQiFuList = savedPrices;
        store.vipCapabilities = savedVip;
        store.guildSkills = savedSkills;
        store.guildSkillsById = savedSkillsById;
        store.guildSkillFirstRows = savedFirstRows;
        GuildFixture::TearDown();
    }

    static Tessarine::GuildContributionAtt Offering(int contribution, int price, int gain) {
        Tessarine::GuildContributionAtt row;
        row.value1 = contribution;
        row.value3 = price;
        row.value4 = gain;
        return row;
    }
    static Tessarine::GuildSkillAtt SkillRow(unsigned int family, int guildLevel, int cap) {
        Tessarine::GuildSkillAtt row;
        row.id = static_cast<int32_t>(family);
        row.value2 = guildLevel;
        row.value3 = cap;
        return row;
    }

    void setMoney(int gold, int copper) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, copper, false, false, false, false);
    }
    void setSingle(Tessarine::SingleValueClassify kind, unsigned int value) {
        hero->ModifySingleValue(kind, value, false, false);
    }

    // The hero is a member of a guild of that level, led by "掌门".
    stl::shared_ptr<Tessarine::QMGuild> joinGuild(int level) {
        return giveGuild("青云门", level, Tessarine::GP_Member, {{"掌门", Tessarine::GP_Master, 5000}});
    }
    // One skill slot per record id (0: an empty slot), with what was put in.
    void setSkills(const std::vector<unsigned int>& ids, const std::vector<uint32_t>& put = {}) {
        stl::shared_ptr<Tessarine::QMGuild> guild = subject->GetGuild();
        ASSERT_TRUE(static_cast<bool>(guild)) << "no guild to hold the skills";
        guild->skills.clear();
        for (size_t i = 0; i < ids.size(); ++i) {
            Tessarine::QMGuildSkillSlot slot;
            slot.record = ids[i] ? Skill(ids[i]) : nullptr;
            ASSERT_TRUE(ids[i] == 0 || slot.record) << "no skill record " << ids[i];
            if (slot.record) slot.skill = slot.record->Guid;
            slot.nCur = i < put.size() ? put[i] : 0;
            guild->skills.push_back(slot);
        }
        guild->RefreshSkill();
    }

    // Runs the handler a layout binds to that name; false when none.
    template <class Layer>
    static bool press(Layer* layer, const char* name) {
        cocos2d::SEL_MenuHandler handler = layer ? layer->getMenuSelectorFunc(name) : nullptr;
        if (!handler) return false;
        (layer->*handler)(nullptr);
        return true;
    }
    static bool enabled(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItem* item =
            dynamic_cast<cocos2d::CCMenuItem*>(Tessarine::NodeUtil::getDeepChildByTag(root, tag));
        return item && item->isEnabled();
    }
    // The shown lines of the toast, newest first.
    static std::vector<std::string> toasts() {
        std::vector<std::string> lines;
        Tessarine::TipInfoLayer* toast = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!toast || !toast->isVisible()) return lines;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            Tessarine::CTTFLabel* line = toast->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString()) lines.push_back(line->getString());
        }
        return lines;
    }
    static void clearToasts() { Tessarine::TipInfoLayer::purgeData(); }
    // The text of the message box on the scene, or "".
    std::string boxText() {
        Tessarine::MessageLayer* shown = box();
        if (!shown) return "";
        std::string all;
        collectText(shown, all);
        return all;
    }
    static void collectText(cocos2d::CCNode* node, std::string& out) {
        if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node))
            if (label->getString()) out += std::string(label->getString()) + "|";
        cocos2d::CCArray* children = node->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            collectText(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), out);
    }

    static std::vector<unsigned char> NullFrame(unsigned short id) {
        Tessarine::NetPacket_Null packet(id);
        return test_support::PacketFrame(packet);
    }
    static std::vector<unsigned char> IntFrame(unsigned short id, int value) {
        return test_support::IntPacketFrame(id, value);
    }
    static std::vector<unsigned char> IntIntFrame(unsigned short id, int a, int b) {
        return test_support::IntIntPacketFrame(id, a, b);
    }
    typedef std::vector<std::vector<unsigned char>> Frames;

    std::vector<Tessarine::GuildTipAtt> savedTips;
    std::vector<Tessarine::GuildContributionAtt> savedOfferings;
    std::vector<int> savedPrices;
    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<Tessarine::GuildSkillAtt> savedSkills;
    std::unordered_map<uint32_t, std::vector<Tessarine::GuildSkillAtt>> savedSkillsById;
    std::vector<Tessarine::GuildSkillAtt> savedFirstRows;
};

}  // namespace guild_activity_test_support
