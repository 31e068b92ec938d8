#include "app/PlayerNotices.h"

#include "cocos2d/CCCommon.h"

namespace Tessarine {

namespace playernotices_detail {

const char* Shown(const char* text) {
    return text ? text : "";
}

// Set and read on the main thread only, as the scenes are.
PlayerNotices* g_installed = nullptr;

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
    static PlayerNotices s_logging;
    return playernotices_detail::g_installed ? *playernotices_detail::g_installed : s_logging;
}

PlayerNotices* PlayerNotices::Install(PlayerNotices* notices) {
    PlayerNotices* before = playernotices_detail::g_installed;
    playernotices_detail::g_installed = notices;
    return before;
}

void PlayerNotices::Message(const char* text, const char* title) {
    PlayerQuestion question;
    question.text = text;
    question.title = title;
    Get().Ask(question);
}

}  // namespace Tessarine
