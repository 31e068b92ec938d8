/*
 * Fills a grid with one clickable cell per costume and keeps the rest of the wardrobe screen in
 * step with the chosen cell. A click goes from the cell's touch handler to the layer, which stores
 * the cell in m_pChosen and then refreshes the frames, the preview figure, the stat labels and the
 * button. Setup runs the same refreshes after the grid is filled, starting from the costume the
 * hero wears. Those refreshes read m_pChosen, so it must be set, or cleared, before they run.
 * Wearing and taking off go through the hero's fashion subject.
 */
#include "ui/screens/equip/FashionLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "subject/QMFashionSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StandFigure.h"
#include "ui/layout/UIXMLMgr.h"
#include "unit/FashionPacketHandlers.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace fashionlayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kStandAction = "待机";
const char* const kVipFormat = "VIP%d";
const char* const kBonusFormat = "+%d";
const char* const kValueFormat = "%d";
const char* const kNoRecordFormat = "load battle player err 时装不对 profession %d, fashion %d";

_AttributeList<FashionAttribute>& FashionTable() {
    return AttributeContent::__LoadAttributeList__<FashionAttribute>("db/FashionAttribute.xml");
}

// Empty when there is no app object, so callers test the result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

uint32_t ProfessionOf(const QMHeroUnit& hero) {
    return hero.attribute ? static_cast<uint32_t>(hero.attribute->Profession) : 0;
}

// The six stats shown, in label order, by their first number.
long StatOf(const BattleData& data, int index) {
    // The index is also the label offset: index 2 reads magic damage and lands in labels 1003 and
    // 1103. Index 5, like any other value outside 0..4, falls to the default and reads Critical,
    // so callers keep to 0..5.
    switch (index) {
        case 0: return data.PhysicDamage.x;
        case 1: return data.PhysicDefence.x;
        case 2: return data.MagicDamage.x;
        case 3: return data.MagicDefence.x;
        case 4: return data.MaxLife.x;
        default: return data.Critical.x;
    }
}

// The costume bonus the hero carries now: the best class the VIP level opens
// (records 2..4 hold the levels), of the hero's own profession, as the
// fashion subject adds it. None: null.
const FashionAttribute* CarriedBonus(const QMHeroUnit& hero) {
    _AttributeList<FashionAttribute>& table = FashionTable();
    const uint32_t vip = hero.get_SingleValue(SVC_Vip);
    // Record 1 is the fallback when the VIP level opens none of the bonus records.
    uint32_t id = 1;
    // Counts down so that the highest record the hero qualifies for wins. Suppose records 2, 3 and
    // 4 asked for levels 3, 6 and 9: at VIP 7 record 4 fails, record 3 passes and the search stops
    // there. The counter is unsigned, so the first record number must stay above 0 or the loop
    // could not end.
    for (uint32_t candidate = QMFashionSubject::c_LastBonusRecord; candidate >= QMFashionSubject::c_FirstBonusRecord;
         --candidate) {
        const FashionAttribute* record = table.FindAttribute(candidate);
        if (record && vip >= record->VipLevel) {
            id = candidate;
            break;
        }
    }
    const FashionAttribute* level = table.FindAttribute(id);
    if (!level) return nullptr;
    // The level record only supplies a costume number; the stats come from the record of that
    // number for the hero's own profession.
    return FindFashionRecord(ProfessionOf(hero), static_cast<uint32_t>(level->Fashion), false);
}

void SetLabel(cocos2d::CCNode* owner, int tag, const XString& text) {
    // A missing node, or one that is not a text label, is passed over, so a layout may leave
    // labels out.
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(owner, tag)))
        label->setString(text.c_str());
}

XString Formatted(const char* format, long value) {
    XString text;
    // The cast matches %d, which reads an int, while long can be wider on some platforms. The
    // format is translated first, so a translation must keep its single %d.
    text.Format(__language_translate_format_utf8(format), static_cast<int>(value));
    return text;
}

}  // namespace fashionlayer_detail

// ---- FashionUnitCtl ----

