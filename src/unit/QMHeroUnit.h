#pragma once
// The player's own hero: currencies and single values, the subjects, hired
// buddies, pets, chat channels, notices and the events the screens follow.

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/ccTypes.h"
#include "tables/MoneyClassify.h"
#include "tables/RoleAttribute.h"
#include "unit/QMEquipableUnit.h"

namespace cocos2d {
class CCAction;
}

namespace Tessarine {

class QMSubject;
class QMTipinfo;
class QMTipinfoEntry;
class QMBaseChat;
class QMBuddyUnit;
class QMPetUnit;
// The subject kinds the hero caches by name once loading has finished.
class QMHeroStateSubject;
class QMMissionSubject;
class QMBattleSchedule;
class QMHomeSubject;
class QMTimePoolSubject;
class QMSocietySubject;
class QMSkillSubject;
class QMGuildSubject;
class CFamousPersonSubject;
class QMLoginReward;
class QMShootSunSubject;
class QMLotteryDrawSubject;
class QMTimePrisionSubject;
class QMFixTimeActivitySubject;
class QMCultureGodSubject;
class QMGameActivity;
class QMRandSceneNpcActivitySubject;
class QMFashionSubject;
class QMStoreSubject;
class QMSubjectVIPBag;
class QMBattleActivitySubject;
class QMLoginSevenDay;
class QMActiteSubject;
class QMAchievementSubject;
class QMOnlineAwardSubject;
class QMMonthlyCardSubject;
class ItemSaleAttribute;

// The hero's single values 20..39 (and the level, 19, in its events).
enum SingleValueClassify : int {
    SVC_Level = 19,
    SVC_Stamina = 20,
    SVC_Rank = 21,
    SVC_Vip = 22,
    SVC_Exp = 23,
    SVC_Combat = 24,
    SVC_BExp = 25,
    SVC_BLvl = 26,
    SVC_TotalGold = 27,
    SVC_SP = 28,
    SVC_SkyLamp = 29,
    SVC_Days = 30,
    SVC_BuyStaNum = 31,
    SVC_LevelAward = 32,
    SVC_Reputation = 33,
    SVC_Vitality = 34,
    SVC_Drug = 35,
    SVC_Proficiency = 36,
    SVC_XP = 37,
    SVC_LoginDays = 38,
    SVC_GuildStation = 39,
};

// The hero's 64-bit single values 1..39; only 1 has a rule, the rest are
// plain storage the server fills.
enum SingleValueUint64Classify : int {
    SVC64_TotalLoginAward = 1,
    SVC64_Last = 39,
};

// A row of the function-opening rule table (main_btn_open_rule.csv).
enum OpenMainBtnClassify : int {
    OpenMainBtn_Formation = 32,
};

// The buddy event's second argument.
enum BuddyEvent : int {
    BuddyEvent_Hired = 0,
    BuddyEvent_Fired = 1,
    BuddyEvent_Changed = 2,
};

// The pet event's (and pet-count event's) second argument.
enum PetEvent : int {
    PetEvent_Added = 0,
    PetEvent_GobbleUp = 1,
    PetEvent_Count = 2,
    PetEvent_Carry = 3,
    PetEvent_CancelCarry = 4,
    PetEvent_Reset = 5,
    PetEvent_Acupoint = 6,
    PetEvent_InlayDan = 7,
    PetEvent_PickDan = 8,
    PetEvent_StarUp = 9,
};

// The player event's first argument.
enum PlayerEvent : int {
    PlayerEvent_NameChanged = 0,
};

class QMHeroUnit : public QMEquipableUnit {
public:
    typedef KDX::MultDelegate<void(MoneyClassify, int, int)> MoneyEvent;
    typedef KDX::MultDelegate<void(SingleValueClassify, int, int)> SingleValueEvent;
    typedef KDX::MultDelegate<void(SingleValueUint64Classify, long long, long long)> SingleValue64Event;
    typedef std::unordered_map<kdx_singlebyte::XString, stl::shared_ptr<QMSubject>, KDX::hash_string,
                               KDX::equal_string>
        SubjectMap;
    typedef KDX::MultDelegate<void(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent, int)> BuddyEventT;
    typedef KDX::MultDelegate<void(const stl::shared_ptr<QMPetUnit>&, PetEvent, int, int)> PetEventT;
    typedef KDX::MultDelegate<void(PetEvent, int)> PetCountEvent;
    typedef KDX::MultDelegate<void(FashionClassify, int)> FashionEvent;
    typedef KDX::MultDelegate<void(PlayerEvent, int)> PlayerEventT;
    // Per charge channel, the amounts the server recorded as charged there.
    typedef std::map<kdx_singlebyte::XString, std::set<int32_t>> ChargeRecordMap;

