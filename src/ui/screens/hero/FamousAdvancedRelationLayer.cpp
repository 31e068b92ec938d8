/*
 * Shows the gifts one person accepts, lets the player give one, and animates the gain.
 * SetFamousGuid picks the person and skill but refreshes nothing; setVisible(true) then fills the
 * rows and slides the panel in. A row button stores its index in m_nIndex and enters giveChosen,
 * which gives at once or opens a gold question answered in SetBtnForGoods. SetEffect later reads
 * the same m_nIndex to find the row the gain flies from, and its last steps refresh the details
 * dialog. The hero is fetched once in initAfterCreate, while the person's record is looked up anew
 * on each use.
 */
#include "ui/screens/hero/FamousAdvancedRelationLayer.h"

#include <climits>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCActionEase.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "map/RoleActions.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/SkillRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMFamousUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace famousadvancedrelationlayer_detail {

using kdx_singlebyte::XString;

constexpr float kToastSeconds = 2.0f;
constexpr int kGainZOrder = 20;
// The details dialog's relation bar.
constexpr int kRelationPart = 1003;
// The gold-only gift's picture in the layout manager's icon list.
constexpr uint32_t kGoldIconPath = 1;

template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return NodeUtil::getDeepChildOfClassByTag<T>(root, tag);
}

// Callers take a null result to mean that the gift has no item and is paid in gold.
const ItemAttribute* ItemByGuid(const _GUID& guid) {
    if (guid == _GUID()) return nullptr;
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

// Clamps before the cast so that a large value does not turn negative under "%d": 3000000000
// becomes 2147483647.
int Bounded(uint32_t value) { return static_cast<int>(value > INT_MAX ? INT_MAX : value); }

XString Number(uint32_t value) {
    XString text;
    text.Format("%d", Bounded(value));
    return text;
}

cocos2d::CCNode* Row(cocos2d::CCNode* dialog, unsigned int k) {
    return NodeUtil::getDeepChildByTag(dialog, CFamousAdvancedRelationLayer::kFirstGiftTag + static_cast<int>(k));
}

// Works only after initAfterCreate has given the row buttons their own tags; before that they
// share one layout tag.
CMenuTTFLabel* Button(cocos2d::CCNode* dialog, unsigned int k) {
    return Find<CMenuTTFLabel>(dialog, CFamousAdvancedRelationLayer::kFirstButtonTag + 10 * static_cast<int>(k));
}

// 1117's position in the space of 1116's parent.
bool SlidePlaces(cocos2d::CCNode* dialog, cocos2d::CCNode*& panel, cocos2d::CCPoint& rest, cocos2d::CCPoint& away) {
    panel = NodeUtil::getDeepChildByTag(dialog, CFamousAdvancedRelationLayer::kPanelTag);
    cocos2d::CCNode* place = NodeUtil::getDeepChildByTag(dialog, CFamousAdvancedRelationLayer::kRestTag);
    // On false the positions are left unset, and panel may be set or null, so callers must test
    // the result before using them.
    if (!panel || !place || !panel->getParent()) return false;
    // A node's position is relative to its parent. When the marker and the panel have different
    // parents, the point goes through world space to become valid for the panel.
    rest = place->getPosition();
    if (place->getParent() && place->getParent() != panel->getParent())
        rest = panel->getParent()->convertToNodeSpace(place->getParent()->convertToWorldSpace(rest));
    away = cocos2d::CCPoint(rest.x - CFamousAdvancedRelationLayer::kSlideDistance, rest.y);
    return true;
}

}  // namespace famousadvancedrelationlayer_detail

const char* const CFamousAdvancedRelationLayer::kLayoutPath = "ui/config/ui_config_advancedfamous_layer.xml";
const char* const CFamousAdvancedRelationLayer::kGainTemplate = "value_iconsmall";
const char* const CFamousAdvancedRelationLayer::kGoldAskKey = "Affirm/Cfamous/AddAdvancedoneRelation/flg%d";

CFamousAdvancedRelationLayer::CFamousAdvancedRelationLayer() : m_nIndex(0), m_Guid(), m_SkillGuid() {}

CFamousAdvancedRelationLayer::~CFamousAdvancedRelationLayer() { m_pHero = stl::shared_ptr<QMHeroUnit>(); }