FashionUnitCtl::FashionUnitCtl()
    : enabled(true), listener(nullptr), listenerSelector(nullptr), chosen(false), fashion(nullptr) {
    // Adds the click flags to those the base already set. The touch handler answers with the event
    // masked by these flags, so a click is reported as taken only while they are present.
    setTouchFlags(getTouchFlags() | kClickTouchFlags);
}

FashionUnitCtl::~FashionUnitCtl() {}

FashionUnitCtl* FashionUnitCtl::create() {
    FashionUnitCtl* cell = new FashionUnitCtl();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool FashionUnitCtl::initAfterCreate() {
    return true;
}

bool FashionUnitCtl::getEnable() {
    return enabled;
}

void FashionUnitCtl::setEnable(bool enable) {
    enabled = enable;
}

void FashionUnitCtl::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector) {
    listener = target;
    listenerSelector = selector;
}

void FashionUnitCtl::SetUnit(const FashionAttribute* record) {
    using namespace fashionlayer_detail;
    // Keeps the pointer, not a copy, so the record must outlive the cell. With null, getFashion()
    // gives null and the layer treats the cell as having no costume.
    fashion = record;
    if (!record) return;
    SetLabel(this, kNameTag, record->Name);
    if (record->VipLevel > 0) SetLabel(this, kVipTag, Formatted(kVipFormat, static_cast<long>(record->VipLevel)));
}

void FashionUnitCtl::setChoose(bool choose) {
    chosen = choose;
    if (cocos2d::CCNode* plain = NodeUtil::getDeepChildByTag(this, kPlainFrameTag)) plain->setVisible(!choose);
    if (cocos2d::CCNode* lit = NodeUtil::getDeepChildByTag(this, kChosenFrameTag)) lit->setVisible(choose);
}

unsigned int FashionUnitCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event, cocos2d::CCTouch*) {
    // Taken before the listener runs: it may rebuild the list.
    const unsigned int taken = event & getTouchFlags();
    // Only an event equal to the click value calls the listener; other touch events are just
    // answered with the mask. A disabled cell, or one without a listener, still reports the click
    // as taken.
    if (event == static_cast<unsigned int>(cocos2d::kCCTouchEventClick) && getEnable() && listener &&
        listenerSelector)
        (listener->*listenerSelector)(this);
    return taken;
}

// ---- FashionLayer ----

const char* const FashionLayer::kLayoutPath = "ui/config/ui_config_fashion_layer.xml";
const char* const FashionLayer::kCellTemplate = "common_fashion_unit";

FashionLayer::FashionLayer() : m_pGrid(nullptr), m_pChosen(nullptr), m_pFigure() {}

FashionLayer::~FashionLayer() {
    removeFigure();
}

FashionLayer* FashionLayer::create() {
    FashionLayer* layer = new FashionLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void FashionLayer::removeFigure() {
    // May be called with no figure present, as setup, each redraw and the destructor all do. The
    // figure is detached before the reference is dropped, because afterwards this layer has no
    // pointer left to detach it with.
    if (!m_pFigure) return;
    m_pFigure->Detach();
    m_pFigure = nullptr;
}

bool FashionLayer::initAfterCreate() {
    m_pChosen = nullptr;
    removeFigure();
    m_pGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    // Needs m_pGrid from the line above, and clears m_pChosen, so the worn costume can be chosen
    // only after it.
    InitDatas();
    const stl::shared_ptr<QMHeroUnit> hero = fashionlayer_detail::LeadHero();
    if (!hero) return false;
    if (m_pGrid) {
        // Cells are filed under their costume number, so the hero's current number finds its cell.
        // If no cell matches, m_pChosen is null: no frame is lit, no figure is shown and all three
        // buttons are hidden.
        m_pChosen = dynamic_cast<FashionUnitCtl*>(m_pGrid->getUnitByTag(static_cast<int>(hero->fashionClassify)));
        updateChooseFrame();
        ShowActionShape();
        UpdateDatas();
        UpdateShowBTType();
    } else {
        cocos2d::CCLog("FashionLayer::initAfterCreate faild : cannot find node by tag[%d]", kGridTag);
    }
    return true;
}

void FashionLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
}

