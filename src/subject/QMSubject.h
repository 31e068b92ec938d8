#pragma once
// The base of every subject (one feature's share of the hero's state, filled
// from the server's XML pages) and the major subject that holds minor ones.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"

namespace Tessarine {

class QMHeroUnit;

class QMSubject {
public:
    QMSubject();
    QMSubject(const QMSubject&) = delete;
    QMSubject& operator=(const QMSubject&) = delete;

    // Every kind overrides it, calls this body first (it stores owner, bit
    // and parent and returns true), then resets its own state.
    virtual bool Initialize(QMHeroUnit* owner, unsigned int bit, QMSubject* parent) = 0;
    // Nothing on the loading path calls it.
    virtual void PrepareSerializeXml(signed char load, signed char flag) {}
    // load true: read the kind's keys from node (a page's top element, or the
    // minor's element inside "__MS__"); false: write the same keys.
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) = 0;
    // Called with (true, true) after loading ends and when a kind is created later.
    virtual void FinishSerializeXml(signed char load, signed char flag) {}
    virtual void OnOwnerLevelChanged(int level) {}
    virtual void OnOwnerNameChanged(const kdx_singlebyte::XString& oldName, const kdx_singlebyte::XString& newName) {}
    // The hero's exterior equipment (slot 2) changed.
    virtual void OnOwnerExteriorChanged(unsigned int exteriorId) {}
    virtual void OnOwnerOnlineChanged(bool online) {}
    virtual void OnNextDayUpdateSubject() {}
    virtual void OnOwnerCostGold(int amount, const char* reason) {}
    // The kind's registered name: a literal that never changes.
    virtual const char* get_SubjectName() const = 0;
    virtual int get_Version() const = 0;
    virtual int get_NumMinor() const { return 0; }
    virtual stl::shared_ptr<QMSubject> get_MinorSubject(int index) { return stl::shared_ptr<QMSubject>(); }
    virtual ~QMSubject();
    // The battle contribution changed: a minor marks its major, a subject the
    // hero holds sets its bit in the hero's dirty mask.
    virtual void StrikeDirty(QMSubject* source);

    // This subject's share of the hero's battle values.
    BattleData battleData;
    // Exactly one bit; a minor carries its major's.
    uint32_t dirtyBit;
    // Not owned: the hero holds its subjects, never the reverse.
    QMHeroUnit* owner;
    // The major subject of a minor; null for a subject the hero holds.
    QMSubject* parent;
};

// A subject holding minor subjects by name, read from and written to the
// "__MS__" child of its page.
class QMMajorSubject : public QMSubject {
public:
    typedef std::unordered_map<kdx_singlebyte::XString, stl::shared_ptr<QMSubject>, KDX::hash_string,
                               KDX::equal_string>
        MinorMap;

    QMMajorSubject();
    ~QMMajorSubject() override;

    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override;
    void OnOwnerLevelChanged(int level) override;
    void OnOwnerNameChanged(const kdx_singlebyte::XString& oldName, const kdx_singlebyte::XString& newName) override;
    int get_NumMinor() const override;
    stl::shared_ptr<QMSubject> get_MinorSubject(int index) override;

    // False for an empty pointer, a name already present or a refused
    // Initialize; the minor gets this subject's owner and bit.
    bool AddSubject(const stl::shared_ptr<QMSubject>& minor);
    // The minor of that name, created through the factory and finished when
    // missing; empty for a name the factory does not know.
    stl::shared_ptr<QMSubject> EnableSubject(const char* name);

    MinorMap minorsByName;
    std::vector<stl::shared_ptr<QMSubject>> minorList;
};

}  // namespace Tessarine
