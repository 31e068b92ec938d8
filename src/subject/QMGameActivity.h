#pragma once
// The hero's state in each timed game activity: inside or not, running or
// not, times done today and extra entries bought with gold.

#include <cstdint>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "subject/QMSubject.h"
#include "tables/SceneAttribute.h"

namespace Tessarine {

struct GameActivity {
    // The hero has entered and not finished it.
    bool onActivity = false;
    // Times done today.
    uint32_t nNum = 0;
    // Running now.
    bool StartActivity = false;
    CounterpartData record;
    // Extra entries bought today.
    uint32_t nGoldAddNum = 0;
};

class QMGameActivity : public QMSubject {
public:
    // 329's codes, both ways.
    static constexpr unsigned short c_ActivityPacket = 329;
    static constexpr int c_CodeStart = 0;
    static constexpr int c_CodeEnter = 1;
    static constexpr int c_CodeFinish = 2;
    static constexpr int c_CodeEnd = 3;
    static constexpr int c_CodeBuyEntry = 4;
    // Replies only: an entry bought, the thief hunt opened and over.
    static constexpr int c_CodeBought = 5;
    static constexpr int c_CodeHuntOpened = 6;
    static constexpr int c_CodeHuntOver = 7;
    static constexpr int c_CodeClear = 8;
    // Gold an extra entry costs.
    static constexpr int c_ExtraEntryGold = 50;

    QMGameActivity();
    ~QMGameActivity() override;

    // One entry per activity record; false without an owner.
    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // One "GameActivity" child per entry, keyed by "nActivityID".
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnNextDayUpdateSubject() override;
    const char* get_SubjectName() const override { return "Activity"; }
    int get_Version() const override { return 0; }

    GameActivity* GetGameActivity(uint32_t id);
    const GameActivity* GetGameActivity(uint32_t id) const;
    // Tests level and daily limit, then asks the server to enter.
    bool EnterGameActivity(uint32_t id);
    // Buys an extra entry for 50 gold when the activity allows it.
    bool AddActivityNum(uint32_t id);
    void ActivityStart(uint32_t id);
    void ActivityEnd(uint32_t id);
    void ActivityFinish(uint32_t id);
    void SynAddGoldNum(uint32_t id);
    void ClearGameActivityData();
    // False only when an entry of that type needs a higher level than the hero's.
    bool IsStartActivity(uint32_t type) const;
    bool IsStartActivity(const kdx_singlebyte::XString& name) const;
    // "%d级开放" with the entry's level, or an empty text.
    kdx_singlebyte::XString GetActivityDesc(uint32_t type) const;
    kdx_singlebyte::XString GetActivityDesc(const kdx_singlebyte::XString& name) const;
    bool IsStartOneActivity() const;

    std::vector<GameActivity> activities;
};

}  // namespace Tessarine