    static constexpr int kMaxSubjects = 32;

    static constexpr int kSingleValueFirst = 20;
    static constexpr int kSingleValueCount = 20;
    static constexpr int kSingleValue64Count = 39;
    static constexpr int kCombatValueCount = 7;
    static constexpr int kChatCount = 4;
    // Channel 4 of a received message is the system broadcast.
    static constexpr int kChatBroadcast = 4;
    // The backpack grows by at most this many slots beyond its first 20.
    static constexpr unsigned kMaxBackpackAdd = 80;
    static constexpr unsigned kMaxStamina = 150;
    // Currencies never go above this.
    static constexpr long long kMaxCurrency = 1000000000LL;

    QMHeroUnit();
    ~QMHeroUnit() override;

    static stl::shared_ptr<QMHeroUnit> make();

    // ---- creation and loading ----

    // Picks the profession's record, takes a copy of it as the unit's record
    // and sizes every wallet but the backpack. False (nothing changed) when
    // the profession has no record.
    bool PrepareLoad(ProfessionClassify prof);
    // Reads (load 1) or writes the snapshot keys of node; always true.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag);
    // Once every subject page has arrived: VIP level, the subjects the level
    // allows, the typed pointers, the battle values, the chat owners.
    bool FinishLoad();

    void update(float dt) override;
    void OnFinalDestroy() override;

    // ---- accessors ----

    int get_MaxExp() const;
    unsigned get_MaxStamina() const { return kMaxStamina; }
    // 0: the hero; k: hired buddy k; otherwise empty.
    stl::shared_ptr<QMEquipableUnit> get_EquipableUnit(unsigned k) const;
    // The null GUID: the hero; otherwise the hired buddy of that record.
    stl::shared_ptr<QMEquipableUnit> get_EquipableUnit(const _GUID& guid) const;
    const _GUID& GetBuddyIdentify() const override;
    kdx_singlebyte::XString GetGuildName() const override;
    kdx_singlebyte::XString GetGuildPosition(kdx_singlebyte::XString& out) const override;
    uint32_t GetAthleticsRank() const override;
    // The server's absolute experience; 0 is ignored.
    void AddExp(unsigned value, bool show) override;
    unsigned get_Exp() const override;
    void resetAtt() override;
    bool IsOverlooKCity() const { return false; }

    // Recomputes the effective battle data and maximum life.
    void FlushBD();

    void OnWalletChanged(unsigned unitSlot, WalletClassify kind, unsigned slot, int synch) override;

    // ---- the notice list ----

    // Sends packet 136 for a listed id; false when the list lacks it.
    bool ExecuteTipinfo(long long id);
    // Adds or replaces a notice; the flag is not used.
    void AddTipinfo(const stl::shared_ptr<QMTipinfoEntry>& entry, bool flag);
    // Changes a listed notice, else adds it.
    void UpdateTipinfo(const stl::shared_ptr<QMTipinfoEntry>& entry);

    // ---- chat routing ----