CFamousAdvancedRelationLayer* CFamousAdvancedRelationLayer::create() {
    CFamousAdvancedRelationLayer* layer = new CFamousAdvancedRelationLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CFamousAdvancedRelationLayer::initAfterCreate() {
    using namespace famousadvancedrelationlayer_detail;
    AppDelegate* app = sharedAppDelegate();
    m_pHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    for (unsigned int k = 0; k < kGiftRows; ++k) {
        cocos2d::CCNode* row = Row(this, k);
        CMenuTTFLabel* button = row ? Find<CMenuTTFLabel>(row, kButtonLayoutTag) : nullptr;
        if (!button) continue;
        // The layout uses the same button tag in each row. The new tag makes the button findable
        // from the dialog and encodes its row for OnBtnCallBack: row 2 gets 11100 + 20 = 11120.
        button->setTag(kFirstButtonTag + 10 * static_cast<int>(k));
        button->setTarget(this, menu_selector(CFamousAdvancedRelationLayer::OnBtnCallBack));
    }
    updateRelation();
    InitGoodsIcon();
    return true;
}

cocos2d::SEL_MenuHandler CFamousAdvancedRelationLayer::getMenuSelectorFunc(const char* name) {
    // The base class answers first, so a name it knows cannot be overridden here.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (name && kdx_singlebyte::XString(name) == "btnGiveGold")
        return menu_selector(CFamousAdvancedRelationLayer::btnGiveGold);
    return nullptr;
}

// Call this before setVisible(true); a dialog already showing keeps its old contents until it is
// refreshed.
void CFamousAdvancedRelationLayer::SetFamousGuid(const _GUID& person, const _GUID& skill) {
    m_Guid = person;
    m_SkillGuid = skill;
}

// The pointer is borrowed from the hero and is null without one, which each caller has to check.
CFamousPersonSubject* CFamousAdvancedRelationLayer::subject() const {
    return m_pHero ? m_pHero->famousSubject.get() : nullptr;
}

const FamousAttribute* CFamousAdvancedRelationLayer::record() const {
    return CFamousPersonSubject::getAttriFamous(m_Guid);
}

// giveChosen and SetBtnForGoods must build the key the same way, or a remembered answer would not
// be found. With the untranslated format, record 7 gives a key ending in "flg7".
kdx_singlebyte::XString CFamousAdvancedRelationLayer::GoldAskKey(unsigned int recordId) {
    kdx_singlebyte::XString key;
    key.Format(__language_translate_format_utf8(kGoldAskKey), static_cast<int>(recordId > INT_MAX ? INT_MAX : recordId));
    return key;
}

// ---- showing ----

void CFamousAdvancedRelationLayer::setVisible(bool visible) {
    using namespace famousadvancedrelationlayer_detail;
    cocos2d::CCNode* panel = nullptr;
    cocos2d::CCPoint rest;
    cocos2d::CCPoint away;
    const bool slides = SlidePlaces(this, panel, rest, away);
    // Stops a slide still under way. Without this, reopening during the closing slide would let
    // the pending End hide the dialog again.
    if (slides) panel->stopAllActions();
    if (visible) {
        // Starts on the first gift, which is what btnGiveGold gives when no row button has been
        // pressed since opening.
        m_nIndex = 0;
        InitGoodsIcon();
        updateRelation();
        UpdateSkillDes();
        UpdateFamousIcon();
        // Called although updateRelation ends with it too, because updateRelation returns early
        // for a person the subject does not know.
        UpdateAllIcon();
        if (slides) {
            // Placed off to the side before the layer becomes visible, so the panel is not seen at
            // rest first.
            panel->setPosition(away);
            panel->runAction(cocos2d::CCSequence::create(
                cocos2d::CCEaseBackOut::create(cocos2d::CCMoveTo::create(kSlideSeconds, rest)),
                cocos2d::CCCallFunc::create(this, callfunc_selector(CFamousAdvancedRelationLayer::OutEnd)), nullptr));
        }
        CommonFullScreenFuncLayer::setVisible(true);
        return;
    }
    // Without the sliding panel the dialog hides at once.
    if (!slides || !isVisible()) {
        CommonFullScreenFuncLayer::setVisible(false);
        return;
    }
    // The layer stays visible during the slide and is hidden by End. Hiding it here would make the
    // slide invisible.
    panel->runAction(cocos2d::CCSequence::create(
        cocos2d::CCEaseBackIn::create(cocos2d::CCMoveTo::create(kSlideSeconds, away)),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CFamousAdvancedRelationLayer::End)), nullptr));
}

