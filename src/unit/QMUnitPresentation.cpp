// What a unit draws beyond its body animation: the overhead label, the
// monsters' life bar, the walking pet, named effects, indicator marks and
// short-lived effect nodes on the body.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CommonLayout.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/AnimateAction.h"
#include "map/ImageShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace qmunitpresentation_detail {

using kdx_singlebyte::XString;

// A body carrying this flag shows neither label nor life bar.
const int32_t kShapeNoLabel = 1 << 2;
// Depth of the short-lived effects in front of (or behind) the body.
const int kCommonEffectDepth = 1001;
// Depth an indicator mark takes back when its node had gone.
const int kIndicatorDefaultDepth = 100;

// The format must hold a single integer placeholder. Text beyond 95 characters is cut, still
// terminated, so paths must stay shorter.
XString Formatted(const char* format, int value) {
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), format, value);
    return XString(buffer);
}

// Empty when there is no app delegate or no lead hero; callers test the result before using it.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

cocos2d::CCLabelTTF* MakeUnitNameLabel() {
    return GetCommonLayout().createCommonLabel("UnitName");
}

// The shifts bind tighter than the masks: 0xFF8000 gives red 255, green 128 and blue 0.
void SetLabelColor(cocos2d::CCLabelTTF* label, unsigned color) {
    label->setColor(cocos2d::ccc3(static_cast<GLubyte>(color >> 16 & 255), static_cast<GLubyte>(color >> 8 & 255),
                                  static_cast<GLubyte>(color & 255)));
}

// The label shows the text on one line, its box 4 wider and higher than
// the drawn text; the box.
cocos2d::CCSize SetFittedText(cocos2d::CCLabelTTF* label, const XString& text) {
    label->setString(text.c_str());
    int w = 0;
    int h = 0;
    if (!cocos2d::CCImage::getTextDrawSize(w, h, text.c_str(), 0, label->getFontName(),
                                           static_cast<int>(label->getFontSize()))) {
        w = 0;
        h = 0;
    }
    // Text drawn 60 by 18 gets a box of 64 by 22. When measuring fails both sizes count as 0 and
    // the box is 4 by 4.
    const cocos2d::CCSize box(static_cast<float>(w + 4), static_cast<float>(h + 4));
    label->setContentSize(box);
    label->setDimensions(box);
    return box;
}

// Removes the tagged child (with cleanup) when there is one.
void RemoveTagged(cocos2d::CCNode* parent, int tag) {
    if (cocos2d::CCNode* child = parent->getChildByTag(tag)) parent->removeChild(child, true);
}

// 1 over the body's animation scale; 1 while the animation has none.
float InverseActScale(const ActionShape& body) {
    // Nodes hung on the body are scaled along with it, so at a scale of 2 they take 0.5 to keep
    // their own size.
    return body.m_fActScale != 0.0f ? 1.0f / body.m_fActScale : 1.0f;
}

// Where the body's anchor puts the feet inside the body node.
cocos2d::CCPoint FeetPoint(const ActionShape& body, cocos2d::CCNode* bodyNode) {
    const cocos2d::CCSize size = bodyNode->getContentSize();
    // Child positions count from the lower left corner of the body node: a 200 by 160 node with
    // anchor (0.5, 0.25) has its feet at (100, 40).
    return cocos2d::CCPoint(size.width * body.GetAnchor().x, size.height * body.GetAnchor().y);
}

// The name's place among the top-list leaders (1 to 3), else 0.
int ToplistIndexByName(const XString& name) {
    AppDelegate* app = sharedAppDelegate();
    return app ? static_cast<int>(app->GetToplistIndexByName(name)) : 0;
}

// The name's title index, or -1 without a title.
int SortTitleNameIndex(const XString& name) {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->GetSortTitleNameIndex(name) : -1;
}

// Whether the name belongs to the first-ranked guild; fills that guild's
// name and the member's title when it does.
bool IsFirstGuildMember(const XString& name, XString& guild, XString& title) {
    AppDelegate* app = sharedAppDelegate();
    return app && app->IsFirstGuildMember(name, guild, title);
}

}  // namespace qmunitpresentation_detail

