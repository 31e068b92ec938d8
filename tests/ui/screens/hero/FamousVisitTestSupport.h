#pragma once
// The visit page tests: the famous fixture with what visits read. 纪晓岚
// (quality 3) may meet 戚继光 and 林则徐 (neither acquainted) and bring the
// jade; 曾国藩 (quality 4) may meet only 纪晓岚 (acquainted) and bring the
// jade and the lute. Both visit for 300 s, gain 30 relation and cost 5 gold
// a started minute. The visit texts come from the bundle's configuration;
// the page is built from the bundle inside the roster dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FamousDetailTestSupport.h"
#include "FamousTestSupport.h"
#include "net/NetFrame.h"
#include "net/packets/FamousPackets.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousVisitLayer.h"

namespace famous_visit_test_support {

using namespace famous_test_support;

// The configuration texts of visits, as the bundle has them.
inline std::vector<std::string> VisitTextKeys() {
    return {"Record/talk0/words0",
            "Record/talk1/words1",
            "Record/talk2/words2",
            "Record/talk3/words3",
            "Record/talk4/words4",
            "Record/talk5/words5",
            "Visit/famousget/talk/Words0",
            "Visit/famousget/talk1/Words1",
            "Visit/famoussuccess/talk/Words0",
            "Visit/famoussuccess/talk1/Words1",
            "Visit/famoussuccess/talk3/Words3",
            "Visit/famousfail/talk/Words0",
            "Visit/famousfail/talk1/Words1",
            "VisitScene/talk0/famous0",
            "VisitScene/talk1/famous1",
            "VisitScene/talk2/famous2",
            "famous/FamousTalk/words0",
            "famous/FamousFailTalk/words1",
            "famous/FamousGet/words3"};
}

class VisitFixture : public FamousFixture {
protected:
    typedef Tessarine::CFamousVisitLayer V;
    static constexpr unsigned int kVisitSeconds = 300;
    static constexpr unsigned int kGoldPerMinute = 5;
    static constexpr unsigned int kRelationGain = 30;

    void SetUp() override {
        FamousFixture::SetUp();
        if (HasFatalFailure()) return;
        kdx_singlebyte::XmlParse bundleConfig;
        ASSERT_TRUE(Tessarine::LoadXmlFromFile(bundleConfig, "config/rn_client.xml", true, false));
        for (const std::string& key : VisitTextKeys())
            app->getConfig().AddAttribEx(key.c_str()) = bundleConfig.FindAttribValueEx(key.c_str());
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, famous_detail_test_support::GiftItemTable()));

        Tessarine::FamousAttribute& ji = edit(kJi);
        ji.FamousGuids = {FamousGuid(kQi), FamousGuid(kLin)};
        ji.GoodsVect.assign(1, Tessarine::FamousGoods());
        ji.GoodsVect[0].goodguid = itemGuid(famous_detail_test_support::kJade);
        Tessarine::FamousAttribute& zeng = edit(kZeng);
        zeng.FamousGuids = {FamousGuid(kJi)};
        zeng.GoodsVect.assign(2, Tessarine::FamousGoods());
        zeng.GoodsVect[0].goodguid = itemGuid(famous_detail_test_support::kJade);
        zeng.GoodsVect[1].goodguid = itemGuid(famous_detail_test_support::kLute);
        for (Tessarine::FamousAttribute* record : {&ji, &zeng}) {
            record->nTime = kVisitSeconds;
            record->nVisitAddSpeedGold = kGoldPerMinute;
            record->Relation = kRelationGain;
        }
        speedKeys.clear();
    }
    void TearDown() override {
        for (const std::string& key : speedKeys)
            if (app) app->getProfile().AddAttribEx(key.c_str()) = "0";
        page = nullptr;
        FamousFixture::TearDown();
        items.reset();
    }

    static Tessarine::FamousAttribute& edit(unsigned int id) {
        return *const_cast<Tessarine::FamousAttribute*>(person(id));
    }
    static _GUID itemGuid(unsigned int id) {
        return _String2Guid(famous_detail_test_support::ItemGuidText(id).c_str());
    }
    // The profile key of a person's speed-up question; cleared after the test.
    std::string speedKey(unsigned int id) {
        const std::string key = "Affirm/Cfamous/VisitSpeed/flg" + std::to_string(id);
        speedKeys.push_back(key);
        return key;
    }

    // The roster on its visit tab with the visit page shown.
    V* openPage() {
        if (!open()) return nullptr;
        screen->btnTabNotMake(nullptr);
        page = screen->getVisitLayer();
        if (!page)
            page = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<V>(F::kVisitLayoutPath,
                                                                                      screen);
        if (!page) return nullptr;
        page->setVisible(true);
        frame(0.0f);
        takeFrames();
        return page;
    }

    // A visit the server started: the model first, then the page.
    void startVisit(unsigned int id, unsigned int type, unsigned int result, unsigned int amount = 0,
                    _GUID goods = _GUID()) {
        unsigned int event = type, success = result, who = id, money = amount;
        ASSERT_TRUE(famousOf().VisitStartSuccess(event, success, who, money, goods, 0)) << id;
        page->VisitStart(type, result, id, amount, goods, 0);
    }

    // The visit requests sent since the last call: (person, kind).
    std::vector<std::pair<unsigned int, unsigned int>> visitRequests() {
        std::vector<std::pair<unsigned int, unsigned int>> out;
        for (const std::vector<unsigned char>& frame : takeFrames()) {
            if (frame.size() < Tessarine::c_NetFrameHeaderSize) continue;
            const unsigned short id = Tessarine::NetFrameId(frame.data());
            if (id != Tessarine::CFamousPersonSubject::c_VisitPacket) continue;
            Tessarine::NetReadStream in(frame.data(), static_cast<unsigned long>(frame.size()));
            Tessarine::NetPacket_FamousVisit packet(id);
            EXPECT_TRUE(packet.OnRead(in) && !in.error);
            out.push_back(std::make_pair(packet.famousId, packet.kind));
        }
        return out;
    }

    cocos2d::CCNode* cardOf(unsigned int id) { return page ? page->getCard(id) : nullptr; }
    cocos2d::CCNode* partOf(unsigned int id, int tag) {
        cocos2d::CCNode* card = cardOf(id);
        return card ? Tessarine::NodeUtil::getDeepChildByTag(card, tag) : nullptr;
    }
    bool partShown(unsigned int id, int tag) {
        cocos2d::CCNode* part = partOf(id, tag);
        return part && part->isVisible();
    }
    Tessarine::TimeCountCtl* timerOf(unsigned int id) {
        return dynamic_cast<Tessarine::TimeCountCtl*>(partOf(id, V::kCardTimerTag));
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::vector<std::string> speedKeys;
    V* page = nullptr;
};

}  // namespace famous_visit_test_support
