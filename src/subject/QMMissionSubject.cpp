/*
 * Keeps the accepted missions and the completed bitset in step with saved pages, server packets
 * and game events. The packet handlers look up the lead hero's subject and go through its public
 * accept, complete and delete methods. After a load, FinishSerializeXml subscribes to wallets,
 * buddies and home; those events reach the purpose of each accepted mission through
 * ForEachAccepted. Progress comes in through ChangeRecode, which renews the sort tag, re-sorts the
 * list and raises the event. Initialize has to run before loading, because it clears both
 * collections, and FinishSerializeXml after it, because it walks the loaded list.
 */
#include "subject/QMMissionSubject.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/AppDelegate.h"
#include "app/PlayerNotices.h"
#include "app/CommonLayout.h"
#include "base/VBase64Coder.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "tables/MissionPurpose.h"
#include "subject/QMSubjectFactory.h"
#include "unit/QMBuddyUnit.h"

namespace Tessarine {

namespace qmmissionsubject_detail {

// 85 travels both ways: DeleteMission sends it as a request, and the handler registered below
// receives it.
const unsigned short c_PacketMissionAccept = 84;
const unsigned short c_PacketMissionDelete = 85;
const unsigned short c_PacketMissionComplete = 86;
const unsigned short c_PacketMissionAwardGoods = 87;

// The wallets award items go to (backpack, gem bag, magic-equipment bag): a
// change there may complete a collecting goal.
const WalletClassify c_WatchedWallets[] = {Wallet_1, Wallet_4, Wallet_5};

// Parts of the sort tag, where a smaller tag sorts first. Bit 31 marks an unmet goal and bit 30 a
// mission that is not main-line, which gives the order met main, met side, unmet main, unmet side.
// The low part stays below 0x10000000, so it cannot disturb those two bits.
const uint32_t c_MetHigh = 0u;
const uint32_t c_NotMetHigh = 0x80000000u;
const uint32_t c_SideHigh = 0x40000000u;
const uint32_t c_LowBase = 0x9999999u;
const uint32_t c_LowMask = 0x0FFFFFFFu;

_AttributeList<MissionAttribute>& MissionTable() {
    return AttributeContent::__LoadAttributeList__<MissionAttribute>("db/MissionAttribute.xml");
}

// Null for a null mission, a mission without a record or a record without a purpose. Callers treat
// that as "not payable" or skip the mission.
const MissionPurpose* PurposeOf(const QMMission* mission) {
    return mission && mission->record ? mission->record->purpose.get() : nullptr;
}

void PlayConfiguredSound(const char* key) {
    if (AppDelegate* app = sharedAppDelegate()) app->PlayConfiguredSound(key);
}

// The main scene's overlay plays that picture of the UI image list.
void ShowOverlayEffect(uint32_t imageIndex) {
    // Without an app or a main layer the effect is dropped, so accepting and completing also work
    // while no main scene is up.
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    AppSceneHooks* hooks = AppDelegate::getSceneHooks();
    CMainGameFuncLayer* overlay = hooks->getMainFuncLayer(app->getMainScene());
    if (!overlay) return;
    hooks->showEffect(overlay, GetCommonLayout().imagePath(imageIndex), 1.0f);
}

bool SortByTag(const stl::shared_ptr<QMMission>& a, const stl::shared_ptr<QMMission>& b) {
    return a->sortTag < b->sortTag;
}

// The accepted list is a copy while the goals run: a goal may report
// progress, which re-sorts the list.
template <class F>
void ForEachAccepted(const QMMissionSubject::MissionList& accepted, F f) {
    // The copy holds shared pointers, so a mission removed from the accepted list during the walk
    // stays alive and is still visited.
    const QMMissionSubject::MissionList walk = accepted;
    for (const stl::shared_ptr<QMMission>& mission : walk) {
        const MissionPurpose* purpose = PurposeOf(mission.get());
        if (purpose) f(*purpose, mission.get());
    }
}

}  // namespace qmmissionsubject_detail

// ---- QMMission ----

stl::shared_ptr<QMMission> QMMission::make(unsigned int id) {
    return make(qmmissionsubject_detail::MissionTable().FindAttribute(id));
}

// The mission keeps a plain pointer to the record, so the record must outlive it. The progress
// stays 0 until the caller sets it.
stl::shared_ptr<QMMission> QMMission::make(const MissionAttribute* missionRecord) {
    if (!missionRecord) return stl::shared_ptr<QMMission>();
    stl::shared_ptr<QMMission> mission = stl::shared_ptr<QMMission>::make();
    mission->record = missionRecord;
    return mission;
}

// The tag is a snapshot of whether the goal is met; it has to be filled again, and the list
// re-sorted, when progress changes. Without a record the mission counts as unmet and main-line
// with id 0.
void QMMission::FillSorttag(const QMMissionSubject* subject) {
    using namespace qmmissionsubject_detail;
    const MissionPurpose* purpose = PurposeOf(this);
    const bool met = purpose && purpose->IsPayable(this, subject);
    uint32_t high = met ? c_MetHigh : c_NotMetHigh;
    if (record && record->TaskClassify != MissionClassify_Main) high += c_SideHigh;
    // Subtracting the id puts higher ids first. An unmet side mission with id 5 gets 0x9999999 - 5
    // = 0x9999994 and the tag 0xC9999994; id 6 gets 0xC9999993 and sorts before it. Ids up to
    // c_MaxMissionId are far below c_LowBase, so the subtraction does not wrap.
    const uint32_t low = c_LowBase - (GetID() & c_LowMask);
    sortTag = high | low;
}

unsigned int QMMission::GetID() const {
    return record ? record->ID : 0u;
}

// ---- the subject ----

QMMissionSubject::QMMissionSubject()
    : event(), completed(), accepted(), lastOffered(), subscribedHero(nullptr), subscribedAlive() {
    completed.reserve(c_CompletedStep);
    accepted.reserve(c_MaxAccepted);
}

QMMissionSubject::~QMMissionSubject() {
    Unsubscribe();
}

bool QMMissionSubject::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    completed.clear();
    accepted.clear();
    return true;
}

