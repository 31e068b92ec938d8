/*
 * Plays a configured comic page by page and then hands over to role creation. The scene builds one
 * page layer at a time from its layout, and the layer reads its steps and plays each one's
 * animation and sound. The end of an animation starts the talk label, the end of its typing starts
 * a timer, and the timer or a tap plays the next step. Past the last step the layer has itself
 * replaced by the next page, so a page can be taken away by a call that it made itself.
 */
#include "ui/screens/entry/NewbieComicScene.h"

#include "app/AppDelegate.h"
#include "base/XmlParse.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "tables/CsvReader.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/layout/UIXMLMgr.h"

namespace newbiecomicscene_detail {

const char* const kPagesKey = "NewbieCommic";
const char* const kPageLayoutFormat = "NewbieCommic/Layer%d";
const char* const kPageNodeFormat = "NewbieCommicLayer%d";
const char* const kActionFormat = "%s/Action%d";
const char* const kSoundFormat = "%s/Sound%d";
const char* const kLoginMusicKey = "LoginScene/Music";

kdx_singlebyte::XmlParse* Config() {
    Tessarine::AppDelegate* app = Tessarine::sharedAppDelegate();
    return app ? &app->getConfig() : nullptr;
}

// Empty when there is no application to hold a configuration, so callers test for an empty string
// and not for null.
kdx_singlebyte::XString ConfigValue(const char* key) {
    kdx_singlebyte::XmlParse* config = Config();
    return config ? config->FindAttribValueEx(key) : kdx_singlebyte::XString();
}

}  // namespace newbiecomicscene_detail