using kdx_singlebyte::XString;
namespace detail_ = qmunitpresentation_detail;

// ---- overhead label ----

cocos2d::CCNode* QMUnit::EnsureNameContainer() {
    if (!actionShape || (actionShape->Flags & detail_::kShapeNoLabel)) return nullptr;
    cocos2d::CCNode* body = actionShape->GetNode();
    if (!body) return nullptr;
    if (!nameContainer) {
        nameContainer = cocos2d::CCNode::create();
        // This reference is separate from the one the body node takes in addChild, so the pointer
        // stays valid until ClearNameLabel even if the body node goes first.
        nameContainer->retain();
        body->addChild(nameContainer);
        if (nameContainer->getScaleX() <= 0.0f) nameContainer->setScaleX(-nameContainer->getScaleX());
    }
    return nameContainer;
}

// Stacks the overhead parts from the bottom up, with y as the running top edge. The text labels
// are kept and refilled on later calls, while the tagged children are removed and made again, so
// the method can be called whenever name, VIP level or rank changes. For example, a name 22 high
// beside an icon 30 high gives y 30, a life bar 10 high raises it to 40, and a VIP effect 40 high
// then stands on 40 and raises it to 80.
void QMUnit::ShowNameLabel() {
    cocos2d::CCNode* container = EnsureNameContainer();
    if (!container) return;
    if (!nameLabel) {
        nameLabel = detail_::MakeUnitNameLabel();
        if (nameLabel) {
            nameLabel->retain();
            // Applies a colour that was set before the label existed; SetNameColor just stores it
            // in that case.
            SetNameColor(nameColor);
            container->addChild(nameLabel);
            nameLabel->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
            nameLabel->setPositionY(0.0f);
        }
        // Re-applies the container's counter-scaling.
        actionShape->set_Scale(actionShape->get_Scale());
    }
    if (!nameLabel) return;

    const XString name = get_ShowName();
    const cocos2d::CCSize box = detail_::SetFittedText(nameLabel, name);
    nameLabel->setPositionX(0.0f);

    unsigned vip = GetVipLevel();
    stl::shared_ptr<QMHeroUnit> lead = detail_::LeadHero();
    // Without a lead hero the bare name stays up and the icon, guild, medal and title steps are
    // skipped.
    if (!lead) return;
    // The lead hero is recognised by its shown name, and its level comes from its SVC_Vip value
    // instead of the record.
    if (lead->get_ShowName() == name) vip = lead->get_SingleValue(SVC_Vip);

    detail_::RemoveTagged(container, kVipIconTag);
    // Left null when the level is 0 or the picture can't be loaded; the layout below and
    // PlaceBloodBar choose by that.
    CC_SAFE_RELEASE_NULL(vipIcon);
    // VIP 0 is no rank at all: monsters, NPCs and players without one carry no badge.
    if (vip != 0) vipIcon = cocos2d::CCSprite::create(GetVipSpritePath(vip).c_str());
    if (vipIcon) {
        vipIcon->retain();
        container->addChild(vipIcon, 1, kVipIconTag);
        vipIcon->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
        // Icon and name side by side, centred on x 0.
        nameLabel->setPositionX(vipIcon->getContentSize().width / 2.0f);
        // With a name box 80 wide and an icon 30 wide, the name is centred on 15 and covers -25 to
        // 55, and the icon is centred on -40 and covers -55 to -25. Together they run from -55 to
        // 55.
        vipIcon->setPositionX(-box.width / 2.0f);
        vipIcon->setVisible(true);
    } else {
        nameLabel->setPositionX(0.0f);
    }
    float y = vipIcon ? vipIcon->getContentSize().height : nameLabel->getContentSize().height;
    // A life bar stands on the name line, not across it; what follows goes above the bar.
    if (bloodBar) {
        // The name line may have changed height since the bar was placed, so the bar moves first
        // and y is then read from its new top edge, vertical scale included.
        PlaceBloodBar();
        y = bloodBar->getPositionY() + bloodBar->getContentSize().height * bloodBar->getScaleY();
    }

    XString guild = GetGuildName();
    if (!guild.IsEmpty()) {
        if (!guildLabel) {
            guildLabel = detail_::MakeUnitNameLabel();
            if (guildLabel) {
                guildLabel->retain();
                container->addChild(guildLabel);
                guildLabel->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
                guildLabel->setPositionY(y);
            }
        }
        RefreshGuildColor();
        XString title;
        // The call may overwrite guild and fill title, so the text below is built from what it
        // returns. Members of the first-ranked guild get a line such as <Guild>, with the title in
        // brackets after it, and y grows by that line's height.
        if (guildLabel && detail_::IsFirstGuildMember(name, guild, title)) {
            XString text = XString("<") + guild + XString(">");
            if (!title.IsEmpty())
                text = text + __language_translate_utf8("【") + title + __language_translate_utf8("】");
            detail_::SetFittedText(guildLabel, text);
            y += guildLabel->getContentSize().height;
        }
    } else if (guildLabel) {
        // The label is emptied and kept, so a unit that joins a guild later reuses it.
        guildLabel->setString("");
    }

    // The old effect goes before the new number is known, so a unit whose level no longer earns
    // one loses it. Until the global database is loaded the number counts as 0.
    detail_::RemoveTagged(container, kVipEffectTag);
    const int vipNumber = theAtt.isGlobalDatabaseLoaded() ? VipTitleNumber(theAtt.vipTitle, vip) : 0;
    if (vipNumber > 0) {
        if (cocos2d::CCNode* effect = CreateFromTpxml(detail_::Formatted("fx/vip/vip%d.tpxml", vipNumber))) {
            container->addChild(effect, 1, kVipEffectTag);
            const float height = effect->getContentSize().height;
            // Puts the lower edge on y whatever the anchor is: with y 40, height 40 and an anchor
            // of 0.25 the position is 50, and 50 - 10 is 40 again.
            effect->setPosition(cocos2d::CCPoint(0.0f, y + height * effect->getAnchorPoint().y));
            y += height;
        }
    }

    const int rank = detail_::ToplistIndexByName(name);
    detail_::RemoveTagged(container, kRankMedalTag);
    rankIcon = nullptr;
    if (rank >= 1 && rank <= 3) {
        if (cocos2d::CCNode* medal = CreateFromTpxml(detail_::Formatted("fx/vip/pvp%u.tpxml", rank))) {
            container->addChild(medal, 1, kRankMedalTag);
            const float height = medal->getContentSize().height;
            // Half the height is enough here because a sprite's anchor is its centre by default.
            medal->setPosition(cocos2d::CCPoint(0.0f, y + height / 2.0f));
            y += height;
        }
    }

    detail_::RemoveTagged(container, kTitleEffectTag);
    if (!name.IsEmpty()) {
        const int title = detail_::SortTitleNameIndex(name);
        // Title indices count from 0 and the files from 1, so index 0 loads pai1. This is the
        // topmost part, so y isn't raised any further.
        if (title != -1) {
            if (cocos2d::CCNode* effect = CreateFromTpxml(detail_::Formatted("fx/vip/pai%d.tpxml", title + 1))) {
                container->addChild(effect, 1, kTitleEffectTag);
                effect->setPosition(cocos2d::CCPoint(0.0f, y + effect->getContentSize().height / 2.0f));
            }
        }
    }
}