// Loading rebuilds the accepted list from the children, while a page without text leaves the
// completed words as they were. Saving writes the same layout back.
bool QMMissionSubject::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    if (load) {
        const kdx_singlebyte::XString& text = node.m_NameText.value;
        if (!text.IsEmpty()) {
            VBase64Coder coder;
            coder.Decode(reinterpret_cast<const unsigned char*>(text.c_str()),
                         static_cast<unsigned long>(text.GetLength()));
            const uint32_t n = coder.GetDecodedLength();
            if (n > 0) {
                // Rounds up to whole words: 5 decoded bytes need 2 words.
                completed.resize((static_cast<size_t>(n) + 3) / 4, 0u);
                const unsigned char* bytes = coder.GetDecodedBuffer();
                for (uint32_t i = 0; i < n; ++i) {
                    const unsigned shift = 8u * (i % 4u);
                    uint32_t& word = completed[i / 4u];
                    // Clears the byte's place before setting it, because resize keeps the words
                    // that were already there and a plain OR would mix old bits in. Byte 5 lands
                    // in word 1 at shift 8.
                    word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[i]) << shift);
                }
            }
        }
        accepted.clear();
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || std::strcmp(child->m_NameText.name.c_str(), "M") != 0) continue;
            unsigned int id = 0;
            int32_t value = 0;
            SerializeXmlAttCvtEx(load, *child, "ID", id);
            SerializeXmlAttCvtEx(load, *child, "R", value);
            stl::shared_ptr<QMMission> mission = QMMission::make(id);
            // An id the mission table does not know is left out of the list, and the other
            // children still load.
            if (!mission) continue;
            mission->recordValue = value;
            // The progress is set before the tag is filled, since the goal is asked with this
            // mission and may depend on it. Sorting waits until the whole list is read.
            accepted.push_back(mission);
            mission->FillSorttag(this);
        }
        SortAccepted();
        return true;
    }
    if (!completed.empty()) {
        // Each word is split low byte first by shifts, so the text does not depend on the
        // machine's byte order: 0x00000102 is written as 02 01 00 00.
        std::vector<unsigned char> bytes(completed.size() * 4u);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>((completed[i / 4u] >> (8u * (i % 4u))) & 0xFFu);
        VBase64Coder coder;
        coder.Encode(bytes.data(), static_cast<unsigned long>(bytes.size()));
        node.m_NameText.value =
            kdx_singlebyte::XString(coder.GetEncodedText(), static_cast<long>(coder.GetEncodedLength()));
    }
    for (const stl::shared_ptr<QMMission>& mission : accepted) {
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("M"));
        if (!child) continue;
        unsigned int id = mission->GetID();
        int32_t value = mission->recordValue;
        SerializeXmlAttCvtEx(load, *child, "ID", id);
        SerializeXmlAttCvtEx(load, *child, "R", value);
    }
    return true;
}

