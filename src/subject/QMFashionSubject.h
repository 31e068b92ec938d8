#pragma once
// The hero's costumes: the stat bonus of the best costume class its VIP level
// opens (whichever costume it wears), and the request to wear one.

#include <cstdint>

#include "base/XmlParse.h"
#include "subject/QMSubject.h"

namespace Tessarine {

class QMFashionSubject : public QMSubject {
public:
    static constexpr unsigned short c_ChangeFashionPacket = 367;
    // _TestChangeFashionRtType's answers.
    static constexpr int c_CanWear = 0;
    static constexpr int c_NoRecord = 1;
    static constexpr int c_AlreadyWorn = 2;
    static constexpr int c_VipTooLow = 3;
    // The records whose VIP levels open bonus classes 1, 2 and 3.
    static constexpr uint32_t c_FirstBonusRecord = 2;
    static constexpr uint32_t c_LastBonusRecord = 4;

    QMFashionSubject();
    ~QMFashionSubject() override;

    bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) override;
    // "FashionTypeByItem"; a load recomputes the bonus.
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    const char* get_SubjectName() const override { return "Fashion"; }
    int get_Version() const override { return 1; }

    // Tests, then asks the server to wear the class (367); true when sent.
    bool ChangeFashion(unsigned int fashionClass);
    // Only a missing record is told to the player (a toast); the others log.
    bool TestChangeFashion(unsigned int fashionClass);
    // The same test as a code: c_CanWear, c_NoRecord, c_AlreadyWorn, c_VipTooLow.
    int _TestChangeFashionRtType(unsigned int fashionClass);

    // The bonus class the hero's VIP level opens (0 without an owner).
    int BonusFashionClass() const;
    // FlushFashionBD(BonusFashionClass()); nothing without an owner.
    void UpdateBDByFashion();
    // The battle data becomes the bonus of the hero's record of that class
    // (zero without one); nothing without an owner.
    void FlushFashionBD(int fashionClass);

    // Set by the server (367's second value); read by the screens.
    int32_t fashionTypeByItem;
};

}  // namespace Tessarine
