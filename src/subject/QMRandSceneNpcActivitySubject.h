#pragma once
// The thief-catching event's state as the server last told it; the hero can
// ask to be carried to the event's scene.

#include <cstdint>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

class QMRandSceneNpcActivitySubject : public QMSubject {
public:
    static constexpr unsigned short c_PacketTransmit = 366;

    QMRandSceneNpcActivitySubject();
    ~QMRandSceneNpcActivitySubject() override;

    // Keeps owner and parent only; the state starts at 0.
    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // Nothing is kept in the page.
    bool SerializeXml(kdx_singlebyte::XmlNode&, signed char, signed char) override { return true; }
    void FinishSerializeXml(signed char, signed char) override {}
    void OnNextDayUpdateSubject() override {}
    const char* get_SubjectName() const override { return "RandSceneNpc"; }
    int get_Version() const override { return 0; }

    // Asks the server for the transfer (366 {0, 0}); nothing without an owner.
    void Transmit();
    // The event runs in states 1 and 4.
    bool IsRunning() const { return state == 1 || state == 4; }

    int32_t state;
};

}  // namespace Tessarine