// The list must be in ascending order, because counting stops at the first entry above the level.
// With 1, 3, 6 and level 4, the entries 1 and 3 count and 6 stops the loop, giving 2; level 0
// gives 0. A negative entry ends the list too.
int QMUnit::VipTitleNumber(const std::vector<int>& titles, unsigned vip) {
    int count = 0;
    for (int entry : titles) {
        if (entry < 0 || static_cast<unsigned>(entry) > vip) break;
        ++count;
    }
    return count;
}

// Taking the container off with cleanup stops the actions running on it and its children. The
// members retained on their own are then released one by one and set to null, which is what makes
// the next ShowNameLabel build them afresh. The medal isn't retained, so its pointer is just
// cleared.
void QMUnit::ClearNameLabel() {
    if (nameContainer) nameContainer->removeFromParentAndCleanup(true);
    CC_SAFE_RELEASE_NULL(nameLabel);
    CC_SAFE_RELEASE_NULL(bloodBar);
    CC_SAFE_RELEASE_NULL(guildLabel);
    CC_SAFE_RELEASE_NULL(vipIcon);
    rankIcon = nullptr;
    CC_SAFE_RELEASE_NULL(nameContainer);
}

void QMUnit::SetNameColor(unsigned color) {
    // Stored even without a label, for ShowNameLabel to apply once it makes one.
    nameColor = color;
    if (nameLabel && color != 0) detail_::SetLabelColor(nameLabel, color);
}