    void Chat_sayMsg(int channel, const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& target);
    void Chat_receivedNewMsg(int channel, const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& sender,
                             const kdx_singlebyte::XString& target, unsigned char vip);
    void Chat_receivedMoudleNewMsg(int channel, const kdx_singlebyte::XString& text, const kdx_singlebyte::XString& b,
                                   const kdx_singlebyte::XString& c, unsigned char vip);
    void Chat_receiveVoiceChatMsg(int channel, const kdx_singlebyte::XString& name, unsigned voiceId,
                                  unsigned voiceLength);
    void Chat_receiveRequestVoiceChatDataMsg(int channel, unsigned id, std::vector<char>& data, unsigned length);

    // ---- currencies, single values and opening rules ----

    int GetCurrency(MoneyClassify k) const;
    // Whether currency k may change by delta (never below 0, never above the cap).
    bool TestChgCurrency(MoneyClassify k, int delta) const;
    // The copper bonus for gaining amount.
    int GetExtraMoney(int amount) const;
    // amount x (permille x 0.001) in single precision, truncated toward zero.
    static int ExtraMoneyOf(int amount, long permille);
    // The server's absolute amount; always true.
    bool ChgCurrency(MoneyClassify k, int value, bool a, bool b, bool c, bool d);
    // The server's absolute value; false for k outside 20..39.
    bool ModifySingleValue(SingleValueClassify k, unsigned value, bool unused, bool fire);
    // False for k outside 1..39.
    bool ModifySingleValueUint64(SingleValueUint64Classify k, unsigned long long value, bool unused);
    // Single value k (20..39), 0 outside.
    uint32_t get_SingleValue(SingleValueClassify k) const;
    // 64-bit single value k (1..39), 0 outside.
    unsigned long long get_SingleValueUint64(SingleValueUint64Classify k) const;
    // The hero's level from its record, 0 without one.
    int get_Level() const;
    // The hero's bit in a record's profession mask ("RequireProf",
    // "BitRequireProf"): 1 << profession, 0 for a profession of 32 or more.
    uint32_t get_ProfessionBit() const;
    bool IsFuncOpened(OpenMainBtnClassify k) const;
    kdx_singlebyte::XString GetFuncOpenRuleDescription(OpenMainBtnClassify k) const;
    kdx_singlebyte::XString GetFuncOpenRuleTip(OpenMainBtnClassify k) const;

    // ---- the subject set ----

    // False for an empty pointer, a name already present or a full set.
    bool AddSubject(const stl::shared_ptr<QMSubject>& subject);
    // The subject of that name, created and added when missing.
    stl::shared_ptr<QMSubject> EnableSubject(const char* name, bool finish);
    // Re-sums the subjects' battle data and recomputes the hero's.
    void FlushSubject();
    // unitId 0: the hero's level changed; otherwise a buddy's.
    void OnLevelChanged(unsigned int unitId, int level);
    // The subject of that name when it is a T; empty otherwise.
    template <class T>
    stl::shared_ptr<T> QuerySubject(const char* name) const;
    // The subject of that name, any kind.
    stl::shared_ptr<QMSubject> FindSubject(const char* name) const;

    BattleData subjectBattleData;
    _GUID heroGuid;
    ProfessionClassify profession;
    uint32_t heroAttributeId;
    // The profession record in the table store; not owned.
    HeroAttribute* heroAttribute;
    int32_t currencies[MoneyClassify_Count];
    ChargeRecordMap chargeRecords;
    uint32_t singleValues[kSingleValueCount];
    unsigned long long singleValues64[kSingleValue64Count];
    uint32_t payFlag;
    long long monthPayEndTime;
    long long monthGetPayTime;
    MoneyEvent moneyEvent;

    // ---- values the subjects use ----

    SingleValueEvent singleValueEvent;
    SingleValue64Event singleValue64Event;
    long long lastOnline;
    long long totalOnline;
    long long createTime;

    // ---- the cached subjects (empty while a kind does not exist) ----