namespace Tessarine {

// ---- NewbieComicLayer ----

NewbieComicLayer::NewbieComicLayer() : m_nPage(0), m_nStep(0), m_pTalkLabel(nullptr), m_bWait(true) {
    setTouchFlags(kTouchFlags);
}

NewbieComicLayer::~NewbieComicLayer() {
    // The label is made to forget this layer, so that a label kept alive by another reference has
    // no callback into a destroyed object.
    if (m_pTalkLabel) m_pTalkLabel->setListener(nullptr, nullptr);
}

cocos2d::SEL_MenuHandler NewbieComicLayer::getMenuSelectorFunc(const char*) {
    return nullptr;
}

// Null for a step outside the page, and also for a step whose node the layout lacks, since
// initialize stores the result of the lookup as it is.
cocos2d::CCNode* NewbieComicLayer::getStepNode(int step) const {
    if (step < 0 || static_cast<size_t>(step) >= m_vStepNodes.size()) return nullptr;
    return m_vStepNodes[static_cast<size_t>(step)];
}

// Fills three parallel vectors, index s of each belonging to step s, and starts step 0. The scene
// must have stored the layer as its current page before this call, because a page without steps
// moves on to the next page from inside it.
bool NewbieComicLayer::initialize(int page) {
    using namespace newbiecomicscene_detail;
    m_nPage = page;
    kdx_singlebyte::XString pageNode;
    pageNode.Format(kPageNodeFormat, page);
    kdx_singlebyte::XmlParse* config = Config();
    kdx_singlebyte::XmlNode* node = config ? config->FindFirstNodeEx(pageNode.c_str()) : nullptr;
    if (!node) return false;

    m_vStepNodes.clear();
    m_vActions.clear();
    m_vSounds.clear();
    // The attributes come in pairs, one pair per step; the node's attribute
    // count is bounded by what the configuration file could hold.
    const size_t steps = node->m_Attribs.size() / 2;
    // Action0, Sound0, Action1 and Sound1 are four attributes, so 4 / 2 gives steps 0 and 1; a
    // fifth attribute would add no step. The values are looked up by name, so their numbers have
    // to run from 0 without a gap.
    if (steps >= 1) {
        for (size_t s = 0; s < steps; ++s) {
            const int step = static_cast<int>(s);
            kdx_singlebyte::XString key;
            key.Format(kActionFormat, pageNode.c_str(), step);
            m_vActions.push_back(config->FindAttribValueEx(key.c_str()));
            key.Format(kSoundFormat, pageNode.c_str(), step);
            m_vSounds.push_back(config->FindAttribValueEx(key.c_str()));
            m_vStepNodes.push_back(getChildByTag(kTagStepBase + step));
        }
    }

    m_pTalkLabel = dynamic_cast<CTalkLabel*>(getChildByTag(kTagTalkLabel));
    if (m_pTalkLabel) m_pTalkLabel->setListener(this, callfuncO_selector(NewbieComicLayer::stopTalkcallback));

    m_nStep = 0;
    PlayStep(0);
    return true;
}

void NewbieComicLayer::PlayStep(int step) {
    using namespace newbiecomicscene_detail;
    // A tap can arrive while the advance timer is still waiting. If the timer were left running,
    // it could fire during the new step's animation, find the previous text still finished and
    // skip that step.
    unschedule(schedule_selector(NewbieComicLayer::updateLabel));
    AppDelegate* app = sharedAppDelegate();
    if (app) app->StopAllSounds();

    if (step < 0 || step >= getStepCount()) {
        ++m_nPage;
        // The page is taken away below while this call still runs on it.
        retain();
        // The scene holding this page, also while it is still being made and
        // the application does not know it yet.
        NewbieComicScene* scene = dynamic_cast<NewbieComicScene*>(getParent());
        ShowLayerOn(scene, m_nPage);
        // Balances the retain above, but later, when the pool drains. By then the tap, timer or
        // initialize call that led here has returned and no longer uses the layer.
        autorelease();
        return;
    }

    cocos2d::CCNode* node = getStepNode(step);
    const kdx_singlebyte::XString& text = m_vActions[static_cast<size_t>(step)];
    // Such a step also plays no sound, as the sound is started further down, and
    // callbackAnimationEnd does not run for it.
    if (!node || text.IsEmpty()) return;
    cocos2d::CCAction* action = UIXMLMgr::sharedUIXMLMgr()->createActionFromString(text, node);
    if (!action) {
        kdx_singlebyte::XString pageNode;
        pageNode.Format(kPageNodeFormat, m_nPage);
        cocos2d::CCLog("UIXMLMgr::createActionFromString: cannot create action for node=[%s -- %d]",
                       pageNode.c_str(), step);
        return;
    }
    // An endless animation never ends, so nothing can follow it: it runs on
    // its own (in a sequence it would count as over at once).
    cocos2d::CCFiniteTimeAction* finite = dynamic_cast<cocos2d::CCFiniteTimeAction*>(action);
    if (dynamic_cast<cocos2d::CCRepeatForever*>(action)) finite = nullptr;
    cocos2d::CCAction* run = action;
    if (finite) {
        // The callback after the step's own action is what opens taps and starts the text, so a
        // page relies on step 0 having an action that ends.
        run = cocos2d::CCSequence::create(
            finite,
            cocos2d::CCCallFunc::create(this, callfunc_selector(NewbieComicLayer::callbackAnimationEnd)),
            nullptr);
    }
    if (run) {
        run->setTag(step);
        node->runAction(run);
    }
    const kdx_singlebyte::XString& sound = m_vSounds[static_cast<size_t>(step)];
    if (app && !sound.IsEmpty()) app->PlaySound(sound.c_str(), false);
}

kdx_singlebyte::XString NewbieComicLayer::PageText(int page) {
    // The list keeps its title row as row 0, so page p is row p + 1. The
    // table loader fills it without a lock: read only once it is published.
    if (!theAtt.isGlobalDatabaseLoaded()) return kdx_singlebyte::XString();
    const ComicDes* row = ClampedCSVRow(theAtt.comicDescs, static_cast<long>(page) + 1);
    return row ? row->text : kdx_singlebyte::XString();
}

void NewbieComicLayer::callbackAnimationEnd() {
    // Nothing sets this back, so in the later steps of the page a tap counts even while an
    // animation runs. The next page is a new layer and waits again.
    m_bWait = false;
    if (!m_pTalkLabel) return;
    m_pTalkLabel->talkNext = true;
    m_pTalkLabel->setString(PageText(m_nPage).c_str());
}

void NewbieComicLayer::stopTalkcallback(cocos2d::CCObject*) {
    // Dropping a pending timer first makes the delay count from the latest end of typing.
    unschedule(schedule_selector(NewbieComicLayer::updateLabel));
    scheduleOnce(schedule_selector(NewbieComicLayer::updateLabel), kAdvanceSeconds);
}

void NewbieComicLayer::updateLabel(float) {
    if (!m_pTalkLabel || !m_pTalkLabel->finished) return;
    PlayStep(++m_nStep);
}

unsigned int NewbieComicLayer::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int type,
                                                    cocos2d::CCTouch*) {
    // Worked out first, because the back key and a step past the end can both take this layer off
    // the scene.
    const unsigned int taken = type & getTouchFlags();
    if (type == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack)) {
        keyBackClicked();
        return taken;
    }
    if (type != static_cast<unsigned int>(cocos2d::kCCTouchEventClick) || m_bWait) return taken;
    // A tap during the typing stops the label, and a tap after it plays the next step: from step
    // 0, ++m_nStep passes 1. Without a label each tap goes straight on.
    if (!m_pTalkLabel || m_pTalkLabel->finished)
        PlayStep(++m_nStep);
    else
        m_pTalkLabel->stopTalk();
    return taken;
}

void NewbieComicLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(false);
}

void NewbieComicLayer::ShowLayer(int page) {
    AppDelegate* app = sharedAppDelegate();
    ShowLayerOn(app ? dynamic_cast<NewbieComicScene*>(app->getNewbieComicScene()) : nullptr, page);
}

void NewbieComicLayer::ShowLayerOn(NewbieComicScene* scene, int page) {
    using namespace newbiecomicscene_detail;
    AppDelegate* app = sharedAppDelegate();
    // The old page goes in either case. With three pages, 0 to 2 are then built on the scene,
    // while 3, or a negative number, opens role creation. A valid page without a scene shows
    // nothing.
    if (scene) scene->removeComicLayer();
    if (page >= 0 && page < NewbieComicScene::PageCount()) {
        if (scene) scene->switch_NewbieComicLayer(page);
        return;
    }
    if (!app) return;
    app->SwitchTo_RoleCreationScene();
    app->PlayMusic(ConfigValue(kLoginMusicKey).c_str(), true);
}

// ---- NewbieComicScene ----

NewbieComicScene::NewbieComicScene() : m_pComicLayer(nullptr) {
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

NewbieComicScene::~NewbieComicScene() {}

NewbieComicScene* NewbieComicScene::create() {
    NewbieComicScene* scene = new NewbieComicScene();
    if (scene->init()) {
        scene->autorelease();
        return scene;
    }
    cocos2d::CCReleaseFailedInit(scene);
    return nullptr;
}

bool NewbieComicScene::init() {
    if (!cocos2d::CCScene::init()) return false;
    if (AppDelegate* app = sharedAppDelegate()) app->StopPlayMusic();
    // A page that cannot be shown is logged; the scene stays, and the back key leaves it.
    switch_NewbieComicLayer(0);
    return true;
}

// Each attribute of the node counts as one page: Layer0, Layer1 and Layer2 give 3, so pages 0 to 2
// pass the range checks.
int NewbieComicScene::PageCount() {
    kdx_singlebyte::XmlParse* config = newbiecomicscene_detail::Config();
    kdx_singlebyte::XmlNode* node =
        config ? config->FindFirstNodeEx(newbiecomicscene_detail::kPagesKey) : nullptr;
    return node ? static_cast<int>(node->m_Attribs.size()) : 0;
}

kdx_singlebyte::XString NewbieComicScene::PageLayout(int page) {
    kdx_singlebyte::XString key;
    key.Format(newbiecomicscene_detail::kPageLayoutFormat, page);
    return newbiecomicscene_detail::ConfigValue(key.c_str());
}

bool NewbieComicScene::switch_NewbieComicLayer(int page) {
    if (page < 0 || page >= PageCount()) return false;
    const kdx_singlebyte::XString layout = PageLayout(page);
    NewbieComicLayer* layer =
        layout.IsEmpty()
            ? nullptr
            : UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<NewbieComicLayer>(layout.c_str(), this);
    if (!layer) {
        cocos2d::CCLog("NewbieComicScene::init() failed: failed to create NewbieComicLayer");
        return false;
    }
    // Stored before initialize, because a page without steps replaces itself from inside that
    // call: removeComicLayer must find this layer there, and the members then already hold the
    // newer page when initialize returns.
    m_pComicLayer = layer;
    layers[GLSLC_MainLayer] = layer;
    if (!layer->initialize(page)) {
        removeComicLayer();
        cocos2d::CCLog("NewbieComicScene::init() failed: failed to create NewbieComicLayer");
        return false;
    }
    return true;
}

void NewbieComicScene::removeComicLayer() {
    NewbieComicLayer* layer = m_pComicLayer;
    // The members are cleared before the removal, so that code run by the layer's exit sees a
    // scene without a page. The cleanup stops the page's actions and timers, so a waiting
    // updateLabel does not fire for it.
    m_pComicLayer = nullptr;
    layers[GLSLC_MainLayer] = nullptr;
    if (layer) layer->removeFromParentAndCleanup(true);
}

unsigned int NewbieComicScene::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int type,
                                                    cocos2d::CCTouch*) {
    // Reached only when no page took the key: the comic stopped at a page
    // that could not be shown.
    const unsigned int taken = type & getTouchFlags() & cocos2d::kCCTouchEventKeys;
    if (type == static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack) && !m_pComicLayer) {
        if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_LoginScene(false);
    }
    return taken;
}

}  // namespace Tessarine
