#pragma once
// The player's grade in every stage difficulty level: four bits a level,
// eight levels a word. The page carries the whole table, packet 112 single
// results; stage screens read it to unlock levels and treasure boxes.

#include <cstdint>
#include <vector>

#include "base/Delegate.h"
#include "base/XmlParse.h"
#include "battle/BattleStageAttribute.h"
#include "net/NetPacket.h"
#include "subject/QMSubject.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class QMBattleSchedule : public QMMajorSubject {
public:
    typedef KDX::MultDelegate<void(QMBattleSchedule*, unsigned int, BattleEvaluation)> ScheduleEvent;

    // Stage ids above this are refused: an id from the server decides how far
    // the grade table grows.
    static constexpr unsigned int c_MaxStageId = 1u << 20;
    static constexpr int c_MaxGrade = 5;

    QMBattleSchedule();
    ~QMBattleSchedule() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // The page's text is the base64 of the grade words, little-endian; the
    // minors of the page are neither read nor written.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "BattleSchedule"; }
    int get_Version() const override { return 1; }

    // False for stage 0.
    bool IsBattleCompleted(unsigned int stage) const;
    // The stored grade (0 to 15); 0 for stage 0 or a stage past the table.
    int GetSchedule(unsigned int stage) const;
    // Stores the grade (a lower one overwrites a higher one) and fires the
    // event; false for stage 0, a stage above c_MaxStageId or a grade above 5.
    bool SetSchedule(unsigned int stage, BattleEvaluation grade, bool = false);

    // Each refusal shown as a toast.
    bool TestOpenTreasureBox(unsigned int stage);
    // Sends 270 with the stage once the test passes.
    bool OpenTreasureBox(unsigned int stage);

    std::vector<uint32_t> grades;
    ScheduleEvent event;
};

// Packet 112 (stage id, grade) for the lead hero's subject.
void ProcessPacket_SynchBattleSchedule(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void RegisterBattleSchedulePacketHandlers();

}  // namespace Tessarine