    stl::shared_ptr<QMHeroStateSubject> heroStateSubject;
    stl::shared_ptr<QMMissionSubject> missionSubject;
    stl::shared_ptr<QMBattleSchedule> battleSchedule;
    stl::shared_ptr<QMHomeSubject> homeSubject;
    stl::shared_ptr<QMTimePoolSubject> timePoolSubject;
    stl::shared_ptr<QMSocietySubject> societySubject;
    stl::shared_ptr<QMSkillSubject> skillSubject;
    stl::shared_ptr<QMGuildSubject> guildSubject;
    stl::shared_ptr<CFamousPersonSubject> famousSubject;
    stl::shared_ptr<QMLoginReward> loginReward;
    stl::shared_ptr<QMShootSunSubject> shootSunSubject;
    stl::shared_ptr<QMLotteryDrawSubject> lotteryDrawSubject;
    stl::shared_ptr<QMTimePrisionSubject> timePrisionSubject;
    stl::shared_ptr<QMFixTimeActivitySubject> fixTimeSubject;
    stl::shared_ptr<QMCultureGodSubject> cultureGodSubject;
    stl::shared_ptr<QMGameActivity> gameActivity;
    stl::shared_ptr<QMRandSceneNpcActivitySubject> randSceneNpcSubject;
    stl::shared_ptr<QMFashionSubject> fashionSubject;
    stl::shared_ptr<QMStoreSubject> storeSubject;
    stl::shared_ptr<QMSubjectVIPBag> vipStoreSubject;
    stl::shared_ptr<QMBattleActivitySubject> battleActivitySubject;
    stl::shared_ptr<QMLoginSevenDay> loginSevenDay;
    stl::shared_ptr<QMActiteSubject> activeSubject;
    stl::shared_ptr<QMAchievementSubject> achievementSubject;
    stl::shared_ptr<QMOnlineAwardSubject> onlineAwardSubject;
    stl::shared_ptr<QMMonthlyCardSubject> monthlyCardSubject;

    SubjectMap subjectsByName;
    std::vector<stl::shared_ptr<QMSubject>> subjectList;
    uint32_t dirtyMask;
    // Set by the first update that finds the forge tables loaded; that frame
    // gives the goods of the hero and its buddies the forge bonus that
    // waited for them.
    bool forgeTablesSeen;

    // ---- buddies ----
    // Hired buddies are numbered from 1 (their unitIndex); the server's buddy
    // packets drive these, the bool arguments are not used.

    static constexpr unsigned kMaxHiredBuddies = 8;

    bool Buddy_TestHire(const BuddyAttribute* record) const;
    bool Buddy_Hire(const BuddyAttribute* record, bool unused);
    bool Buddy_TestFire(unsigned slot) const;
    bool Buddy_Fire(unsigned slot, bool unused);
    bool Buddy_Modify(unsigned slot, bool unused);
    bool Buddy_Add__(const stl::shared_ptr<QMBuddyUnit>& buddy, bool fired, bool unused);
    // The first dismissed buddy of the record with that GUID, or empty.
    stl::shared_ptr<QMBuddyUnit> Buddy_FindFiredBuddy(const _GUID& guid) const;

    // ---- stages: stage ids and difficulty-level ids ----

    bool TestBattleStageVisible(unsigned stageId) const;
    bool TestBattleStageShow(unsigned stageId) const;
    bool TestBattleStageHaveMission(unsigned stageId) const;
    bool TestBattleStageMissionIsMain(unsigned stageId) const;
    bool TestBattleStageDLvelVisible(unsigned id) const;
    bool TestBattleStageDLvelShow(unsigned id) const;
    // Marks the level as announced to the player ("1" in memory; the profile
    // is saved elsewhere).
    void SetBattleStageDLvelShow(unsigned id);
    bool TestBattleStageDLvelHaveComplete(unsigned id) const;
    // Toasts the reason of a refusal only when show is set.
    bool TestBattleStageDLvelAccessible(unsigned id, bool show) const;
    bool TestBattleStageDLvelHaveMission(unsigned id) const;
    bool TestBattleStageDLvelIsMain(unsigned id) const;

    // ---- combat values ----