void QMUnit::RefreshGuildColor() {
    if (!guildLabel) return;
    stl::shared_ptr<QMHeroUnit> lead = detail_::LeadHero();
    if (!lead) return;
    const XString guild = GetGuildName();
    if (guild.IsEmpty()) return;
    // The hero names its guild through its guild subject (empty without one).
    const XString own = lead->GetGuildName();
    const bool same = !own.IsEmpty() && own == guild;
    // A lead hero was found through the app delegate, so it is used here without another null
    // test.
    AppDelegate* app = sharedAppDelegate();
    const XString value =
        app->getConfig().FindAttribValueEx(same ? "SceneName/SelfGuildColor" : "SceneName/OtherGuildColor");
    // The value is read as hexadecimal, so "FF8000" becomes 0xFF8000. A missing or unreadable
    // value gives 0, which paints the label black here, unlike in SetNameColor, where 0 changes
    // nothing.
    const unsigned color = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 16));
    detail_::SetLabelColor(guildLabel, color);
}

XString QMUnit::GetVipSpritePath(unsigned level) {
    return detail_::Formatted("icon/vip/v%d.png", static_cast<int>(level));
}

// The sprite comes back autoreleased, so the caller has to add it to a parent straight away to
// keep it.
cocos2d::CCNode* QMUnit::CreateFromTpxml(const XString& path) {
    CCTpxmlAnimate* animation = CCTpxmlAnimate::CreateWithFile(path);
    if (!animation) return nullptr;
    animation->setTag(-2);
    cocos2d::CCSprite* sprite = cocos2d::CCSprite::create();
    if (!sprite) return nullptr;
    cocos2d::CCAction* forever = cocos2d::CCRepeatForever::create(animation);
    if (!forever) return nullptr;
    sprite->runAction(forever);
    // Steps the animation once without waiting for the next frame, since callers read the content
    // size for their layout right away. It has to follow runAction, which gives the animation its
    // target.
    animation->update(0.0f);
    return sprite;
}

// ---- life bar ----

void QMUnit::ShowBlood() {
    cocos2d::CCNode* container = EnsureNameContainer();
    // One bar per unit: a second call would stack a second one.
    if (!container || bloodBar) return;
    // The layout may have no such bar; bloodBar then stays null and the other life bar methods do
    // nothing.
    bloodBar = GetCommonLayout().createCommonProgress("MonsterBlood");
    if (!bloodBar) return;
    bloodBar->retain();
    bloodBar->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
    container->addChild(bloodBar);
    // Without a name label yet the bar lands at 0; ShowNameLabel places it again once the name
    // stands.
    PlaceBloodBar();
}

// The bar's anchor is at its lower edge, so its y is simply the height of the line below: a name
// 22 high with an icon 30 high puts it at 30.
void QMUnit::PlaceBloodBar() {
    if (!bloodBar) return;
    float line = nameLabel ? nameLabel->getContentSize().height : 0.0f;
    if (vipIcon) line = std::max(line, vipIcon->getContentSize().height);
    bloodBar->setPositionY(line);
}

