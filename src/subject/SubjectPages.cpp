#include "subject/SubjectPages.h"

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "net/NetPacket.h"
#include "subject/CFamousPersonSubject.h"
#include "subject/QMCultureGodSubject.h"
#include "subject/QMSkillSubject.h"
#include "subject/QMSubject.h"
#include "subject/QMSubjectFactory.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace subjectpages_detail {

// Packet ids of the exchange.
const unsigned short c_PacketSynchSubject = 41;
const unsigned short c_PacketSubjectOfUnit = 56;
const unsigned short c_PacketItemsOfPlayer = 53;
const unsigned short c_PacketDelTipinfo = 135;
const unsigned short c_PacketQueryMailList = 137;

// The one owner value of packet 42 whose subjects refresh the typed pointers.
const unsigned int c_OwnerRefreshingPointers = 1;

void Send(NetPacket& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (app) app->netSend(packet);
}

void SendInt(unsigned short id, int value) {
    NetPacket_Int packet(id);
    packet.n1 = value;
    Send(packet);
}

// The viewed player's data comes subject by subject: each page asks for the next.
void AskForNextPartOfPlayer(const kdx_singlebyte::XString& pageName, const kdx_singlebyte::XString& playerName) {
    const char* next = nullptr;
    if (pageName == "Skill") next = "CultureGod";
    else if (pageName == "CultureGod") next = "Famous";
    if (next) {
        NetPacket_StringString packet(c_PacketSubjectOfUnit);
        packet.str1 = playerName;
        packet.str2 = next;
        Send(packet);
        return;
    }
    if (pageName == "Famous") {
        NetPacket_IntString packet(c_PacketItemsOfPlayer);
        packet.n1 = 0;
        packet.str1 = playerName;
        Send(packet);
    }
}

}  // namespace subjectpages_detail

int32_t SubjectPageAck(short series, short page) {
    // In 32 bits: a page below -1 fills the high half as well.
    const uint32_t low = static_cast<uint32_t>(static_cast<int32_t>(page) + 1);
    const uint32_t high = static_cast<uint32_t>(static_cast<int32_t>(series)) << 16;
    return static_cast<int32_t>(low | high);
}

bool LoadSubjectPage(QMSubject& subject, const kdx_singlebyte::XString& xml) {
    kdx_singlebyte::XmlParse document;
    if (xml.IsEmpty()) return false;
    if (!document.Parse(xml.c_str(), static_cast<unsigned long>(xml.GetLength()))) return false;
    // The top element's own name is not looked at.
    subject.SerializeXml(document, true, false);
    return true;
}

bool ApplySubjectPage(const stl::shared_ptr<QMHeroUnit>& leadHero, const NetPacket_SynchSubject& packet) {
    using namespace subjectpages_detail;
    if (!leadHero) return false;
    const short series = packet.sequenceA;
    const short page = packet.sequenceB;
    if (series < 0 && page < 0) {
        leadHero->FinishLoad();
        NetPacket_Null notices(c_PacketDelTipinfo);
        Send(notices);
        SendInt(c_PacketQueryMailList, 0);
        return false;
    }
    bool loaded = false;
    stl::shared_ptr<QMSubject> subject = leadHero->EnableSubject(packet.name.c_str(), true);
    if (subject) loaded = LoadSubjectPage(*subject, packet.xml);
    // Acknowledged also when the name was unknown or the text did not parse.
    if (series >= 0) SendInt(c_PacketSynchSubject, SubjectPageAck(series, page));
    return loaded;
}

bool ApplyEnableSubject(const stl::shared_ptr<QMHeroUnit>& leadHero, const stl::shared_ptr<QMHeroUnit>& viewedHero,
                        const NetPacket_EnableSubject& packet) {
    const bool forLead = packet.owner == 0;
    const stl::shared_ptr<QMHeroUnit>& hero = forLead ? leadHero : viewedHero;
    if (!hero) return false;
    if (!forLead) subjectpages_detail::AskForNextPartOfPlayer(packet.name, hero->get_Name());
    stl::shared_ptr<QMSubject> subject = hero->EnableSubject(packet.name.c_str(), true);
    if (!subject) return false;
    if (packet.minorIndex >= 1) subject = subject->get_MinorSubject(packet.minorIndex);
    bool loaded = false;
    if (subject) loaded = LoadSubjectPage(*subject, packet.xml);
    // Owner 1 also refreshes the viewed hero's typed pointers: its subjects
    // arrive here, never through the loading that fills the lead hero's.
    // Other owners leave them as they are.
    if (packet.owner == subjectpages_detail::c_OwnerRefreshingPointers) {
        hero->skillSubject = hero->QuerySubject<QMSkillSubject>("Skill");
        hero->cultureGodSubject = hero->QuerySubject<QMCultureGodSubject>("CultureGod");
        hero->famousSubject = hero->QuerySubject<CFamousPersonSubject>("Famous");
    }
    return loaded;
}

void ApplyDeleteSubject(const NetPacket_DeleteSubject&) {}

}  // namespace Tessarine