    // FlushBD after the guild skills changed.
    void UpdataGuildCombat();
    int32_t CombatValue_RoleValue() const;
    int32_t CombatValue_EquipValue() const;
    int32_t CombatValue_PetValue() const;
    int32_t CombatValue_FashionValue() const;
    int32_t CombatValue_FamousValue() const;
    int32_t CombatValue_PassiveSkillsValue() const;
    int32_t CombatValue_GuildSkillValue() const;
    // The seven values computed afresh and summed.
    int32_t CombatValue_TotalValue() const;
    // A battle-data block's combat value.
    static int32_t CombatValueOf(const BattleData& data);
    // The combat value of three primary stats.
    static int32_t AttributeCombatValue(long strength, long intelligence, long dexterity);

    // ---- skills ----

    // True (refused, code 10) with a toast when the hero may not cast it.
    bool TestCastSkill(const SkillAttribute* skill) override;
    stl::shared_ptr<QMSkillUnit> GetSkillUnit(const SkillAttribute* skill) override;
    stl::shared_ptr<QMSkillUnit> GetSkillUnit(unsigned skillId) override;
    stl::shared_ptr<QMSkillUnit> GetConfigSkill(unsigned index) override;
    // Starts loading the files and actions of the hero's skills.
    void PreloadSkillEffect() override;

    // ---- gifts, the newbie shop and small requests ----
    // A Test* names its refusal in a toast (or a charge prompt) and sends
    // nothing; the action tests first and sends its request.

    bool TestAwardLevelGift(unsigned i) const;
    bool AwardLevelGift(unsigned i);
    // Some level gift the hero's level reaches is not taken yet.
    bool IsAwardLevel() const;
    bool TestAwardTotalLoginGift(unsigned i) const;
    bool AwardTotalLoginGift(unsigned i);
    // Some total-login gift the login days reach is not taken yet.
    bool TestGetAwardGoods() const;
    // One of the item fits the bags.
    bool TestAwardTopListGift(const _GUID& item) const;
    void NewbieActivity_QueryReward();
    bool NewbieActivity_TestBuyGoods(unsigned i, bool checkGold) const;
    bool NewbieActivity_BuyGoods(unsigned i);
    bool NewbieActivity_ReturnCharge(unsigned step);
    bool PopulaceFunction_TestBuyGoods(const ItemSaleAttribute& sale) const;
    bool PopulaceFunction_TestBuyTreasureGoods(stl::shared_ptr<QMGoods> goods) const;
    // False (nothing sent) for an empty name or code.
    bool ChangeName(unsigned value, const kdx_singlebyte::XString& name);
    bool SubmitRedeemCode(const kdx_singlebyte::XString& code);
    bool AwardAchievementGift(unsigned id, int value);
    // The tap-to-walk: refused with a toast while the figure is grey; a walk
    // that finds a path tells the server where it ends (packet 107) and runs
    // action on arrival.
    void MoveAndSend(const cocos2d::CCPoint* target, cocos2d::CCAction* action);
    // Where a walk along path ends, as the server is told: the last point,
    // truncated toward zero (clamped to the int range). False for a path of
    // fewer than 2 points.
    static bool MoveTargetOf(const std::vector<cocos2d::ccVertex2F>& path, int& x, int& y);

    BuddyEventT buddyEvent;
    std::vector<stl::shared_ptr<QMBuddyUnit>> hiredBuddies;
    std::vector<stl::shared_ptr<QMBuddyUnit>> firedBuddies;
    std::vector<stl::shared_ptr<QMBuddyUnit>> sortedBuddies;

    uint32_t treasureWalletSecs;
    uint32_t newbieEndTime;
    uint32_t newbieCharge;
    int32_t newbieGoods;
    // The unit the equipment screens work on: 0 the hero, k hired buddy k.
    uint32_t equipUnitIndex;

    stl::shared_ptr<QMTipinfo> notices;
    // 0 world, 1 private, 2 guild, 3 system.
    stl::shared_ptr<QMBaseChat> chats[kChatCount];

    // ---- pets ----
    // Pet slots are 1-based (0 is none); backpack and dan slots 0-based. With
    // send set an operation tests and sends its request; the answer's handler
    // calls it again with send clear, which tests again and applies. A failed
    // test sends and changes nothing.