void QMMissionSubject::FinishSerializeXml(signed char load, signed char) {
    using namespace qmmissionsubject_detail;
    // Saving needs no subscriptions, and without an owner there is nothing to subscribe to.
    if (!load || !owner) return;
    // Leaves the previous hero before joining another one; otherwise its wallets and buddies would
    // go on calling this subject.
    if (subscribedHero && subscribedHero != owner) Unsubscribe();
    for (WalletClassify kind : c_WatchedWallets) {
        if (stl::shared_ptr<QMWallet> wallet = owner->GetWallet(kind))
            wallet->changeEvent += QMWallet::ChangeEvent::DelegateType(this, &QMMissionSubject::OnGoodsChanged);
    }
    owner->buddyEvent += QMHeroUnit::BuddyEventT::DelegateType(this, &QMMissionSubject::OnBuddyChanged);
    if (stl::shared_ptr<QMHomeSubject> home = owner->QuerySubject<QMHomeSubject>("Home")) {
        // The hero may now have a different home subject, so the old one is left first. It is
        // still reachable because subscribedHome holds it.
        if (subscribedHome && subscribedHome != home)
            subscribedHome->farmEvent -=
                QMHomeSubject::FarmEventT::DelegateType(this, &QMMissionSubject::OnHomeChanged);
        home->farmEvent += QMHomeSubject::FarmEventT::DelegateType(this, &QMMissionSubject::OnHomeChanged);
        subscribedHome = home;
    }
    // The plain pointer tells which hero was joined, and the weak one lets Unsubscribe find out
    // whether that hero still exists before touching it.
    subscribedHero = owner;
    subscribedAlive = owner->master;
    ForEachAccepted(accepted, [this](const MissionPurpose& purpose, QMMission* mission) {
        purpose.OnBuddyChanged(mission, this);
    });
}

// Called by the destructor and on a change of hero. The fields are emptied on the way, so a second
// call finds nothing left to do.
void QMMissionSubject::Unsubscribe() {
    using namespace qmmissionsubject_detail;
    QMHeroUnit* hero = subscribedHero;
    subscribedHero = nullptr;
    // The home subject is held, so it can always be left.
    if (subscribedHome)
        subscribedHome->farmEvent -= QMHomeSubject::FarmEventT::DelegateType(this, &QMMissionSubject::OnHomeChanged);
    subscribedHome = stl::shared_ptr<QMHomeSubject>();
    // A hero being destroyed can no longer be locked: its events go with it.
    const stl::shared_ptr<QMHeroUnit> alive = subscribedAlive.lock();
    subscribedAlive.reset();
    // From here on the locked pointer keeps the hero alive until the handlers are removed.
    if (!hero || !alive) return;
    for (WalletClassify kind : c_WatchedWallets) {
        if (stl::shared_ptr<QMWallet> wallet = hero->GetWallet(kind))
            wallet->changeEvent -= QMWallet::ChangeEvent::DelegateType(this, &QMMissionSubject::OnGoodsChanged);
    }
    hero->buddyEvent -= QMHeroUnit::BuddyEventT::DelegateType(this, &QMMissionSubject::OnBuddyChanged);
}

void QMMissionSubject::OnOwnerLevelChanged(int) {
    event(this, MissionEvent_OwnerLevel, 0u, 0L);
}

// An id past the end of the bitset was never set, so it reads as not completed. Id 70 is bit 6 of
// word 2.
bool QMMissionSubject::IsCompleted(unsigned int id) const {
    const size_t index = id / 32u;
    if (index >= completed.size()) return false;
    return (completed[index] >> (id % 32u)) & 1u;
}

bool QMMissionSubject::IsPayable(QMMission* mission) const {
    const MissionPurpose* purpose = qmmissionsubject_detail::PurposeOf(mission);
    return purpose && purpose->IsPayable(mission, this);
}

stl::shared_ptr<QMMission> QMMissionSubject::LookforMission(unsigned int id) const {
    for (const stl::shared_ptr<QMMission>& mission : accepted)
        if (mission && mission->GetID() == id) return mission;
    return stl::shared_ptr<QMMission>();
}