void QMUnit::RefreshBlood(int life, int maxLife) {
    if (!bloodBar || maxLife == 0) return;
    // The division is done in double because both values are whole numbers: 30 of 120 gives 0.25,
    // and the bar runs from its present percentage to 25 in half a second.
    const float share = static_cast<float>(static_cast<double>(life) / static_cast<double>(maxLife));
    bloodBar->runAction(cocos2d::CCProgressFromTo::create(0.5f, bloodBar->getPercentage(), share * 100.0f));
    if (cocos2d::CCSprite* fill = dynamic_cast<cocos2d::CCSprite*>(bloodBar->getChildByTag(100))) {
        const cocos2d::CCSize size = bloodBar->getContentSize();
        // The child tagged 100 is cut to its new width at once, without the half-second run: a
        // share of 0.25 on a bar 200 wide leaves 50.
        fill->setTextureRect(cocos2d::CCRect(0.0f, 0.0f, share * size.width, size.height));
    }
}

// ---- the walking pet ----

void QMUnit::ShowPetNameLabel(unsigned stars) {
    cocos2d::CCNode* petNode = petActionShape ? petActionShape->GetNode() : nullptr;
    if (!petNode) return;
    // BuildPetShape drops the container before it makes a new figure, so each new pet starts with
    // an empty one and star marks don't pile up.
    if (!petLabelContainer) {
        petLabelContainer = cocos2d::CCNode::create();
        petLabelContainer->retain();
        petNode->addChild(petLabelContainer);
        if (petLabelContainer->getScaleX() <= 0.0f) petLabelContainer->setScaleX(-petLabelContainer->getScaleX());
        petLabelContainer->setScale(petActionShape->get_Scale());
    }
    // A pet without stars still gets its container, just no mark. Three stars load 3xing.tpxml.
    if (stars == 0) return;
    if (cocos2d::CCNode* mark =
            CreateFromTpxml(detail_::Formatted("fx/role/common/%dxing.tpxml", static_cast<int>(stars)))) {
        mark->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.0f));
        petLabelContainer->addChild(mark);
    }
}

// A null pet is passed on as a null record, which removes the present pet and builds none. The
// shadow goes into the lead hero's scene, whichever unit this is.
void QMUnit::SetPetActionShape(const stl::shared_ptr<QMPetUnit>& pet) {
    stl::shared_ptr<QMHeroUnit> lead = detail_::LeadHero();
    BuildPetShape(pet ? pet->petAttribute : nullptr, pet ? pet->stars : 0, lead ? lead->scene : nullptr);
}

// An id of 0, an unknown id and a record without an Action file all end as a null record, so they
// clear the pet in the same way.
void QMUnit::SetPetActionShape(unsigned petId, unsigned stars, SceneWithRole* shadowScene) {
    const PetAttribute* record = nullptr;
    if (petId != 0)
        record = AttributeContent::__LoadAttributeList__<PetAttribute>("db/PetAttribute.xml").FindAttribute(petId);
    if (record && record->Action.IsEmpty()) record = nullptr;
    BuildPetShape(record, stars, shadowScene);
}