    static constexpr unsigned kMaxPets = 32;

    bool Pet_TestHatch(unsigned backpackSlot) const;
    bool Pet_Hatch(unsigned backpackSlot);
    bool Pet_TestGobbleUp(unsigned slot, const std::vector<unsigned>& petSlots,
                          const std::vector<unsigned>& backpackSlots) const;
    bool Pet_GobbleUp(unsigned slot, const std::vector<unsigned>& petSlots, const std::vector<unsigned>& backpackSlots,
                      bool send);
    // The experience eating these pets and backpack goods gives.
    unsigned get_GobbleUp_Exp(const std::vector<unsigned>& petSlots, const std::vector<unsigned>& backpackSlots) const;
    bool Pet_TestResetAtt(unsigned slot) const;
    bool Pet_ResetAtt(unsigned slot, bool send);
    bool Pet_TestSureReset(unsigned slot, unsigned a, unsigned b, unsigned c) const;
    bool Pet_SureReset(unsigned slot, unsigned a, unsigned b, unsigned c, bool send);
    bool Pet_TestOpenAcupoint(unsigned slot, unsigned acupoint) const;
    bool Pet_OpenAcupoint(unsigned slot, unsigned acupoint, bool send);
    bool Pet_TestGatherInternalDan(unsigned slot) const;
    bool Pet_GatherInternalDan(unsigned slot, bool send);
    bool Pet_TestInlayInternalDan(unsigned slot, unsigned danSlot, unsigned itemId) const;
    bool Pet_InlayInternalDan(unsigned slot, unsigned danSlot, unsigned itemId, bool send);
    bool Pet_TestPickInternalDan(unsigned slot, unsigned danSlot) const;
    bool Pet_PickInternalDan(unsigned slot, unsigned danSlot, bool send);
    bool Pet_TestUpStar(unsigned mainSlot, unsigned subSlot) const;
    bool Pet_UpStar(unsigned mainSlot, unsigned subSlot, bool send);
    bool Pet_TestCarry(unsigned slot) const;
    bool Pet_Carry(unsigned slot, bool send);
    bool Pet_TestCancelCarry(unsigned slot) const;
    bool Pet_CancelCarry(unsigned slot, bool send);

    // A pet made from packet 306 or 307; false for none or one without a
    // record. The flag is not used.
    bool Pet_Add(const stl::shared_ptr<QMPetUnit>& pet, bool unused);
    // False only for an empty pointer.
    bool Del_Pet(const stl::shared_ptr<QMPetUnit>& pet);
    // Empty for slot 0 or beyond the list.
    stl::shared_ptr<QMPetUnit> get_PetUnit(unsigned slot) const;
    // The pet's 1-based slot, -1 when it is not listed.
    int32_t FindFirstPetSlot(const stl::shared_ptr<QMPetUnit>& pet) const;
    // Rebuilds petBattleData from the carried pet.
    void FlushPetAtt();
    // A pet's combat value from its strength, dexterity and intelligence.
    int32_t CombatValue_PetValue(stl::shared_ptr<QMPetUnit> pet, unsigned strength, unsigned dexterity,
                                 unsigned intelligence) const;
    // The hero's own subscriber to petEvent.
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);

    PetEventT petEvent;
    PetCountEvent petCountEvent;
    std::vector<stl::shared_ptr<QMPetUnit>> pets;
    stl::weak_ptr<QMPetUnit> carriedPet;

    // Role, equipment, pet, fashion, famous persons, passive skills, guild skills.
    uint32_t combatValues[kCombatValueCount];
    FashionEvent fashionEvent;
    PlayerEventT playerEvent;
    uint32_t maxLife;

private:
    QMHeroUnit(const QMHeroUnit&) = delete;
    QMHeroUnit& operator=(const QMHeroUnit&) = delete;

    void SerializeChargeRecords(kdx_singlebyte::XmlNode& node, signed char load);
    void FillTypedSubjects();
};

}  // namespace Tessarine