// Runs when the panel has come to rest, so the guide is shown over its final place. The step is
// saved only if ShowLead reports success.
void CFamousAdvancedRelationLayer::OutEnd() {
    if (CLeadInfoLayer::ShowLead(kGuideGiftStep, this, nullptr)) CLeadInfoLayer::SaveLeadInfo(kGuideGiftStep);
}

// Calls the base version on purpose: this class's own setVisible(false) would start the closing
// slide again.
void CFamousAdvancedRelationLayer::End() { CommonFullScreenFuncLayer::setVisible(false); }

// Covers five icon rows, one more than the rows with values and a button, and hides those beyond
// the record's gift list. With three gifts, rows 0 to 2 show and rows 3 and 4 are hidden.
void CFamousAdvancedRelationLayer::InitGoodsIcon() {
    using namespace famousadvancedrelationlayer_detail;
    const FamousAttribute* rec = record();
    if (!subject() || !rec) return;
    if (CTTFLabel* like = Find<CTTFLabel>(this, kLikeTag)) like->setString(rec->Like.c_str());
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    for (unsigned int k = 0; k < static_cast<unsigned int>(kGiftIcons); ++k) {
        cocos2d::CCNode* row = Row(this, k);
        if (!row) continue;
        // Rows past the record's gifts stay empty.
        const bool used = k < rec->ItemGuids.size();
        row->setVisible(used);
        ItemIconCtl* icon = Find<ItemIconCtl>(row, kIconTag);
        if (!used || !icon) continue;
        // A gift without an item record gets the gold picture instead of an item icon.
        if (const ItemAttribute* item = ItemByGuid(rec->ItemGuids[k].GuidItem))
            icon->setItemAtt(item, 0);
        else if (ui)
            icon->setItemIcon(ui->get_IconPath(kGoldIconPath));
    }
}

void CFamousAdvancedRelationLayer::updateRelation() {
    using namespace famousadvancedrelationlayer_detail;
    CFamousPersonSubject* famous = subject();
    const FamousAttribute* rec = record();
    if (!famous || !rec) return;
    // The values are written only if the subject finds the person through one of these two
    // lookups; otherwise the rows keep their earlier texts.
    if (!famous->getUnitByID(rec->ID) && !famous->GetNotFamousUnit(m_Guid)) return;
    // Bounded by both the rows in the layout and the gifts in the record, since either may be the
    // shorter.
    for (unsigned int k = 0; k < kGiftRows && k < rec->ItemGuids.size(); ++k) {
        cocos2d::CCNode* row = Row(this, k);
        if (!row) continue;
        const FamousGiftItem& gift = rec->ItemGuids[k];
        if (IconValueCtl* relation = Find<IconValueCtl>(row, kRelationTag)) relation->setString(Number(gift.Relation));
        if (IconValueCtl* gold = Find<IconValueCtl>(row, kGoldTag)) {
            gold->setString(Number(gift.Gold));
            gold->setVisible(gift.Gold != 0);
        }
    }
    UpdateAllIcon();
}

void CFamousAdvancedRelationLayer::UpdateAllIcon() {
    for (unsigned int k = 0; k < kGiftRows; ++k) UpdateIconNum(k);
}

// Sets the count and button state of one row from the current bag, so it has to run again after
// the bag changes. An index outside the rows or the gift list is ignored.
void CFamousAdvancedRelationLayer::UpdateIconNum(unsigned int k) {
    using namespace famousadvancedrelationlayer_detail;
    const FamousAttribute* rec = record();
    if (!subject() || !rec || !m_pHero || k >= rec->ItemGuids.size() || k >= kGiftRows) return;
    cocos2d::CCNode* row = Row(this, k);
    cocos2d::CCLabelTTF* count = row ? Find<cocos2d::CCLabelTTF>(row, kCountTag) : nullptr;
    CMenuTTFLabel* button = Button(this, k);
    const FamousGiftItem& gift = rec->ItemGuids[k];
    if (const ItemAttribute* item = ItemByGuid(gift.GuidItem)) {
        const stl::shared_ptr<QMWallet> bag = m_pHero->GetWallet(Wallet_1);
        // A missing bag counts as holding none, which disables the button.
        const unsigned int held = bag ? bag->NumOfItem(item) : 0u;
        if (count) {
            count->setString(Number(held).c_str());
            count->setVisible(true);
        }
        // The guide points at the first gift only while the player has one to give.
        if (k == 0 && held > 0) CLeadInfoLayer::ShowLead(kGuideGiftStep, this, nullptr);
        if (button) button->setEnabled(held > 0);
        return;
    }
    if (count) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("%d"), Bounded(gift.Gold));
        count->setString(text.c_str());
        count->setVisible(false);
    }
    // A gold-only gift is always offered; the gold question decides.
    if (button) button->setEnabled(true);
}