// First takes the old pet down, then builds the new one, so a call with no record is a plain
// removal. The new figure borrows the body's layer, location and facing, which is why a unit
// without a body gets no pet.
void QMUnit::BuildPetShape(const PetAttribute* record, unsigned stars, SceneWithRole* shadowScene) {
    CC_SAFE_RELEASE_NULL(petLabelContainer);
    if (petActionShape) {
        // The walk and the shadow's glide end with the old figure.
        if (cocos2d::CCNode* node = petActionShape->GetNode()) node->stopActionByTag(kPetMoveTag);
        if (cocos2d::CCSprite* shadow = petActionShape->GetShadow()) shadow->stopActionByTag(kPetShadowMoveTag);
        // Left in its layer's list, the old figure would come back when the
        // layer enters the scene again.
        REF<ActionShape> old = petActionShape;
        // The member is cleared before the layer is called, while the local reference keeps the
        // old figure alive until its removal is done.
        petActionShape = nullptr;
        if (Layer* owner = old->GetOwnerLayer())
            owner->RemoveShape(old.get());
        else
            old->Detach();
    }
    if (!actionShape || !record) return;

    Layer* layer = actionShape->GetOwnerLayer();
    REF<ActionShape> pet;
    pet.CreateInstance();
    petActionShape = pet;
    // Owner and list entry belong together: removal finds the layer through the owner and the
    // figure through the layer's list.
    pet->m_pOwner = layer;
    if (layer) layer->m_vShapes.push_back(REF<Shape>(pet.get()));
    pet->SetPetOwner(actionShape->GetUnit());
    pet->set_SpriteFile(record->Action, false);
    pet->SetShadow(shadowScene);
    pet->set_ActName(__language_translate_utf8("待机"), true, true, 0);

    // A figure without a node stays registered in its layer; its placing and its star label are
    // skipped.
    if (!pet->GetNode()) return;
    const float scale = static_cast<float>(record->Scale);
    // The same half-width rule as in PlanPetFollow, so the pet appears where the follow step would
    // send it. A pet 120 wide at Scale 75 counts 90, a body of 70 makes 160, and the pet stands 80
    // from the body on the side it faces away from.
    const float width = pet->IdleSize.width * scale / 100.0f + actionShape->IdleSize.width;
    const cocos2d::CCPoint body = actionShape->get_Location();
    const bool mirrored = actionShape->IsFlip();
    pet->set_Location(cocos2d::CCPoint(mirrored ? body.x + width / 2.0f : body.x - width / 2.0f, body.y), 0);
    pet->SetAnchor(0.5f, 0.0f);
    pet->set_Scale(scale / 100.0f);
    pet->UpdateScale(1.0f);
    pet->SetFlip(mirrored);
    ShowPetNameLabel(stars);
}

void QMUnit::ClearPetActionShape() {
    if (!petActionShape) return;
    // Keeps the figure alive after the member is cleared, so its actions can still be stopped and
    // its layer told.
    REF<ActionShape> pet = petActionShape;
    petActionShape = nullptr;
    // A move still running would call back into a unit that shows no pet.
    if (cocos2d::CCNode* node = pet->GetNode()) node->stopActionByTag(kPetMoveTag);
    if (cocos2d::CCSprite* shadow = pet->GetShadow()) shadow->stopActionByTag(kPetShadowMoveTag);
    if (Layer* owner = pet->GetOwnerLayer()) owner->RemoveShape(pet.get());
}

// ---- named effects ----

bool QMUnit::AddEffect(const XString& name, const XString& file, int placement, int z) {
    // The figure shows and hides this container along with itself, so a hidden one means the body
    // is hidden and takes no new effects.
    if (nameContainer && !nameContainer->isVisible()) return false;
    cocos2d::CCNode* body = actionShape ? actionShape->GetNode() : nullptr;
    if (!body || file.IsEmpty()) return false;
    REF<ImageShape> effect;
    effect.CreateInstance();
    effect->set_SpriteFile(file);
    if (cocos2d::CCSprite* node = effect->GetSprite()) body->addChild(node, z);
    // Sets the starting place; the placement stored with the entry tells the figure which point to
    // follow later. Other values leave the effect where it was created.
    switch (placement) {
        case kEffectAtHead:
            if (nameContainer) effect->set_Location(nameContainer->getPosition(), 0);
            break;
        case kEffectAtHit:
            effect->set_Location(actionShape->HitPoint, 0);
            break;
        case kEffectAtFeet:
            effect->set_Location(detail_::FeetPoint(*actionShape, body), 0);
            break;
        default:
            break;
    }
    effect->set_ConstantScale(detail_::InverseActScale(*actionShape));
    // An effect of the same name has to be detached first: the assignment alone would drop its
    // entry without taking its sprite off the body. The early returns above leave such an effect
    // in place.
    DelEffect(name);
    effects[name] = EffectEntry(effect, placement);
    return true;
}

