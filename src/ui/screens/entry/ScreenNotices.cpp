/*
 * Carries notices and questions raised through the PlayerNotices interface to the game's own
 * panels. Toasts go to TipInfoLayer's static functions, while a question becomes a message box
 * whose result word reaches the caller's answer untranslated. ScreenNotices keeps no state, so one
 * installed object is enough.
 */
#include "ui/screens/entry/ScreenNotices.h"

#include "base/XString.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"

namespace Tessarine {

// Answers pass through unchanged.
static_assert(PlayerNotices::kAnswerFirst == MessageLayer::kResultFirst, "first button bit");
static_assert(PlayerNotices::kAnswerSecond == MessageLayer::kResultSecond, "second button bit");
static_assert(PlayerNotices::kAnswerSwitchOff == MessageLayer::kResultSwitchOff, "switch bit");
static_assert(PlayerNotices::kAnswerAutoPressed == MessageLayer::kResultAutoPressed, "countdown bit");
// Ask casts valueIcon straight to ValueIconShow, so the gold number has to be the same on both
// sides.
static_assert(PlayerNotices::kValueIconGold == ValueIconShow_Gold, "gold icon");

void ScreenNotices::Toast(const char* text, unsigned int seconds, bool modal) {
    TipInfoLayer::create(text, seconds, modal);
}

void ScreenNotices::CloseToast() {
    TipInfoLayer::closeTip();
}

void ScreenNotices::PurgeToast() {
    TipInfoLayer::purgeData();
}

bool ScreenNotices::Ask(const PlayerQuestion& question, const PlayerAnswer& answer) {
    MessageLayer* box = nullptr;
    if (question.withValue)
        box = MessageWithValueLayer::create(kdx_singlebyte::XString(question.text ? question.text : ""),
                                            static_cast<ValueIconShow>(question.valueIcon), question.value,
                                            question.title, false);
    else
        box = MessageLayer::create(question.text, question.buttons, question.title);
    // False means no box was made; the answer is not stored here in that case.
    if (!box) return false;
    // The countdown travels with the first caption, so firstSeconds takes effect only together
    // with firstCaption.
    if (question.firstCaption) box->setBtnText(1, question.firstCaption, question.firstSeconds);
    if (question.secondCaption) box->setBtnText(2, question.secondCaption);
    if (answer) box->m_CloseDelegate = answer;
    return true;
}

bool ScreenNotices::ShowDamagedFile(const char* file) {
    return MessageLayer::createForDamagedFile(file) != nullptr;
}

cocos2d::CCScene* ScreenNotices::CreateDamagedFileScene(const char* file) {
    return MessageLayer::createDamagedFileScene(file);
}

void InstallScreenNotices() {
    // The static lives until the program ends, which keeps the installed pointer valid.
    static ScreenNotices s_notices;
    PlayerNotices::Install(&s_notices);
}

}  // namespace Tessarine