// Falls back to a "no description yet" text when the skill has no record, so the previous person's
// text does not stay.
void CFamousAdvancedRelationLayer::UpdateSkillDes() {
    CTTFLabel* label = famousadvancedrelationlayer_detail::Find<CTTFLabel>(this, kSkillDescTag);
    if (!label) return;
    const SkillAttribute* skill = skillrules::RecordOf(m_SkillGuid);
    label->setString(skill ? skill->Desc.c_str() : __language_translate_utf8("暂无描述"));
}

void CFamousAdvancedRelationLayer::UpdateFamousIcon() {
    const FamousAttribute* rec = record();
    cocos2d::CCSprite* head = famousadvancedrelationlayer_detail::Find<cocos2d::CCSprite>(this, kHeadTag);
    if (!rec || !head || rec->ICONWAYS.IsEmpty()) return;
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(rec->ICONWAYS.c_str());
    if (!texture) return;
    // The head keeps the size the layout gave it.
    const float shownWidth = head->getContentSize().width * head->getScaleX();
    const float shownHeight = head->getContentSize().height * head->getScaleY();
    head->setTexture(texture);
    const cocos2d::CCSize size = texture->getContentSize();
    head->setTextureRect(cocos2d::CCRect(0, 0, size.width, size.height));
    if (size.width > 0 && size.height > 0 && shownWidth > 0 && shownHeight > 0) {
        // The scale makes up for the new texture's size: a head shown 120 wide with a texture 240
        // wide gets 0.5. A repeat call measures 240 * 0.5 = 120 again, so the size does not drift.
        // The checks above keep out a division by zero and a zero scale.
        head->setScaleX(shownWidth / size.width);
        head->setScaleY(shownHeight / size.height);
    }
}

// ---- giving ----

void CFamousAdvancedRelationLayer::btnGiveGold(cocos2d::CCObject*) { giveChosen(); }

void CFamousAdvancedRelationLayer::OnBtnCallBack(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!button) return;
    // Reverses the tag set in initAfterCreate: 11120 / 10 - 1110 = 2. The range check then drops
    // senders whose tag does not belong to a gift row.
    const int index = button->getTag() / 10 - kFirstGiftTag;
    if (index < 0 || index >= kGiftRows) return;
    m_nIndex = static_cast<unsigned int>(index);
    giveChosen();
}

// Takes one of four ways out: a toast for a person not yet met, an immediate gift when IsGold says
// no gold is needed, an immediate gift when the gold question was already affirmed for this
// person, or the question itself. In the last case nothing is given until SetBtnForGoods runs.
void CFamousAdvancedRelationLayer::giveChosen() {
    using namespace famousadvancedrelationlayer_detail;
    CFamousPersonSubject* famous = subject();
    if (!famous) return;
    const FamousAttribute* rec = record();
    const QMFamousUnit* person = rec ? famous->getUnitByID(rec->ID) : nullptr;
    if (!person) {
        TipInfoLayer::create(__language_translate_utf8("此名人尚未结识无法送礼"), kToastSeconds, false);
        return;
    }
    if (!famous->IsGold(m_Guid, m_nIndex)) {
        famous->Give(m_Guid, m_nIndex);
        return;
    }
    if (MessageWithValueLayer::isAffirmed(GoldAskKey(rec->ID).c_str())) {
        famous->Give(m_Guid, m_nIndex);
        return;
    }
    // The index can lie beyond the gift list, since setChosenIndex does not check it; the price
    // shown is then 0.
    const uint32_t price = m_nIndex < rec->ItemGuids.size() ? rec->ItemGuids[m_nIndex].Gold : 0;
    MessageWithValueLayer* box = MessageWithValueLayer::create(
        kdx_singlebyte::XString(__language_translate_utf8("你没有物品，将使用元宝进行兑换，是否同意")),
        ValueIconShow_Gold, price, nullptr, false);
    if (!box) return;
    box->setSwitchCheckState(true);
    box->setBtnText(1, __language_translate_utf8("兑换"));
    // The answer arrives later and acts on m_Guid and m_nIndex as they are then, so neither may
    // change while the box is open.
    box->setMessageCallback(
        this, static_cast<MessageLayer::SEL_MessageCallback>(&CFamousAdvancedRelationLayer::SetBtnForGoods));
}