void QMUnit::DelEffect(const XString& name) {
    EffectMap::iterator it = effects.find(name);
    if (it == effects.end()) return;
    // Erasing the entry would drop the map's reference, so this one keeps the effect alive for
    // Detach.
    REF<ImageShape> effect = it->second.first;
    effects.erase(it);
    if (effect) effect->Detach();
}

bool QMUnit::HasEffect(const XString& name) const {
    return effects.find(name) != effects.end();
}

void QMUnit::ClearAllEffect() {
    // The loop walks a local map, so a Detach that led back into effects could not upset the
    // iteration.
    EffectMap gone;
    gone.swap(effects);
    for (EffectMap::value_type& entry : gone)
        if (entry.second.first) entry.second.first->Detach();
}

// ---- indicator marks ----

ImageShape* QMUnit::AddIndicatorEffect(int key, const XString& file, int z) {
    // A mark stands on the upper edge of the name, so ShowNameLabel must have run first; otherwise
    // null is returned.
    if (!nameContainer || !nameLabel) return nullptr;
    REF<ImageShape> mark;
    mark.CreateInstance();
    mark->set_SpriteFile(file);
    if (cocos2d::CCSprite* node = mark->GetSprite()) nameContainer->addChild(node, z);
    mark->set_Location(cocos2d::CCPoint(0.0f, nameLabel->getContentSize().height), 0);
    DelIndicatorEffect(key);
    indicators[key] = mark;
    // The reference in indicators keeps the mark alive, so the pointer is good until the key is
    // deleted or reused.
    return mark.get();
}

void QMUnit::DelIndicatorEffect(int key) {
    IndicatorMap::iterator it = indicators.find(key);
    if (it == indicators.end()) return;
    REF<ImageShape> mark = it->second;
    indicators.erase(it);
    if (mark) mark->Detach();
}

void QMUnit::ReloadIndicatorEffect() {
    if (!nameContainer) return;
    for (IndicatorMap::value_type& entry : indicators) {
        ImageShape* mark = entry.second.get();
        if (!mark) continue;
        // The depth is read before Reload, which may replace the sprite and lose it.
        const int z = mark->GetSprite() ? mark->GetSprite()->getZOrder() : detail_::kIndicatorDefaultDepth;
        mark->Reload();
        cocos2d::CCSprite* node = mark->GetSprite();
        // A sprite that kept its parent is left alone, since a node can't be added to a second
        // one.
        if (node && !node->getParent()) nameContainer->addChild(node, z);
    }
}

// ---- effect nodes on the body ----

void QMUnit::ShowEffect(int kind) {
    const char* file = "fx/buff/shell.tpxml";
    unsigned tag = kShellEffectTag;
    // Kind 0 stays for 1000 seconds, the other kinds for one.
    unsigned ms = 1000000;
    if (kind == 1) {
        file = "fx/role/other/yuanzhu/jiacheng01.tpxml";
        tag = kBoostEffectTag;
        ms = 1000;
    } else if (kind != 0) {
        file = "fx/role/other/yuanzhu/tongyong01.tpxml";
        tag = kOtherEffectTag;
        ms = 1000;
    }
    if (cocos2d::CCNode* node = CreateFromTpxml(XString(file))) AddCommonEffect(node, ms, tag, false);
}

// Hangs the node on the body and lets it remove itself: after the delay (1000 ms become 1 second)
// the sequence calls RemoveCommonEffect through a weak callback, which takes it out of
// battleEffects and off the body. Without a body the node isn't taken over at all.
void QMUnit::AddCommonEffect(cocos2d::CCNode* node, unsigned ms, unsigned tag, bool behind) {
    cocos2d::CCNode* body = actionShape ? actionShape->GetNode() : nullptr;
    if (!node || !body) return;
    node->setScale(detail_::InverseActScale(*actionShape));
    body->addChild(node, behind ? -detail_::kCommonEffectDepth : detail_::kCommonEffectDepth, static_cast<int>(tag));
    node->setPosition(detail_::FeetPoint(*actionShape, body));
    battleEffects.push_back(node);
    cocos2d::CCAction* later = cocos2d::CCSequence::create(
        cocos2d::CCDelayTime::create(static_cast<float>(ms) * 0.001f),
        cocos2d::CCCallFuncX::create(new qmunit_detail::UnitCallback(actionShape->GetUnit(), node, &RemoveCommonEffect)),
        nullptr);
    if (later) node->runAction(later);
}

