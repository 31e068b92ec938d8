/*
 * Shows one guild member and carries out the hero's decisions about that member's position.
 * initData fills the labels, remembers the member's name and enables the buttons that RightsFor
 * allows for the two positions. Handing over the master position, promoting to elder and expelling
 * go through confirm, which stores the action and name until onConfirmed receives the answer;
 * demotion is sent at once. initData has to run before the buttons are of use, since they act on
 * the remembered name.
 */
#include "ui/screens/guild/GuildMemberEdit.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCMenuItem.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildmemberedit_detail {

typedef kdx_singlebyte::XString XString;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Empty when the app or the lead hero is missing, so each user tests it before sending a request.
stl::shared_ptr<QMGuildSubject> GuildSubject() {
    stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->guildSubject : stl::shared_ptr<QMGuildSubject>();
}

void SetLabel(cocos2d::CCNode* root, int tag, const XString& text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag)))
        label->setString(text.c_str());
}

// A tag that is absent from the layout, or that belongs to something other than a menu item, is
// skipped silently.
void Enable(cocos2d::CCNode* root, int tag, bool enabled) {
    if (cocos2d::CCMenuItem* button =
            dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(root, tag)))
        button->setEnabled(enabled);
}

// Names of a small table by value; nothing outside it.
XString NameOf(const char* const* names, int count, int value) {
    // Tested before indexing: with a count of 4, both -1 and 4 give an empty string and the label
    // goes blank. The count passed must not exceed the table's real length.
    if (value < 0 || value >= count) return XString();
    return XString(__language_translate_utf8(names[value]));
}

}  // namespace guildmemberedit_detail

const char* const GuildMemberEdit::kLayoutPath = "ui/config/society/ui_config_guild_member_edit.xml";
// Each of the three questions takes the member's name as its one string argument, so a translation
// has to keep exactly one %s.
const char* const GuildMemberEdit::kAbdicateAsk = "确定要将宗主的位置让位给【%s】么？";
const char* const GuildMemberEdit::kElderAsk =
    "确定要将【%s】升至长老职位么？\n长老将与宗主拥有相同的操作权限";
const char* const GuildMemberEdit::kExpelAsk = "确定要开除【%s】么？";

GuildMemberEdit::GuildMemberEdit() : pending(kNone) {
    skipNextHideAnimation = false;
}

GuildMemberEdit::~GuildMemberEdit() {}

GuildMemberEdit* GuildMemberEdit::create() {
    GuildMemberEdit* layer = new GuildMemberEdit();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The comparisons treat a smaller value as the higher position. A master facing a plain member may
// hand over, promote and expel; facing an elder, hand over, demote and expel. An elder facing a
// plain member may only expel, and a plain member gets no button.
GuildMemberEdit::Rights GuildMemberEdit::RightsFor(int mine, int target) {
    Rights rights;
    rights.master = mine == GP_Master && target != GP_Master;
    rights.viceMaster = target > GP_Elder && mine < GP_Elder;
    rights.newbie = mine < target && target < GP_Member;
    rights.kickout = mine < target && mine < GP_Member;
    return rights;
}

cocos2d::SEL_MenuHandler GuildMemberEdit::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(GuildMemberEdit::btnCloseCallback);
    if (std::strcmp(name, "btnMaster") == 0) return menu_selector(GuildMemberEdit::btnMasterCallback);
    if (std::strcmp(name, "btnViceMaster") == 0) return menu_selector(GuildMemberEdit::btnViceMasterCallback);
    if (std::strcmp(name, "btnNewbie") == 0) return menu_selector(GuildMemberEdit::btnNewbieCallback);
    if (std::strcmp(name, "btnKickout") == 0) return menu_selector(GuildMemberEdit::btnKickoutCallback);
    return nullptr;
}

void GuildMemberEdit::keyBackClicked() {
    setVisible(false);
}

void GuildMemberEdit::btnCloseCallback(cocos2d::CCObject*) {
    // A child of the info tab, never on the UI stack.
    setVisible(false);
}