void CFamousAdvancedRelationLayer::SetBtnForGoods(unsigned int buttons) {
    CFamousPersonSubject* famous = subject();
    if (!famous) return;
    // The buttons value is a set of bits, so the first button is tested with a mask and other bits
    // may be set beside it.
    if (buttons & MessageLayer::kResultFirst) famous->Give(m_Guid, m_nIndex);
    const FamousAttribute* rec = record();
    // The full bits are passed on whichever button was pressed, leaving rememberAffirmed to decide
    // what to store. The key is the one giveChosen checks before asking.
    if (rec && famous->getUnitByID(rec->ID))
        MessageWithValueLayer::rememberAffirmed(buttons, GoldAskKey(rec->ID).c_str());
}

// ---- the flying gain ----

void CFamousAdvancedRelationLayer::SetEffect(cocos2d::CCPoint* target) {
    using namespace famousadvancedrelationlayer_detail;
    const FamousAttribute* rec = record();
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    if (!target || !rec || !ui || m_nIndex >= kGiftRows || m_nIndex >= rec->ItemGuids.size()) return;
    cocos2d::CCNode* row = Row(this, m_nIndex);
    cocos2d::CCNode* from = row ? Find<IconValueCtl>(row, kRelationTag) : nullptr;
    if (!from || !from->getParent()) return;
    IconValueCtl* gain = dynamic_cast<IconValueCtl*>(ui->createCommonCtrlByName(kGainTemplate, this));
    if (!gain) return;
    gain->initData(ValueIconShow_Relation, 0);

    // The start in the space of the relation value's sixth ancestor; a
    // shallower layout stops at this dialog, whose child the gain is.
    cocos2d::CCNode* space = from;
    for (int n = 0; n < kStartAncestor && space->getParent(); ++n) {
        space = space->getParent();
        if (space == this) break;
    }
    const cocos2d::CCPoint world = from->getParent()->convertToWorldSpace(from->getPosition());
    const cocos2d::CCPoint start = space->convertToNodeSpace(world);
    gain->setZOrder(kGainZOrder);
    gain->setPosition(start);
    gain->setValue(Bounded(rec->ItemGuids[m_nIndex].Relation));
    // The gain moves in this dialog's space, so the world target is converted first.
    const cocos2d::CCPoint end = convertToNodeSpace(*target);
    // The order matters: the gain hides on arrival, the details dialog is refreshed, and only then
    // is the gain removed, which ends the node running this sequence.
    gain->runAction(cocos2d::CCSequence::create(
        cocos2d::CCShow::create(), cocos2d::CCPlace::create(start), cocos2d::CCMoveTo::create(kFlySeconds, end),
        cocos2d::CCHide::create(),
        cocos2d::CCCallFunc::create(this, callfunc_selector(CFamousAdvancedRelationLayer::actionMainBtnActionEnd)),
        ReMoveChildAction::create(gain), nullptr));
    CLeadInfoLayer::Close(nullptr);
    CLeadInfoLayer::SaveLeadInfo(kGuideGainStep);
}

// Refreshes the relation bar when the gain lands rather than when it sets off. The details dialog
// is the parent if this dialog was opened inside it; otherwise it is reached through the main
// layer, and a missing link there just skips the refresh.
void CFamousAdvancedRelationLayer::actionMainBtnActionEnd() {
    FamousInfoLayer* details = dynamic_cast<FamousInfoLayer*>(getParent());
    if (!details) {
        AppDelegate* app = sharedAppDelegate();
        CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
        CFamousLayer* roster = main ? main->getFamousLayer() : nullptr;
        details = roster ? roster->getInfoLayer() : nullptr;
    }
    if (details) details->updateData(famousadvancedrelationlayer_detail::kRelationPart);
}

}  // namespace Tessarine
