#pragma once
// Shared by the fuzzers whose packets reach screens of the town: the sample
// bundle's main game layer on a plain main scene, entered once with a lead
// hero of the sample world. The screens a fuzzer opens are built once; each
// input then starts from what the set-up left: the hero's values, wallets,
// pets and subject pages are put back through the hero's own setters (as a
// server resending them would), and what an input stacked over the screens,
// its boxes and its toast are put away. Only an input that took one of the
// screens away pays for building them again. A screen that is not shown
// again after each input may keep what an input drew on it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "GameFrameRecords.h"
#include "ShownDigest.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "net/packets/ScenePackets.h"
#include "platform/StartupRegistrations.h"
#include "subject/QMSubject.h"
#include "tables/AttributeContent.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMChat.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace fuzz_support {

// The main scene is a plain scene holding a main game layer built from the
// sample bundle's layout.
class TownHooks : public Tessarine::MainSceneHooks {
public:
    cocos2d::CCScene* createMainScene(const Tessarine::NetPacket_EnterScene&) override {
        cocos2d::CCScene* scene = cocos2d::CCScene::create();
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CMainGameLayer>(
            "ui/config/ui_config_main.xml", scene);
        return scene;
    }
};

// Switches the application into the sample town with the lead hero it holds.
inline bool EnterTown(Tessarine::AppDelegate* app) {
    Tessarine::NetPacket_EnterScene entry(44);
    entry.sceneName = "town1";
    app->SwitchTo_GameMainScene(entry, false);
    RunFrame();
    return app->getMainGameLayer() != nullptr;
}

// The application enters the town once, with a lead hero of the sample world.
inline Tessarine::AppDelegate* EnterTownOnce(const char* fuzzer) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    Tessarine::RunStartupRegistrations();
    Tessarine::theAtt.LoadAllAttribute();
    Tessarine::theAtt.initGlobalDatabase();
    Tessarine::RegisterGamePacketHandlers();
    Tessarine::AppDelegate* app = MakeCapturingApp();
    static TownHooks hooks;
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = Tessarine::QMHeroUnit::make();
    if (!hero->PrepareLoad(static_cast<Tessarine::ProfessionClassify>(1))) return app;
    app->setLeadHero(hero);
    const bool built = EnterTown(app);
    std::fprintf(stderr, "%s: main game layer %s\n", fuzzer, built ? "built" : "missing");
    return app;
}

// Closes every dialog of the layer's UI stack and the boxes the packets
// opened, then runs a frame.
inline void PutAwayUI(Tessarine::CMainGameLayer* layer) {
    while (!layer->getUIStack().empty()) layer->closeTopmostUI();
    PutAwayBoxes();
    RunFrame();
}

// The dialogs a fuzzer opened at set-up, bottom first. After an input the
// dialogs it stacked on top are closed, and what it added to the layer or the
// scene goes (a dialog the layer keeps for later included); when it closed or
// moved one of the set-up's dialogs, all are closed and opened again by the
// fuzzer's own function.
class ScreenStack {
public:
    static constexpr double kSettleSeconds = 12.0;

    typedef std::function<void(Tessarine::CMainGameLayer*)> Opener;

    // reshow: open is cheap once the dialogs are built, and runs again after
    // an input that left the screens showing something else than the set-up
    // did, so what they show comes from the put-back models again.
    void Open(Tessarine::CMainGameLayer* layer, const Opener& open, bool reshow = false) {
        open_ = open;
        reshow_ = reshow;
        open_(layer);
        Remember(layer);
    }

    // A cheaper way than opening again to make the screens show the put-back
    // models: tried first.
    void SetRefresh(const std::function<void()>& refresh) { refresh_ = refresh; }

    // The set-up's last step: one run with no input, so the first input
    // finds the screens as every later one does. The screens are taken as
    // the refresh leaves them: opened again and then refreshed they may
    // show otherwise (the guild's academy writes one label of the hall's),
    // and taken that way every input was found changed and opened them all
    // again.
    void Settled(Tessarine::CMainGameLayer* layer) {
        StartInputClock();
        RunFrame();
        PutBack(layer);
        if (refresh_) {
            refresh_();
            Settle();
        }
        shown_ = Shown();
    }

