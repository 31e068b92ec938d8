/*
 * Supplies the fallback for when no screen is installed: toasts, questions and damaged-file
 * requests become one log line each, and the false or null results tell the caller that nothing
 * was shown. Message reaches Ask through Get, so an installed override receives it.
 */
#include "app/PlayerNotices.h"

#include "app/InstalledService.h"
#include "cocos2d/CCCommon.h"

namespace Tessarine {

namespace playernotices_detail {

// Passing null for %s is undefined behaviour, so a missing text is logged as an empty string.
const char* Shown(const char* text) {
    return text ? text : "";
}

}  // namespace playernotices_detail

PlayerNotices::~PlayerNotices() {}

void PlayerNotices::Toast(const char* text, unsigned int seconds, bool modal) {
    cocos2d::CCLog("toast (no screen): %s", playernotices_detail::Shown(text));
}

void PlayerNotices::CloseToast() {}

void PlayerNotices::PurgeToast() {}

bool PlayerNotices::Ask(const PlayerQuestion& question, const PlayerAnswer&) {
    cocos2d::CCLog("message box (no screen): %s", playernotices_detail::Shown(question.text));
    return false;
}

bool PlayerNotices::ShowDamagedFile(const char* file) {
    cocos2d::CCLog("damaged file (no screen): %s", playernotices_detail::Shown(file));
    return false;
}

cocos2d::CCScene* PlayerNotices::CreateDamagedFileScene(const char* file) {
    cocos2d::CCLog("damaged file (no screen): %s", playernotices_detail::Shown(file));
    return nullptr;
}

PlayerNotices& PlayerNotices::Get() {
    return InstalledService<PlayerNotices>::Get();
}

PlayerNotices* PlayerNotices::Install(PlayerNotices* notices) {
    return InstalledService<PlayerNotices>::Install(notices);
}

// The question keeps its default buttons value of 1, which equals kAnswerFirst, and no answer is
// passed on.
void PlayerNotices::Message(const char* text, const char* title) {
    PlayerQuestion question;
    question.text = text;
    question.title = title;
    Get().Ask(question);
}

}  // namespace Tessarine