// A mission already accepted is returned as it is, with no event, sound or effect, and even when
// the list is full. A new one has to pass _CheckAcceptMission with no extra levels.
stl::shared_ptr<QMMission> QMMissionSubject::AcceptMission(unsigned int id, bool) {
    using namespace qmmissionsubject_detail;
    if (id > c_MaxMissionId || IsCompleted(id)) return stl::shared_ptr<QMMission>();
    if (stl::shared_ptr<QMMission> have = LookforMission(id)) return have;
    if (accepted.size() >= c_MaxAccepted) return stl::shared_ptr<QMMission>();
    const MissionAttribute* missionRecord = MissionTable().FindAttribute(id);
    if (!_CheckAcceptMission(missionRecord, 0)) return stl::shared_ptr<QMMission>();
    stl::shared_ptr<QMMission> mission = QMMission::make(missionRecord);
    if (!mission) return mission;
    // The mission is in the list and the list is sorted before the event goes out, so listeners
    // find it at its final place.
    accepted.push_back(mission);
    mission->FillSorttag(this);
    SortAccepted();
    event(this, MissionEvent_Accepted, id, static_cast<long>(mission->recordValue));
    PlayConfiguredSound("Sound/TaskAc");
    ShowOverlayEffect(7);
    return mission;
}

// Works for both a local call and the server's packet, and sends nothing itself. Any refusal
// returns an empty pointer and leaves the mission accepted.
stl::shared_ptr<QMMission> QMMissionSubject::CompleteMission(unsigned int id, bool) {
    if (id > c_MaxMissionId) return stl::shared_ptr<QMMission>();
    stl::shared_ptr<QMMission> mission = LookforMission(id);
    if (!mission) return mission;
    // The goal is tested first, so the toast about a full bag does not appear for a mission that
    // is still unfinished.
    if (!IsPayable(mission.get()) || !_CheckAdward(mission.get())) return stl::shared_ptr<QMMission>();
    // LookforMission took the pointer from this list, so find cannot reach the end. The local
    // pointer keeps the mission alive for the caller, and erasing keeps the others in order
    // without a new sort.
    accepted.erase(std::find(accepted.begin(), accepted.end(), mission));
    // Set before the event, so a listener that looks for acceptable missions already sees this one
    // as a completed prerequisite.
    SetCompletedBit(id);
    event(this, MissionEvent_Completed, id, 0L);
    qmmissionsubject_detail::PlayConfiguredSound("Sound/TaskDone");
    qmmissionsubject_detail::ShowOverlayEffect(8);
    return mission;
}

// The completed bit is not touched, so a dropped mission can be accepted again. The mission leaves
// the local list at once, without waiting for the server's answer.
stl::shared_ptr<QMMission> QMMissionSubject::DeleteMission(unsigned int id, bool send) {
    if (id > c_MaxMissionId) return stl::shared_ptr<QMMission>();
    stl::shared_ptr<QMMission> mission = LookforMission(id);
    if (!mission) return mission;
    accepted.erase(std::find(accepted.begin(), accepted.end(), mission));
    if (send && owner) {
        NetPacket_Int request(qmmissionsubject_detail::c_PacketMissionDelete);
        request.n1 = static_cast<int>(id);
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
    }
    event(this, MissionEvent_Dropped, id, 0L);
    return mission;
}

void QMMissionSubject::SetCompletedBit(unsigned int id) {
    const size_t index = id / 32u;
    // Grows to the next multiple of c_CompletedStep above the index: index 19 needs 20 words,
    // while index 20 (id 640) gives 40 / 20 * 20 = 40 words. New words start at 0. The id decides
    // the size, so callers check it against c_MaxMissionId first.
    if (index >= completed.size()) completed.resize((index + c_CompletedStep) / c_CompletedStep * c_CompletedStep, 0u);
    completed[index] |= 1u << (id % 32u);
}