    // True when the screens had to be built again.
    bool PutBack(Tessarine::CMainGameLayer* layer) {
        PutAwayBoxes();
        const std::vector<Tessarine::CMainGameLayer::ui_stack_info>& stack = layer->getUIStack();
        bool kept = stack.size() >= base_.size();
        for (size_t i = 0; kept && i < base_.size(); ++i)
            kept = stack[i].node == base_[i].node && stack[i].mask == base_[i].mask &&
                   stack[i].fullscreen == base_[i].fullscreen;
        if (kept) {
            while (layer->getUIStack().size() > base_.size()) layer->closeTopmostUI();
            RemoveAdded(layer, layer, layerChildren_);
            RemoveAdded(layer, cocos2d::CCDirector::sharedDirector()->getRunningScene(), sceneChildren_);
            // The screens are compared settled, as the set-up left them.
            Settle();
            if (reshow_ && Shown() != shown_) {
                if (refresh_) {
                    refresh_();
                    Settle();
                }
                if (!refresh_ || Shown() != shown_) {
                    open_(layer);
                    if (refresh_) refresh_();
                    Settle();
                }
            }
            return false;
        }
        PutAwayUI(layer);
        Open(layer, open_, reshow_);
        Settle();
        return true;
    }

    // The corners a closed dialog gives back slide in after a pause: one
    // long frame lets them arrive, and ends what else the screens started.
    // What still runs then are animations they loop; those are stopped, as
    // each input would find them at another point. Nothing is drawn: the
    // input's last frame drew what it left, and the put-back screens are the
    // set-up's.
    static void Settle() {
        RunUndrawnFrame(kSettleSeconds);
        cocos2d::CCDirector::sharedDirector()->getActionManager()->removeAllActions();
    }

private:
    typedef std::vector<cocos2d::CCNode*> Children;

    static Children ChildrenOf(cocos2d::CCNode* node) {
        Children out;
        cocos2d::CCArray* children = node ? node->getChildren() : nullptr;
        for (unsigned i = 0; children && i < children->count(); ++i)
            out.push_back(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)));
        return out;
    }

    static void RemoveAdded(Tessarine::CMainGameLayer* layer, cocos2d::CCNode* parent, const Children& known) {
        for (cocos2d::CCNode* child : ChildrenOf(parent)) {
            if (std::find(known.begin(), known.end(), child) != known.end()) continue;
            layer->removeExistLayer(child);
            if (child->getParent() == parent) parent->removeChild(child, true);
        }
    }

    // What the set-up's dialogs show, their hidden nodes as hidden: a page
    // not shown keeps what an input left on it (the guild list's page dots
    // stay made once a long list came), and compared whole it made every
    // later input open the screens again.
    uint64_t Shown() const {
        uint64_t digest = 0;
        for (const Tessarine::CMainGameLayer::ui_stack_info& entry : base_)
            digest = digest * 31 + ShownDigest::Of(entry.node, true);
        return digest;
    }

    void Remember(Tessarine::CMainGameLayer* layer) {
        base_ = layer->getUIStack();
        layerChildren_ = ChildrenOf(layer);
        sceneChildren_ = ChildrenOf(cocos2d::CCDirector::sharedDirector()->getRunningScene());
    }

    Opener open_;
    std::function<void()> refresh_;
    bool reshow_ = false;
    // What the screens showed when the set-up was done.
    uint64_t shown_ = 0;
    std::vector<Tessarine::CMainGameLayer::ui_stack_info> base_;
    Children layerChildren_;
    Children sceneChildren_;
};

