#pragma once
// Shared by the tests of the achievement, activity and lottery subjects: a
// record table holding only the records a test adds, and an application that
// captures frames, with a running scene for toasts and boxes and a lead hero.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace reward_subjects_test_support {

using Tessarine::_AttributeList;

// The store's table of T holds only the records a test adds, then what it
// held before.
template <class T>
class RecordsSwap {
public:
    explicit RecordsSwap(_AttributeList<T>& store) : m_store(store), m_loaded(store.loaded.load()) {
        m_records.swap(store.records);
        m_guids.swap(store.guidMap);
        store.loaded.store(1);
    }
    RecordsSwap(const RecordsSwap&) = delete;
    RecordsSwap& operator=(const RecordsSwap&) = delete;
    ~RecordsSwap() {
        m_store.records.swap(m_records);
        m_store.guidMap.swap(m_guids);
        m_store.loaded.store(m_loaded);
    }
    T* Add(uint32_t id, const _GUID& guid) {
        REF<T> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->Guid = guid;
        size_t at = 0;
        while (at < m_store.records.size() && m_store.records[at]->ID < id) ++at;
        m_store.records.insert(m_store.records.begin() + static_cast<std::ptrdiff_t>(at), record);
        m_store.guidMap.emplace(guid, record);
        return record.get();
    }

private:
    _AttributeList<T>& m_store;
    int32_t m_loaded;
    std::vector<REF<T>> m_records;
    typename _AttributeList<T>::GuidMap m_guids;
};

// A GUID told apart by its first word.
inline _GUID Guid(uint32_t n) {
    _GUID g{};
    g.Data1 = n;
    return g;
}

// The frame of the operation log (kind, step, value).
inline std::vector<unsigned char> OperateLogFrame(int a, int b, int c) {
    Tessarine::NetPacket_IntIntInt log(240);
    log.n1 = a;
    log.n2 = b;
    log.n3 = c;
    return test_support::PacketFrame(log);
}

inline std::vector<unsigned char> NullFrame(unsigned short id) {
    Tessarine::NetPacket_Null packet(id);
    return test_support::PacketFrame(packet);
}

// The capturing application, a running scene and a lead hero of `level`.
// Subclasses build their tables first, then add their subject.
class HeroAppFixture : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void StartWithHero(const char* tag, int level) {
        ASSERT_NO_FATAL_FAILURE(Start(tag));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        hero = subject_test_support::MakeHero(level);
        App()->setLeadHero(hero);
        TakeFrames();
    }
    void TearDown() override {
        if (App()) App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
        hero.reset();
        Tessarine::TipInfoLayer::purgeData();
        ReleaseApp();
        Stop();
    }

    // ChgCurrency sets the amount.
    void Hold(int copper, int gold) {
        hero->ChgCurrency(Tessarine::MoneyClassify_Copper, copper, false, false, false, false);
        hero->ChgCurrency(Tessarine::MoneyClassify_Gold, gold, false, false, false, false);
    }
    // The open box's text ("" without one); the box is closed.
    std::string TakeBox() {
        using Tessarine::MessageLayer;
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        MessageLayer* box =
            running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
        if (!box) return "";
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(MessageLayer::kTagContent));
        const std::string text = label && label->getString() ? label->getString() : "(none)";
        box->onCloseMessageBox(MessageLayer::kResultSecond);
        return text;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

}  // namespace reward_subjects_test_support