// Every condition has to hold. extraLevels eases the minimum level alone; the maximum level, VIP,
// profession and prerequisites are tested against the hero as he is now.
bool QMMissionSubject::_CheckAcceptMission(const MissionAttribute* missionRecord, unsigned int extraLevels) const {
    if (!missionRecord || !owner) return false;
    const int heroLevel = owner->get_Level();
    // Computed in 64 bits so that signed and unsigned values do not mix. A level 10 hero with 30
    // extra levels reaches 40: a minimum of 40 passes and 41 fails.
    const long long reach = static_cast<long long>(heroLevel) + extraLevels;
    if (reach < static_cast<long long>(missionRecord->RequireMinLevel)) return false;
    // A maximum level of 0 means no upper limit, and a profession mask of 0 further down admits
    // every profession.
    if (missionRecord->RequireMaxLevel != 0 &&
        static_cast<long long>(missionRecord->RequireMaxLevel) < static_cast<long long>(heroLevel))
        return false;
    // The hero's VIP level is its single value; its role record's stays 0.
    if (owner->get_SingleValue(SVC_Vip) < missionRecord->RequireVipLev) return false;
    if (missionRecord->BitRequireProf != 0 && (missionRecord->BitRequireProf & owner->get_ProfessionBit()) == 0)
        return false;
    if (IsCompleted(missionRecord->ID) || LookforMission(missionRecord->ID)) return false;
    // All of PreQuest must be completed, but one entry of PreQuestChoose is enough. An empty list
    // asks for nothing.
    for (unsigned int pre : missionRecord->PreQuest)
        if (!IsCompleted(pre)) return false;
    if (!missionRecord->PreQuestChoose.empty()) {
        bool any = false;
        for (unsigned int pre : missionRecord->PreQuestChoose)
            if (IsCompleted(pre)) any = true;
        if (!any) return false;
    }
    return true;
}

bool QMMissionSubject::_CheckAdward(QMMission* mission) const {
    if (!mission || !mission->record) return false;
    // Wallet_TestAddItem returning 0 is taken as "everything fits". This is a test alone; no item
    // is added here.
    if (owner && owner->Wallet_TestAddItem(mission->record->AwardItems) == 0) return true;
    PlayerNotices::Get().Toast("背包空间已满", 3, false);
    return false;
}

size_t QMMissionSubject::LookforAcceptableMission(std::vector<const MissionAttribute*>& out, bool aheadOne) const {
    out.clear();
    for (const REF<MissionAttribute>& missionRecord : qmmissionsubject_detail::MissionTable().records) {
        if (!missionRecord) continue;
        // aheadOne doubles as the "still available" flag. The first main-line record in table
        // order that passes with the extra levels uses it up, even if the hero could accept it
        // without them. At level 10, a main mission with minimum 5 takes it, and a later one with
        // minimum 35 is then tested without extra levels and refused.
        if (aheadOne && missionRecord->TaskClassify == MissionClassify_Main) {
            if (_CheckAcceptMission(missionRecord.get(), c_AheadLevels)) {
                out.push_back(missionRecord.get());
                aheadOne = false;
            }
            // A main-line record that fails with the extra levels would fail without them too, so
            // nothing is lost by skipping the normal test.
            continue;
        }
        if (_CheckAcceptMission(missionRecord.get(), 0)) out.push_back(missionRecord.get());
    }
    // Records with the same minimum level come out in no fixed order, because std::sort is not
    // stable.
    std::sort(out.begin(), out.end(), [](const MissionAttribute* a, const MissionAttribute* b) {
        return a->RequireMinLevel > b->RequireMinLevel;
    });
    return out.size();
}

// Each call replaces the remembered list, so asking again right away gives false. After the list
// was reset, any offered side mission counts as new.
bool QMMissionSubject::IsHaveNewMission() {
    std::vector<const MissionAttribute*> offered;
    LookforAcceptableMission(offered, true);
    std::vector<unsigned int> ids;
    bool found = false;
    for (const MissionAttribute* missionRecord : offered) {
        // Ids of every offered record are remembered, main-line ones included, but a side mission
        // alone can make the result true.
        ids.push_back(missionRecord->ID);
        if (missionRecord->TaskClassify == MissionClassify_Side &&
            std::find(lastOffered.begin(), lastOffered.end(), missionRecord->ID) == lastOffered.end())
            found = true;
    }
    lastOffered.swap(ids);
    return found;
}

void QMMissionSubject::ChangeRecode(QMMission* mission, int value, bool) {
    if (!mission) return;
    mission->recordValue = value;
    // New progress can turn an unmet goal into a met one, which moves the mission to the front
    // part of the list; hence the new tag and sort before listeners are told.
    mission->FillSorttag(this);
    SortAccepted();
    event(this, MissionEvent_Progress, mission->GetID(), static_cast<long>(value));
}

// Reads the stored tags without renewing them, and SortByTag follows the pointers unchecked. The
// list must therefore hold no empty entries; loading and accepting both test for that before
// adding.
void QMMissionSubject::SortAccepted() {
    std::sort(accepted.begin(), accepted.end(), &qmmissionsubject_detail::SortByTag);
}