cocos2d::SEL_MenuHandler FashionLayer::getMenuSelectorFunc(const char* name) {
    // The base class is asked first, so a name it already handles cannot be redefined here.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCharge") == 0) return menu_selector(FashionLayer::btnChargeCallBack);
    if (std::strcmp(name, "btnDress") == 0) return menu_selector(FashionLayer::btnDressCallBack);
    if (std::strcmp(name, "btnUndress") == 0) return menu_selector(FashionLayer::btnUndressCallBack);
    return nullptr;
}

void FashionLayer::btnCloseCallback(cocos2d::CCObject*) {
    keyBackClicked();
}

void FashionLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void FashionLayer::btnChargeCallBack(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    AppDelegate::getSceneHooks()->openChargeInputDialog(app->getMainGameLayer());
}

void FashionLayer::btnDressCallBack(cocos2d::CCObject*) {
    const stl::shared_ptr<QMHeroUnit> hero = fashionlayer_detail::LeadHero();
    if (hero && hero->fashionSubject && m_pChosen && m_pChosen->getFashion())
        hero->fashionSubject->ChangeFashion(static_cast<unsigned int>(m_pChosen->getFashion()->Fashion));
    // The server's answer does not reach this screen: it shows the outcome it expects.
    ShowBTType(BT_Undress);
}

void FashionLayer::btnUndressCallBack(cocos2d::CCObject*) {
    const stl::shared_ptr<QMHeroUnit> hero = fashionlayer_detail::LeadHero();
    // Number 0 is the hero's own look, so taking a costume off is sent as a change to costume 0.
    if (hero && hero->fashionSubject) hero->fashionSubject->ChangeFashion(0);
    ShowBTType(BT_Dress);
}

void FashionLayer::btnFashionChoosedCallBack(cocos2d::CCObject* cell) {
    // Set first, since the four calls below all read it.
    m_pChosen = dynamic_cast<FashionUnitCtl*>(cell);
    updateChooseFrame();
    ShowActionShape();
    UpdateDatas();
    UpdateShowBTType();
}

void FashionLayer::InitDatas() {
    using namespace fashionlayer_detail;
    if (!m_pGrid) return;
    m_pGrid->clear();
    // Clearing the grid drops its cells, so the old choice must not be kept.
    m_pChosen = nullptr;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    const uint32_t profession = ProfessionOf(*hero);
    // The table is taken to hold every costume once for each of three professions. With 12 records
    // the numbers run 0..3; with 14 the division still gives 4 and the remainder is ignored.
    const uint32_t count = static_cast<uint32_t>(FashionTable().records.size()) / 3;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (uint32_t i = 0; i < count; ++i) {
        FashionUnitCtl* cell = mgr->createNodeFromCommonCtlName<FashionUnitCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        const FashionAttribute* record = FindFashionRecord(profession, i, false);
        if (!record) {
            XString text;
            text.Format(__language_translate_format_utf8(kNoRecordFormat), static_cast<int>(profession),
                        static_cast<int>(i));
            cocos2d::CCLog("%s", text.c_str());
            // A number without a record ends the list, so costume numbers must run without gaps
            // within a profession for all of them to appear.
            break;
        }
        cell->SetUnit(record);
        // The position is the current unit count, not i, so a cell skipped earlier leaves no hole
        // in the grid, while i still files the cell under its costume number.
        if (!m_pGrid->addUnit(cell, m_pGrid->getUnitCount(), i, false)) continue;
        cell->setListener(this, callfuncO_selector(FashionLayer::btnFashionChoosedCallBack));
    }
    // The costumes found before a gap still get their places.
    m_pGrid->placeUnits(true);
}

void FashionLayer::updateChooseFrame() {
    if (!m_pGrid) return;
    // Compares pointers, so at most one cell is lit, and a null choice turns every frame off.
    for (cocos2d::CCNode* node : m_pGrid->getUnits())
        if (FashionUnitCtl* cell = dynamic_cast<FashionUnitCtl*>(node)) cell->setChoose(cell == m_pChosen);
}