void GuildMemberEdit::initData(const QMGuildMemberInfo& record) {
    using namespace guildmemberedit_detail;
    // The name is the one part of the record kept after this call; later requests find the member
    // by it.
    name = record.name;
    SetLabel(this, kNameTag, record.name);
    XString text;
    text.Format(__language_translate_format_utf8("%d级"), static_cast<int>(record.level));
    SetLabel(this, kLevelTag, text);
    // The low four bits select the profession name, so 0x12 gives entry 2, and values from 4 to 15
    // leave the label blank.
    text.Format("%s", NameOf(c_vProfNames, 4, record.profession & 0x0F).c_str());
    SetLabel(this, kProfessionTag, text);
    text.Format("%d", static_cast<int>(record.contribution));
    SetLabel(this, kContributionTag, text);
    text.Format("%s", NameOf(c_vGuildPosition, 4, record.Position()).c_str());
    SetLabel(this, kPositionTag, text);

    // Without the hero's own record the hero counts as a plain member, an
    // unknown member as position 0; the model refuses non-members anyway.
    int mine = GP_Member;
    int target = GP_None;
    stl::shared_ptr<QMGuildSubject> subject = GuildSubject();
    // Held in a local so that the member pointers found below stay usable while their positions
    // are read.
    stl::shared_ptr<QMGuild> guild = subject ? subject->GetGuild() : stl::shared_ptr<QMGuild>();
    if (guild) {
        if (const QMGuildMemberInfo* own = guild->FindMember(subject->MyName())) mine = own->Position();
        // The rights use the position the guild holds now, whereas the label above shows the one
        // in the record passed in.
        if (const QMGuildMemberInfo* member = guild->FindMember(record.name)) target = member->Position();
    }
    const Rights rights = RightsFor(mine, target);
    Enable(this, kMasterTag, rights.master);
    Enable(this, kViceMasterTag, rights.viceMaster);
    Enable(this, kNewbieTag, rights.newbie);
    Enable(this, kKickoutTag, rights.kickout);
}

void GuildMemberEdit::confirm(PendingAction action, const char* format) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(format), name.c_str());
    MessageLayer* box =
        MessageLayer::create(text.c_str(), MessageLayer::kResultFirst | MessageLayer::kResultSecond, nullptr);
    if (!box) return;
    // Stored only once the box exists. The name is copied so that refilling the dialog for another
    // member while the question is open does not redirect the answer.
    pending = action;
    pendingName = name;
    box->setMessageCallback(this,
                            static_cast<MessageLayer::SEL_MessageCallback>(&GuildMemberEdit::onConfirmed));
}

void GuildMemberEdit::onConfirmed(unsigned int button) {
    // Both values are taken and cleared before acting, so a further answer finds no action and an
    // empty name and does nothing.
    const PendingAction action = pending;
    const kdx_singlebyte::XString member = pendingName;
    pending = kNone;
    pendingName = kdx_singlebyte::XString();
    // The answer is tested as a bit mask; without the first button's bit the stored action is
    // dropped.
    if (!(button & MessageLayer::kResultFirst) || member.IsEmpty()) return;
    stl::shared_ptr<QMGuildSubject> subject = guildmemberedit_detail::GuildSubject();
    if (!subject) return;
    switch (action) {
        case kAbdicate:
            subject->Abdicate(member);
            break;
        case kElder:
            subject->ChangePosition(member, GP_Elder);
            break;
        case kExpel:
            subject->ExpelMember(member, false);
            break;
        case kNone:
            break;
    }
}

void GuildMemberEdit::btnMasterCallback(cocos2d::CCObject*) {
    confirm(kAbdicate, kAbdicateAsk);
}

void GuildMemberEdit::btnViceMasterCallback(cocos2d::CCObject*) {
    confirm(kElder, kElderAsk);
}

void GuildMemberEdit::btnNewbieCallback(cocos2d::CCObject*) {
    // This path skips confirm and therefore the empty-name test in onConfirmed, so it makes its
    // own.
    if (name.IsEmpty()) return;
    if (stl::shared_ptr<QMGuildSubject> subject = guildmemberedit_detail::GuildSubject())
        subject->ChangePosition(name, GP_Member);
}

void GuildMemberEdit::btnKickoutCallback(cocos2d::CCObject*) {
    confirm(kExpel, kExpelAsk);
}

}  // namespace Tessarine