// What the set-up left in the lead hero, put back after every input through
// the setters the packets use, so the screens following the hero hear of it.
// Subjects read back the page they wrote at set-up.
class HeroState {
public:
    // extra: subjects the hero holds outside its subject list.
    void Take(Tessarine::QMHeroUnit& hero,
              const std::vector<stl::shared_ptr<Tessarine::QMSubject>>& extra = {}) {
        level_ = hero.attribute ? hero.attribute->Level : 0;
        std::memcpy(currencies_, hero.currencies, sizeof(currencies_));
        std::memcpy(values_, hero.singleValues, sizeof(values_));
        std::memcpy(values64_, hero.singleValues64, sizeof(values64_));
        fashion_ = hero.fashionClassify;
        for (unsigned k = 0; k < Tessarine::Wallet_Count; ++k) {
            wallets_[k].clear();
            if (const stl::shared_ptr<Tessarine::QMWallet>& wallet = hero.wallets[k])
                for (unsigned long slot = 0; slot < wallet->get_SlotCount(); ++slot)
                    wallets_[k].push_back((*wallet)[slot]);
        }
        pets_.clear();
        for (const stl::shared_ptr<Tessarine::QMPetUnit>& pet : hero.pets) pets_.push_back(PetRow{pet, Fields(*pet)});
        for (int k = 0; k < Tessarine::QMHeroUnit::kChatCount; ++k)
            chats_[k] = hero.chats[k] ? hero.chats[k]->messages : Messages();
        subjectCount_ = hero.subjectList.size();
        pages_.clear();
        std::vector<stl::shared_ptr<Tessarine::QMSubject>> subjects = hero.subjectList;
        subjects.insert(subjects.end(), extra.begin(), extra.end());
        for (const stl::shared_ptr<Tessarine::QMSubject>& subject : subjects) {
            std::unique_ptr<Page> page(new Page);
            page->subject = subject;
            page->node.m_NameText.name = subject->get_SubjectName();
            subject->SerializeXml(page->node, 0, 0);
            pages_.push_back(std::move(page));
        }
    }

    void PutBack(Tessarine::QMHeroUnit& hero) {
        using namespace Tessarine;
        if (hero.attribute) hero.attribute->Level = level_;
        for (int k = 0; k < MoneyClassify_Count; ++k)
            if (hero.currencies[k] != currencies_[k])
                hero.ChgCurrency(static_cast<MoneyClassify>(k), currencies_[k], false, false, false, false);
        for (int i = 0; i < QMHeroUnit::kSingleValueCount; ++i)
            if (hero.singleValues[i] != values_[i])
                hero.ModifySingleValue(static_cast<SingleValueClassify>(QMHeroUnit::kSingleValueFirst + i), values_[i],
                                       false, true);
        for (int i = 0; i < QMHeroUnit::kSingleValue64Count; ++i)
            if (hero.singleValues64[i] != values64_[i])
                hero.ModifySingleValueUint64(static_cast<SingleValueUint64Classify>(i + 1), values64_[i], false);
        hero.fashionClassify = fashion_;
        for (unsigned k = 0; k < Wallet_Count; ++k) {
            const stl::shared_ptr<QMWallet>& wallet = hero.wallets[k];
            if (!wallet) continue;
            // A wallet holding more goods than the set-up's slots refuses to
            // shrink, and those beyond them stayed for later inputs.
            for (unsigned long slot = wallets_[k].size(); slot < wallet->get_SlotCount(); ++slot)
                if ((*wallet)[slot]) wallet->DelSlot(slot, WalletSynch_Notify);
            if (wallet->get_SlotCount() != wallets_[k].size()) wallet->ResizeSlot(wallets_[k].size(), WalletSynch_Notify);
            for (unsigned long slot = 0; slot < wallets_[k].size() && slot < wallet->get_SlotCount(); ++slot)
                if ((*wallet)[slot] != wallets_[k][slot]) wallet->SwapItem(slot, wallets_[k][slot], WalletSynch_Notify);
        }
        PutBackPets(hero);
        // The kept messages: a chat keeps its last 30, and the chunks of its
        // queue come and go out of step with them, so an input adding
        // messages to a full chat left one more or one fewer allocation
        // behind, and libFuzzer scanned the heap for a leak after it.
        for (int k = 0; k < QMHeroUnit::kChatCount; ++k)
            if (hero.chats[k] && !SameMessages(hero.chats[k]->messages, chats_[k])) hero.chats[k]->messages = chats_[k];
        for (const std::unique_ptr<Page>& page : pages_) page->subject->SerializeXml(page->node, 1, 0);
        if (hero.subjectList.size() != subjectCount_ && !warned_) {
            // Subjects never leave a hero: one an input enabled stays for the rest.
            std::fprintf(stderr, "fuzz: an input enabled a subject; it stays for later inputs\n");
            warned_ = true;
        }
    }

private:
    typedef std::deque<Tessarine::QMBaseChat::PrivateMsgUnit> Messages;