void QMMissionSubject::OnEquipmentForged(EquipSlotClassify slot, unsigned int level) {
    qmmissionsubject_detail::ForEachAccepted(accepted, [&](const MissionPurpose& purpose, QMMission* mission) {
        purpose.OnEquipmentForged(mission, this, slot, level);
    });
}

void QMMissionSubject::OnFamourChanged(const QMFamousUnit* famous) {
    qmmissionsubject_detail::ForEachAccepted(accepted, [&](const MissionPurpose& purpose, QMMission* mission) {
        purpose.OnFamourChanged(mission, this, famous);
    });
}

void QMMissionSubject::OnGoodsChanged(QMWallet*, WalletEvent kind, long) {
    // Other wallet events are ignored; the goals are asked when slots change.
    if (kind != WalletEvent_Slots) return;
    qmmissionsubject_detail::ForEachAccepted(accepted, [this](const MissionPurpose& purpose, QMMission* mission) {
        purpose.OnGoodsChanged(mission, this);
    });
}

void QMMissionSubject::OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>&, BuddyEvent kind, int) {
    // Only hiring and firing are passed on. The goals get no buddy or value, just the news that
    // something changed.
    if (kind != BuddyEvent_Hired && kind != BuddyEvent_Fired) return;
    qmmissionsubject_detail::ForEachAccepted(accepted, [this](const MissionPurpose& purpose, QMMission* mission) {
        purpose.OnBuddyChanged(mission, this);
    });
}

// Adapts the home event's signature; the kind is filtered in OnBuildingChanged, which lets 0
// through.
void QMMissionSubject::OnHomeChanged(HomeFuncEvent kind, int value, int, const kdx_singlebyte::XString&) {
    OnBuildingChanged(kind, value);
}

void QMMissionSubject::OnBuildingChanged(int kind, int value) {
    if (kind != 0) return;
    qmmissionsubject_detail::ForEachAccepted(accepted, [&](const MissionPurpose& purpose, QMMission* mission) {
        purpose.OnBuildingChanged(mission, this, value);
    });
}

// ---- packets ----

namespace qmmissionsubject_detail {

// Null while there is no app or no lead hero; the handlers then ignore the packet.
QMMissionSubject* LeadMissionSubject() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    return hero ? hero->missionSubject.get() : nullptr;
}

}  // namespace qmmissionsubject_detail

void ProcessPacket_MissionAccept(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    QMMissionSubject* subject = qmmissionsubject_detail::LeadMissionSubject();
    if (!subject) return;
    // A negative id turns into a huge unsigned one, which AcceptMission refuses because it is
    // above c_MaxMissionId.
    const unsigned int id = static_cast<unsigned int>(packet.n1);
    stl::shared_ptr<QMMission> mission = subject->LookforMission(id);
    // A mission accepted here for the first time raises two events: Accepted with value 0, then
    // Progress with the server's value. One already in the list gets just the progress.
    if (!mission) mission = subject->AcceptMission(id, false);
    if (mission) subject->ChangeRecode(mission.get(), packet.n2, false);
}

void ProcessPacket_MissionDelete(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // Passes false for send, so the server's own drop is not answered with another packet 85.
    if (QMMissionSubject* subject = qmmissionsubject_detail::LeadMissionSubject())
        subject->DeleteMission(static_cast<unsigned int>(packet.n1), false);
}

void ProcessPacket_MissionComplete(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMMissionSubject* subject = qmmissionsubject_detail::LeadMissionSubject())
        subject->CompleteMission(static_cast<unsigned int>(packet.n1), false);
}

void ProcessPacket_MissionAwardGoods(Iocp::Android::TcpClient*, NetPacket_Int&) {
    // The award goods arrive through the wallet packets; only the item table
    // they name must be there.
    AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// Ties each packet number to a reader for its packet type, followed by the handler. The type has
// to match what the handler takes: accept carries two numbers, the other three carry one.
void RegisterMissionPacketHandlers() {
    using namespace qmmissionsubject_detail;
    NetDispatch::SetGamePacketHandler(c_PacketMissionAccept,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_MissionAccept>);
    NetDispatch::SetGamePacketHandler(c_PacketMissionDelete,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_MissionDelete>);
    NetDispatch::SetGamePacketHandler(c_PacketMissionComplete,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_MissionComplete>);
    NetDispatch::SetGamePacketHandler(c_PacketMissionAwardGoods,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_MissionAwardGoods>);
}

}  // namespace Tessarine
