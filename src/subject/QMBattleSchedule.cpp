/*
 * Packs stage grades four bits each into 32-bit words, with stage 1 in the lowest bits of word 0.
 * A loaded page overlays its decoded bytes on the table without firing the event, while packet 112
 * goes through SetSchedule, which grows the table when needed and fires it. GetSchedule takes the
 * four bits out again, and both IsBattleCompleted and the treasure box test rest on it. Opening a
 * box sends a request and stores no grade.
 */
#include "subject/QMBattleSchedule.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/VBase64Coder.h"
#include "cocos2d/CCCommon.h"
#include "net/NetDispatch.h"
#include "subject/QMSubjectFactory.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmbattleschedule_detail {

const unsigned short c_PacketSynchBattleSchedule = 112;
const unsigned short c_PacketOpenTreasureBox = 270;
const unsigned int c_GradesPerWord = 8;
// Counted in words, so each step makes room for 80 more stages.
const unsigned int c_GrowStep = 10;

void ShowToast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

}  // namespace qmbattleschedule_detail

QMBattleSchedule::QMBattleSchedule() : grades(), event() {}

QMBattleSchedule::~QMBattleSchedule() {}

bool QMBattleSchedule::Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) {
    QMSubject::Initialize(ownerHero, bit, parentSubject);
    grades.clear();
    return true;
}

bool QMBattleSchedule::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char) {
    if (load) {
        const kdx_singlebyte::XString& text = node.m_NameText.value;
        // An empty text leaves the table as it is, matching the save side, which writes nothing
        // for an empty table.
        if (text.IsEmpty()) return true;
        VBase64Coder coder;
        coder.Decode(reinterpret_cast<const unsigned char*>(text.c_str()),
                     static_cast<unsigned long>(text.GetLength()));
        const uint32_t n = coder.GetDecodedLength();
        if (n == 0) return true;
        // Rounds up to whole words: 5 bytes need (5 + 3) / 4 = 2. A longer table is cut to this
        // size, and added words start at 0.
        grades.resize((static_cast<size_t>(n) + 3) / 4, 0u);
        // Byte by byte, little-endian, over the start of the table: the rest
        // of a last partial word keeps what it held.
        const unsigned char* bytes = coder.GetDecodedBuffer();
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned shift = 8u * (i % 4u);
            uint32_t& word = grades[i / 4u];
            // Byte 5, for example, lands in bits 8 to 15 of word 1; the mask clears just those
            // bits before the new ones go in.
            word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(bytes[i]) << shift);
        }
        return true;
    }
    if (grades.empty()) return true;
    std::vector<unsigned char> bytes(grades.size() * 4u);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((grades[i / 4u] >> (8u * (i % 4u))) & 0xFFu);
    VBase64Coder coder;
    coder.Encode(bytes.data(), static_cast<unsigned long>(bytes.size()));
    node.m_NameText.value =
        kdx_singlebyte::XString(coder.GetEncodedText(), static_cast<long>(coder.GetEncodedLength()));
    return true;
}

// Any grade other than 0 counts as completed.
bool QMBattleSchedule::IsBattleCompleted(unsigned int stage) const {
    return GetSchedule(stage) != 0;
}

int QMBattleSchedule::GetSchedule(unsigned int stage) const {
    using qmbattleschedule_detail::c_GradesPerWord;
    // Stage 0 has to leave first, since stage - 1u would wrap to 4294967295.
    if (stage == 0) return 0;
    const size_t index = (stage - 1u) / c_GradesPerWord;
    if (index >= grades.size()) return 0;
    // Stage 10 gives index 9 / 8 = 1 and shift 4 * (9 % 8) = 4, so its grade is in bits 4 to 7 of
    // word 1.
    const unsigned shift = 4u * ((stage - 1u) % c_GradesPerWord);
    return static_cast<int>((grades[index] >> shift) & 0xFu);
}

bool QMBattleSchedule::SetSchedule(unsigned int stage, BattleEvaluation grade, bool) {
    using namespace qmbattleschedule_detail;
    // A negative grade is as far out of range as one above 5.
    if (stage == 0 || static_cast<uint32_t>(grade) > static_cast<uint32_t>(c_MaxGrade)) return false;
    // Tested before the resize, so the id can't grow the table without limit: the highest stage,
    // 1048576, has index 131071 and leads to 131080 words.
    if (stage > c_MaxStageId) {
        cocos2d::CCLog("QMBattleSchedule::SetSchedule: stage %u above %u refused", stage, c_MaxStageId);
        return false;
    }
    const size_t index = (stage - 1u) / c_GradesPerWord;
    // Rounds to the next multiple of ten above index, so index always fits: 9 gives 10 words and
    // 10 gives 20.
    if (index >= grades.size()) grades.resize((index + c_GrowStep) / c_GrowStep * c_GrowStep, 0u);
    const unsigned shift = 4u * ((stage - 1u) % c_GradesPerWord);
    // Clears the stage's four bits and writes the grade there, leaving its seven neighbours alone.
    grades[index] = (grades[index] & ~(0xFu << shift)) | (static_cast<uint32_t>(grade) << shift);
    // Fires after the store, so a listener calling GetSchedule sees the new grade. It also fires
    // when the grade is the same as before.
    event(this, stage, grade);
    return true;
}

// Stops at the first failed test, so one toast is shown at most. The level has to be found first
// because the item test reads its ItemList.
bool QMBattleSchedule::TestOpenTreasureBox(unsigned int stage) {
    using qmbattleschedule_detail::ShowToast;
    const BattleStageDLevelAttribute* level =
        AttributeContent::__LoadAttributeList__<BattleStageDLevelAttribute>(
            "db/BattleStageDLevelAttribute.xml")
            .FindAttribute(stage);
    if (!level) {
        ShowToast("宝箱关卡配置错误");
        return false;
    }
    // The box's item is the level's item-list GUID.
    if (!AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml")
             .FindAttributeByGuid(level->ItemList)) {
        ShowToast("宝箱关卡奖励配置错误");
        return false;
    }
    if (GetSchedule(stage) != 0) {
        ShowToast("关卡已通关");
        return false;
    }
    return true;
}

// True means that the test passed, not that the server has agreed.
bool QMBattleSchedule::OpenTreasureBox(unsigned int stage) {
    if (!TestOpenTreasureBox(stage)) return false;
    NetPacket_Int request(qmbattleschedule_detail::c_PacketOpenTreasureBox);
    request.n1 = static_cast<int>(stage);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(request);
    return true;
}

void ProcessPacket_SynchBattleSchedule(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero) return;
    // Holding a shared_ptr keeps the subject alive while SetSchedule runs its listeners.
    const stl::shared_ptr<QMBattleSchedule> schedule = hero->QuerySubject<QMBattleSchedule>("BattleSchedule");
    if (!schedule) return;
    // A negative stage id becomes a huge unsigned one, -1 turning into 4294967295, and SetSchedule
    // refuses it as above c_MaxStageId.
    schedule->SetSchedule(static_cast<unsigned int>(packet.n1), static_cast<BattleEvaluation>(packet.n2),
                          false);
}

void RegisterBattleSchedulePacketHandlers() {
    NetDispatch::SetGamePacketHandler(
        qmbattleschedule_detail::c_PacketSynchBattleSchedule,
        &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_SynchBattleSchedule>);
}

}  // namespace Tessarine