    static bool SameMessages(const Messages& a, const Messages& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].self != b[i].self || !(a[i].name == b[i].name) || !(a[i].text == b[i].text) ||
                a[i].voiceId != b[i].voiceId || a[i].voice != b[i].voice || a[i].voiceLength != b[i].voiceLength ||
                a[i].vipLevel != b[i].vipLevel)
                return false;
        return true;
    }

    struct PetFields {
        unsigned exp, level, quality, growthSum, stars, strength, intelligence, muscle, carried, egg;
        int dans[Tessarine::QMPetUnit::kDanSlotCount];
        const Tessarine::PetAttribute* record;
        bool operator==(const PetFields& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }
    };
    struct PetRow {
        stl::shared_ptr<Tessarine::QMPetUnit> pet;
        PetFields fields;
    };
    struct Page {
        stl::shared_ptr<Tessarine::QMSubject> subject;
        kdx_singlebyte::XmlNode node;
    };

    static PetFields Fields(const Tessarine::QMPetUnit& pet) {
        PetFields f;
        std::memset(&f, 0, sizeof(f));
        f.exp = pet.exp;
        f.level = pet.level;
        f.quality = pet.quality;
        f.growthSum = pet.growthSum;
        f.stars = pet.stars;
        f.strength = pet.strengthGrowth;
        f.intelligence = pet.intelligenceGrowth;
        f.muscle = pet.muscleGrowth;
        f.carried = pet.carried;
        f.egg = pet.eggId;
        for (unsigned i = 0; i < Tessarine::QMPetUnit::kDanSlotCount; ++i) f.dans[i] = pet.danSlots[i];
        f.record = pet.petAttribute;
        return f;
    }

    static void Assign(Tessarine::QMPetUnit& pet, const PetFields& f) {
        pet.exp = f.exp;
        pet.level = f.level;
        pet.quality = f.quality;
        pet.growthSum = f.growthSum;
        pet.stars = f.stars;
        pet.strengthGrowth = f.strength;
        pet.intelligenceGrowth = f.intelligence;
        pet.muscleGrowth = f.muscle;
        pet.carried = f.carried;
        pet.eggId = f.egg;
        for (unsigned i = 0; i < Tessarine::QMPetUnit::kDanSlotCount; ++i) pet.danSlots[i] = f.dans[i];
        pet.petAttribute = f.record;
    }

    // The same pet objects come back, so screens holding one keep it.
    void PutBackPets(Tessarine::QMHeroUnit& hero) {
        bool same = hero.pets.size() == pets_.size();
        for (size_t i = 0; same && i < pets_.size(); ++i)
            same = hero.pets[i] == pets_[i].pet && Fields(*pets_[i].pet) == pets_[i].fields;
        if (same) return;
        while (!hero.pets.empty()) hero.Del_Pet(hero.pets.back());
        for (const PetRow& row : pets_) {
            Assign(*row.pet, row.fields);
            hero.Pet_Add(row.pet, false);
        }
    }

    int level_ = 0;
    int32_t currencies_[Tessarine::MoneyClassify_Count] = {};
    uint32_t values_[Tessarine::QMHeroUnit::kSingleValueCount] = {};
    unsigned long long values64_[Tessarine::QMHeroUnit::kSingleValue64Count] = {};
    unsigned fashion_ = 0;
    std::vector<stl::shared_ptr<Tessarine::QMGoods>> wallets_[Tessarine::Wallet_Count];
    std::vector<PetRow> pets_;
    std::vector<std::unique_ptr<Page>> pages_;
    size_t subjectCount_ = 0;
    bool warned_ = false;
    Messages chats_[Tessarine::QMHeroUnit::kChatCount];
};

}  // namespace fuzz_support
