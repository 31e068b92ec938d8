#pragma once
// Shared by the subject tests: probe kinds that record what the hero and the
// pages do to them, a registry of probe kinds in place of the game's, and a
// hero with a record of a given level, and the engine's log lines kept for
// a test to search.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "subject/QMSubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"

namespace subject_test_support {

using Tessarine::QMHeroUnit;
using Tessarine::QMMajorSubject;
using Tessarine::QMSubject;
using Tessarine::QMSubjectFactory;

// A kind that keeps one number ("V") and records every call it gets.
class ProbeSubject : public QMSubject {
public:
    explicit ProbeSubject(const char* kindName = "Probe") : name(kindName) {}

    bool Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) override {
        ++initializeCalls;
        if (refuseInitialize) return false;
        QMSubject::Initialize(ownerHero, bit, parentSubject);
        value = 0;
        return true;
    }
    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load, signed char flag) override {
        if (load) {
            loads.push_back(std::string(node.m_NameText.name.c_str()) + (flag ? " flag" : ""));
            value = std::atoi(node.FindAttribValue("V").c_str());
        } else {
            node.AddAttrib(kdx_singlebyte::XString("V")) = std::to_string(value).c_str();
        }
        return true;
    }
    void FinishSerializeXml(signed char load, signed char flag) override {
        finishCalls.push_back(std::make_pair(static_cast<int>(load), static_cast<int>(flag)));
    }
    void OnOwnerLevelChanged(int level) override { levels.push_back(level); }
    void OnOwnerNameChanged(const kdx_singlebyte::XString& oldName, const kdx_singlebyte::XString& newName) override {
        renames.push_back(std::string(oldName.c_str()) + ">" + newName.c_str());
    }
    const char* get_SubjectName() const override { return name; }
    int get_Version() const override { return 1; }

    const char* name;
    bool refuseInitialize = false;
    int initializeCalls = 0;
    int value = -1;
    std::vector<std::string> loads;
    std::vector<std::pair<int, int>> finishCalls;
    std::vector<int> levels;
    std::vector<std::string> renames;
};

// The names the registered probe kinds answer.
enum ProbeKind { kAlpha, kBeta, kGamma, kSkill, kCultureGod, kFamous, kProbeKindCount };
inline const char* ProbeKindName(int kind) {
    static const char* const names[kProbeKindCount] = {"Alpha", "Beta", "Gamma", "Skill", "CultureGod", "Famous"};
    return kind >= 0 && kind < kProbeKindCount ? names[kind] : "";
}

template <int Kind>
class NamedProbe : public ProbeSubject {
public:
    NamedProbe() : ProbeSubject(ProbeKindName(Kind)) {}
};

// A major kind that records the minors reporting through it.
class ProbeMajor : public QMMajorSubject {
public:
    bool Initialize(QMHeroUnit* ownerHero, unsigned int bit, QMSubject* parentSubject) override {
        return QMSubject::Initialize(ownerHero, bit, parentSubject);
    }
    void FinishSerializeXml(signed char, signed char) override { ++finishCalls; }
    void StrikeDirty(QMSubject* source) override {
        sources.push_back(source);
        QMMajorSubject::StrikeDirty(source);
    }
    const char* get_SubjectName() const override { return "Major"; }
    int get_Version() const override { return 0; }

    int finishCalls = 0;
    std::vector<QMSubject*> sources;
};

template <class T>
stl::shared_ptr<QMSubjectFactory> FactoryOf() {
    return QMSubjectFactory::MakeFactory<T>();
}

// The registry holds only probe kinds while a test runs: Alpha (order 2),
// Beta (order 1), Skill, CultureGod, Famous and Major at level 0, and Gamma
// at level 20.
inline void RegisterProbeKinds() {
    QMSubjectFactory::ClearAllFactory();
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<NamedProbe<kAlpha>>(), 0, 2);
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<NamedProbe<kBeta>>(), 0, 1);
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<NamedProbe<kGamma>>(), 20, 18);
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<NamedProbe<kSkill>>(), 0, 9);
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<NamedProbe<kCultureGod>>(), 0, 35);
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<NamedProbe<kFamous>>(), 0, 32);
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<ProbeMajor>(), 0, 40);
    QMSubjectFactory::SortFactories();
}

// A hero whose record says its name and level.
// The engine log as CaptureLog collects it (install with CCSetLogHandler).
inline std::vector<std::string>& Log() {
    static std::vector<std::string> lines;
    return lines;
}
inline void CaptureLog(const char* line) {
    Log().push_back(line ? line : "");
}
inline bool Logged(const std::string& part) {
    for (const std::string& line : Log())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

inline stl::shared_ptr<QMHeroUnit> MakeHero(int level, const char* name = "Hero") {
    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    REF<Tessarine::RoleAttribute> record;
    record.CreateInstance(Tessarine::_Ctor());
    record->Name = name;
    record->Level = level;
    hero->attribute = record.get();
    return hero;
}

template <class T>
T* As(const stl::shared_ptr<QMSubject>& subject) {
    return dynamic_cast<T*>(subject.get());
}

// Probe kinds registered for the test, the registry emptied afterwards.
class ProbeRegistryFixture : public ::testing::Test {
protected:
    void SetUp() override { RegisterProbeKinds(); }
    void TearDown() override { QMSubjectFactory::ClearAllFactory(); }
};

}  // namespace subject_test_support
