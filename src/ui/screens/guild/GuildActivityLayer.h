#pragma once
// The guild's activity tab: the building map of the guild. It shows the
// guild's saved contribution, the count-down to the guild's next clearing and
// the hero's spendable contribution, locks the buildings the guild's level
// has not opened, and opens the hall and the academy (each made on first use
// and kept as a child, so the packet handlers can reach them through it).

#include <cstdint>

#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CGuildHallLayer;
class CGuildLearningLayer;

class GuildActivityLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_activity.xml"
    static constexpr int kAcademyTag = 26301;
    static constexpr int kHallTag = 26302;
    // The red dot under the hall building.
    static constexpr int kHallDotTag = 1;
    static constexpr int kLockFunction0Tag = 26306;
    static constexpr int kLockHallTag = 26305;
    static constexpr int kLockFunction3Tag = 26309;
    static constexpr int kLockAcademyTag = 26313;
    static constexpr int kSavingTag = 26310;
    static constexpr int kClearTimeTag = 26311;
    static constexpr int kResumeTag = 26312;
    // The saved contribution is shown against this fixed mark.
    static constexpr int kSavingMark = 1000;
    static constexpr int kLockCount = 4;
    static constexpr unsigned int kToastSeconds = 3;

    GuildActivityLayer();
    ~GuildActivityLayer() override;
    static GuildActivityLayer* create();

    // Finds the locks and fills the three counters; always true.
    bool initAfterCreate() override;
    // Showing asks for the guide, then refreshes the locks and the red dot.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Each lock shown exactly while its guild function is closed.
    void UpdateUI();
    // The hall's red dot: today's hall stamina not taken.
    void SetNotifyVisible();
    void updateSavingContribution();
    void updateClearGuildTime();
    // The spendable contribution, then the hall and the academy refresh.
    void updateResumeContribution();
    // 26302 the hall, 26301 the academy, unless their lock shows.
    void openActivitySubLayer(int tag);

    CGuildHallLayer* getHallLayer() const { return m_pHallLayer; }
    CGuildLearningLayer* getLearningLayer() const { return m_pLearningLayer; }

    // Seconds left until the clearing: the low 32 bits of the stored time,
    // moved by the zone's offset west of UTC, less now; never below 0. In 64
    // bits, so a past or far time never wraps into a long count.
    static int64_t ClearCountdown(int64_t clearTime, int64_t zoneSecondsWest, int64_t now);
    // The device's time zone offset west of UTC, in seconds.
    static int64_t ZoneSecondsWest();

    void btnContributionCallback(cocos2d::CCObject* sender);
    void btnLotteryCallback(cocos2d::CCObject* sender);
    void btnCeremonyCallback(cocos2d::CCObject* sender);
    void btnQuestionCallback(cocos2d::CCObject* sender);
    void CangKuBtn(cocos2d::CCObject* sender);
    void HouShanBtn(cocos2d::CCObject* sender);
    void NeiTangBtn(cocos2d::CCObject* sender);

protected:
    // Whether the lock node of a tag is there and shown.
    bool isLockShown(int tag) const;

    CGuildHallLayer* m_pHallLayer;
    CGuildLearningLayer* m_pLearningLayer;
    // 26306, 26305, 26309, 26313: functions 0, 2, 3 and 4.
    cocos2d::CCNode* m_pLocks[kLockCount];
};

}  // namespace Tessarine