void FashionLayer::ShowActionShape() {
    using namespace fashionlayer_detail;
    // Done before the checks below, so the previous costume's figure goes away even when the new
    // choice cannot be shown.
    removeFigure();
    CommonLayer* stage = dynamic_cast<CommonLayer*>(NodeUtil::getDeepChildByTag(this, kStageTag));
    if (!stage || !m_pChosen || !m_pChosen->getFashion()) return;
    const XString file = m_pChosen->getFashion()->ActFile;
    StandFigurePlace place;
    place.lift = kFigureLift;
    place.raise = kFigureRaise;
    place.zOrder = kFigureZOrder;
    place.scale = kFigureScale;
    if (!PlaceStandFigure(m_pFigure, *this, *stage, file, place)) return;
    m_pFigure->UpdateScale(1.0f);
    m_pFigure->set_SpriteFile(file, false);
    m_pFigure->set_Visible(1);
    m_pFigure->set_ActName(__language_translate_utf8(kStandAction), true, false, 0);
}

void FashionLayer::UpdateDatas() {
    using namespace fashionlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !m_pChosen || !m_pChosen->getFashion()) return;
    const BattleData& bonus = m_pChosen->getFashion()->BD;
    SetLabel(this, kHeroVipTag, Formatted(kVipFormat, static_cast<long>(hero->get_SingleValue(SVC_Vip))));
    for (int i = 0; i < kStatCount; ++i) {
        cocos2d::CCNode* label = NodeUtil::getDeepChildByTag(this, kBonusFirstTag + i);
        if (!label) continue;
        const long value = StatOf(bonus, i);
        // A bonus below 1 hides its label, and the label comes back when a later choice has one:
        // 50 shows as "+50", 0 shows nothing.
        label->setVisible(value >= 1);
        SetLabel(this, kBonusFirstTag + i, Formatted(kBonusFormat, value));
    }
    const FashionAttribute* carried = CarriedBonus(*hero);
    const BattleData none;
    const BattleData& carriedBonus = carried ? carried->BD : none;
    for (int i = 0; i < kStatCount; ++i) {
        const long current = hero->battleData ? StatOf(*hero->battleData, i) : 0;
        // Takes out the bonus the hero carries now, not that of the chosen costume, so these
        // numbers stay the same while browsing. A stat of 1200 with a carried bonus of 200 shows
        // 1000.
        SetLabel(this, kHeroStatFirstTag + i, Formatted(kValueFormat, current - StatOf(carriedBonus, i)));
    }
}

void FashionLayer::UpdateShowBTType() {
    const stl::shared_ptr<QMHeroUnit> hero = fashionlayer_detail::LeadHero();
    if (!m_pChosen || !m_pChosen->getFashion()) {
        ShowBTType(BT_None);
        return;
    }
    const unsigned int number = static_cast<unsigned int>(m_pChosen->getFashion()->Fashion);
    // The hero's own look is neither worn nor bought, so it gets no button.
    if (number == 0) {
        ShowBTType(BT_None);
        return;
    }
    // Starts as "no record", so without a hero or its fashion subject the choice falls through to
    // the charge button, as does every code other than already worn and can wear.
    int code = QMFashionSubject::c_NoRecord;
    if (hero && hero->fashionSubject) code = hero->fashionSubject->_TestChangeFashionRtType(number);
    if (code == QMFashionSubject::c_AlreadyWorn)
        ShowBTType(BT_Undress);
    else if (code == QMFashionSubject::c_CanWear)
        ShowBTType(BT_Dress);
    else
        ShowBTType(BT_Charge);
}

void FashionLayer::ShowBTType(int kind) {
    cocos2d::CCNode* charge = NodeUtil::getDeepChildByTag(this, kChargeButtonTag);
    cocos2d::CCNode* dress = NodeUtil::getDeepChildByTag(this, kDressButtonTag);
    cocos2d::CCNode* undress = NodeUtil::getDeepChildByTag(this, kUndressButtonTag);
    // All three buttons are needed before any is changed, so a layout lacking one leaves the
    // others as they were. BT_None matches no button and hides all three.
    if (!charge || !dress || !undress) return;
    charge->setVisible(kind == BT_Charge);
    dress->setVisible(kind == BT_Dress);
    undress->setVisible(kind == BT_Undress);
}

}  // namespace Tessarine