void QMUnit::RemoveCommonEffect(cocos2d::CCNode* node, void* unit) {
    if (!node || !unit) return;
    static_cast<QMUnit*>(unit)->RemoveBattleEffect(node);
}

// No timer is started, so the node stays until RemoveBattleEffect is called or the body goes.
// Unlike AddCommonEffect, this leaves the node's scale alone, so it grows and shrinks with the
// body.
void QMUnit::AddBattleEffect(cocos2d::CCNode* node, bool behind) {
    cocos2d::CCNode* body = actionShape ? actionShape->GetNode() : nullptr;
    if (!node || !body) return;
    body->addChild(node, behind ? -detail_::kCommonEffectDepth : detail_::kCommonEffectDepth);
    node->setPosition(detail_::FeetPoint(*actionShape, body));
    battleEffects.push_back(node);
}

void QMUnit::RemoveBattleEffect(cocos2d::CCNode* node) {
    // The list holds plain pointers, so the entry goes before removeChild, which may destroy the
    // node. A node that isn't on the present body just loses its entry.
    std::vector<cocos2d::CCNode*>::iterator it = std::find(battleEffects.begin(), battleEffects.end(), node);
    if (it != battleEffects.end()) battleEffects.erase(it);
    cocos2d::CCNode* body = actionShape ? actionShape->GetNode() : nullptr;
    if (node && body && node->getParent() == body) body->removeChild(node, true);
}

// The delay that ends a short-lived effect runs on the effect's own node, so pausing holds its
// remaining time as well.
void QMUnit::pauseBattleEffects() {
    for (cocos2d::CCNode* node : battleEffects)
        if (node) node->pauseSchedulerAndActions();
}

void QMUnit::resumeBattleEffects() {
    for (cocos2d::CCNode* node : battleEffects)
        if (node) node->resumeSchedulerAndActions();
}

// ---- clearing and positions ----

void QMUnit::ClearShow() {
    if (actionShape) {
        // The local reference carries the body through its removal, while the member is already
        // null for whatever looks at the unit meanwhile.
        REF<ActionShape> body = actionShape;
        actionShape = nullptr;
        if (Layer* owner = body->GetOwnerLayer()) owner->RemoveShape(body.get());
    }
    ClearPetActionShape();
    ClearOtherShow();
}

void QMUnit::ClearOtherShow() {
    ClearAllEffect();
    ClearNameLabel();
    // This forgets the nodes without removing them; they belong to the body node. Clearing the
    // list keeps the pause and resume loops from reaching nodes that went with it.
    battleEffects.clear();
}

void QMUnit::GetNamePos(cocos2d::CCPoint& p) const {
    p = namePoint;
    if (nameLabel) p = p + nameLabel->getPosition();
}

void QMUnit::GetNameWorldPos(cocos2d::CCPoint& p) const {
    GetNamePos(p);
    // The x is the body's own, so the sideways shift of a name with a VIP icon doesn't count. A
    // body at (300, 120) with a name height of 90 gives (300, 210).
    if (actionShape) p = cocos2d::CCPoint(actionShape->get_Location().x, p.y + actionShape->get_Location().y);
    Layer* ground = scene ? scene->GetLayer(Scene::kGroundLayer) : nullptr;
    // While the ground layer is missing or not attached, the point stays in layer coordinates.
    if (ground && ground->IsAttached()) {
        if (cocos2d::CCPoint* world = ground->LayerToWorld(&p)) p = *world;
    }
}

}  // namespace Tessarine
