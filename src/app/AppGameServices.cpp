// The application object's game-side services that need only the core: the
// pushed-file manager's packet, operation log, pack check, battle accessors.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/AssembleManager.h"
#include "app/DownFileManager.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "app/QMCacheFileUtils.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "net/NetPacket.h"
#include "net/packets/GuildProgressPackets.h"

namespace appgameservices_detail {

const unsigned short kOperateLogPacketId = 240;
// Pixels per battle map cell.
const unsigned int kBattleCellWidth = 32;

// Takes out the first entry equal to name (exact bytes), if any.
void RemoveFirst(std::vector<kdx_singlebyte::XString>& names, const kdx_singlebyte::XString& name) {
    auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end()) names.erase(found);
}

const char* const kAssembleUnavailable = "分段下载功能不可用";
const char* const kAssembleNotNeeded = "数据包无需下载";
const char* const kAssembleBusy = "数据包正在下载，请稍后再试";
const char* const kAssembleInstalled = "数据包已经下载完毕";
const char* const kAssembleDeclined = "您已经取消了数据包下载";
const char* const kAssembleFailed = "%s下载失败，请稍后重试";
const char* const kAssembleAskFormat = "继续游戏需要立刻下载一个大约%s大小的更新包(%s)\n开始下载吗？";
const char* const kAssembleAskTitle = "更 新";
const char* const kAssembleStart = "立刻下载";
const char* const kAssembleLater = "以后再说";
// Seconds a pack toast stays.
const unsigned int kAssembleToastSeconds = 3;

typedef KDX::Delegate<void(const kdx_singlebyte::XString&, bool)> AssembleCompletion;

kdx_singlebyte::XString AssembleText(const char* text) {
    return kdx_singlebyte::XString(__language_translate_utf8(text));
}

// The answer to the pack download question: it keeps what the download
// needs until the player has chosen.
class AssembleDownloadConfirm {
public:
    AssembleDownloadConfirm(Tessarine::AppDelegate* app, const char* key,
                            const AssembleCompletion& completion)
        : m_pApp(app), m_strKey(key), m_Completion(completion) {}

    void operator()(unsigned int value) const {
        if (!(value & Tessarine::PlayerNotices::kAnswerFirst)) {
            m_Completion(AssembleText(kAssembleDeclined), false);
            return;
        }
        // An application that went meanwhile has no pack manager to ask.
        Tessarine::AppDelegate* app = m_pApp;
        if (!app || Tessarine::sharedAppDelegate() != app) return;
        Tessarine::AssembleManager* manager = app->getAssembleManager();
        Tessarine::DownloadAssembleLayer* dialog = manager ? app->createDownloadAssembleLayer() : nullptr;
        if (!dialog) {
            // Without the dialog nothing would ever answer the caller, who
            // waits to go on: the download counts as failed.
            kdx_singlebyte::XString text;
            text.Format(__language_translate_format_utf8(kAssembleFailed), m_strKey.c_str());
            m_Completion(text, false);
            return;
        }
        const int result = Tessarine::AppDelegate::getSceneHooks()->startAssembleDownload(
            dialog, *manager, m_strKey.c_str(), m_Completion);
        if (result == 0) return;
        if (result < 0) {
            Tessarine::PlayerNotices::Get().Toast(__language_translate_utf8(kAssembleBusy),
                                                  kAssembleToastSeconds, false);
            return;
        }
        m_Completion(AssembleText(kAssembleInstalled), true);
    }

private:
    Tessarine::AppDelegate* m_pApp;
    kdx_singlebyte::XString m_strKey;
    AssembleCompletion m_Completion;
};

// A map width as whole pixels: nothing for a negative or undefined width,
// the top of the range for one beyond it (a plain cast would be undefined).
unsigned int WidthToUnsigned(float width) {
    if (!(width > 0.0f)) return 0;
    if (width >= 4294967295.0f) return 0xFFFFFFFFu;
    return static_cast<unsigned int>(width);
}

}  // namespace appgameservices_detail

namespace Tessarine {

// ---- pushed files ----

void AppDelegate::ProcessPacket_DownloadFile(Iocp::Android::TcpClient*, NetPacket_DownloadFile& packet) {
    DownFileManager* manager = m_pDownFileManager.get();
    if (!manager) return;
    // A negative size is the end of the request: -2 it went well.
    if (packet.fileSize < 0) {
        manager->DownFileFinished(packet.requestId, packet.fileSize == -2);
        return;
    }
    manager->WriteFile(packet.requestId, packet.offset, packet.data, packet.dataLength);
    // Summed wide: an offset near the top must not wrap to look like the start.
    const unsigned long long end = static_cast<unsigned long long>(packet.offset) + packet.dataLength;
    if (end >= static_cast<unsigned long long>(static_cast<unsigned int>(packet.fileSize)))
        manager->DownFileFinished(packet.requestId, true);
}

void AppDelegate::DownFile(const char* name,
                           const KDX::Delegate<void(bool, const kdx_singlebyte::XString&)>& completion) {
    if (m_pDownFileManager) m_pDownFileManager->DownFile(name, completion);
}

void AppDelegate::DownListFile(const char* name,
                               const KDX::Delegate<void(bool, const kdx_singlebyte::XString&)>& completion) {
    if (m_pDownFileManager) m_pDownFileManager->DownListFile(name, completion);
}

void AppDelegate::uncacheFile(const char* path) {
    if (m_pFileCache) m_pFileCache->uncacheFile(path);
    if (s_pfnForgetParsedFiles && path) s_pfnForgetParsedFiles(path);
    cocos2d::CCTextureCache::sharedTextureCache()->removeTextureForKey(path);
}

// ---- the main scene ----

bool AppDelegate::CreatePopulace(NetPacket_LoadPopulace& packet) {
    if (!m_pMainScene) return false;
    return getSceneHooks()->createPopulace(m_pMainScene, packet);
}

bool AppDelegate::CreatePlayer(NetPacket_LoadPlayer& packet) {
    if (!m_pMainScene) return false;
    return getSceneHooks()->createPlayer(m_pMainScene, packet);
}

// ---- the battle ----

stl::shared_ptr<BattleUnitsManager> AppDelegate::get_Battle() {
    if (!m_pBattleScene) return stl::shared_ptr<BattleUnitsManager>();
    return getSceneHooks()->getBattleUnits(m_pBattleScene);
}

cocos2d::CCObject* AppDelegate::getValidDamageLabel(int kind) {
    if (!m_pBattleScene) return nullptr;
    return getSceneHooks()->getValidDamageLabel(m_pBattleScene, kind);
}

cocos2d::CCObject* AppDelegate::getValidBeAttackEffect(int kind) {
    if (!m_pBattleScene) return nullptr;
    return getSceneHooks()->getValidBeAttackEffect(m_pBattleScene, kind);
}

unsigned int AppDelegate::getBattleSceneCellWith() {
    if (!m_pBattleScene) return 0;
    float width = 0.0f;
    if (!getSceneHooks()->getBattleMapWidth(m_pBattleScene, width)) return 0;
    return appgameservices_detail::WidthToUnsigned(width) / appgameservices_detail::kBattleCellWidth;
}

// ---- reports to the server ----

void AppDelegate::WriteOperateLog(unsigned int a, unsigned int b, unsigned int c) {
    NetPacket_IntIntInt log(appgameservices_detail::kOperateLogPacketId);
    log.n1 = static_cast<int>(a);
    log.n2 = static_cast<int>(b);
    log.n3 = static_cast<int>(c);
    netSend(log);
}

void AppDelegate::updataToplistName(const kdx_singlebyte::XString& first, const kdx_singlebyte::XString& second,
                                    const kdx_singlebyte::XString& third) {
    m_strArenaLeaders[0] = first;
    m_strArenaLeaders[1] = second;
    m_strArenaLeaders[2] = third;
}

unsigned int AppDelegate::GetToplistIndexByName(const kdx_singlebyte::XString& name) const {
    for (unsigned int i = 0; i < 3; ++i) {
        const kdx_singlebyte::XString& leader = m_strArenaLeaders[i];
        // Nobody holds a place that was never told.
        if (leader.IsEmpty() || leader.GetLength() != name.GetLength()) continue;
        if (std::memcmp(leader.c_str(), name.c_str(), static_cast<size_t>(name.GetLength())) == 0) return i + 1;
    }
    return 0;
}

kdx_singlebyte::XString AppDelegate::GetTitleByIndex(int index) const {
    static const char* const titles[] = {"三界至尊", "谁与争锋", "天下首富", "万兽之皇"};
    if (index < 0 || index >= static_cast<int>(sizeof(titles) / sizeof(titles[0]))) return kdx_singlebyte::XString();
    return kdx_singlebyte::XString(__language_translate_utf8(titles[index]));
}

void AppDelegate::DealUpdataSortTitleName(int index, const kdx_singlebyte::XString& name) {
    if (index < 0 || index >= static_cast<int>(m_vTitleHolders.size())) return;
    m_vTitleHolders[static_cast<size_t>(index)] = name;
}

int AppDelegate::GetSortTitleNameIndex(const kdx_singlebyte::XString& name) const {
    // Unheld titles are empty: an empty name holds none of them.
    if (name.IsEmpty()) return -1;
    for (size_t i = 0; i < m_vTitleHolders.size(); ++i)
        if (m_vTitleHolders[i] == name) return static_cast<int>(i);
    return -1;
}

void AppDelegate::DealUpdataFirstGuild(const NetPacket_FirstGuildList& packet) {
    std::vector<kdx_singlebyte::XString>& selected =
        packet.selector == NetPacket_FirstGuildList::c_SelectElder ? m_vFirstGuildElders : m_vFirstGuildMembers;
    switch (packet.kind) {
        case NetPacket_FirstGuildList::c_FullList:
            m_strFirstGuildLeader = packet.masterName;
            m_strFirstGuildName = packet.guildName;
            m_vFirstGuildMembers = packet.members;
            m_vFirstGuildElders = packet.elders;
            break;
        case NetPacket_FirstGuildList::c_AddName:
            selected.push_back(packet.name);
            break;
        case NetPacket_FirstGuildList::c_RemoveName:
            appgameservices_detail::RemoveFirst(selected, packet.name);
            break;
        case NetPacket_FirstGuildList::c_Position:
            if (packet.selector == NetPacket_FirstGuildList::c_SelectMaster) {
                m_strFirstGuildLeader = packet.name;
            } else if (packet.selector == NetPacket_FirstGuildList::c_SelectElder) {
                appgameservices_detail::RemoveFirst(m_vFirstGuildMembers, packet.name);
                m_vFirstGuildElders.push_back(packet.name);
            } else {
                appgameservices_detail::RemoveFirst(m_vFirstGuildElders, packet.name);
                m_vFirstGuildMembers.push_back(packet.name);
            }
            break;
        default:
            break;
    }
}

bool AppDelegate::IsFirstGuildMember(const kdx_singlebyte::XString& name, kdx_singlebyte::XString& guildName,
                                     kdx_singlebyte::XString& rank) const {
    // No leader announced yet must not crown every nameless unit.
    if (name.IsEmpty()) return false;
    const char* text = nullptr;
    if (name == m_strFirstGuildLeader) {
        text = "宗主";
    } else if (std::find(m_vFirstGuildMembers.begin(), m_vFirstGuildMembers.end(), name) !=
               m_vFirstGuildMembers.end()) {
        text = "";
    } else if (std::find(m_vFirstGuildElders.begin(), m_vFirstGuildElders.end(), name) != m_vFirstGuildElders.end()) {
        text = "长老";
    } else {
        return false;
    }
    guildName = m_strFirstGuildName;
    rank = *text ? kdx_singlebyte::XString(__language_translate_utf8(text)) : kdx_singlebyte::XString();
    return true;
}

// ---- on-demand packs ----

DownloadAssembleLayer* AppDelegate::createDownloadAssembleLayer() {
    // On the main game layer, else on the running scene.
    cocos2d::CCNode* parent =
        m_pMainGameLayer ? getSceneHooks()->getMainGameLayerNode(m_pMainGameLayer) : nullptr;
    if (!parent && cocos2d::CCDirector::hasSharedDirector())
        parent = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    return getSceneHooks()->createDownloadAssembleLayer(parent);
}

bool AppDelegate::CheckAndDownloadAssemble(
    const char* packKey, const KDX::Delegate<void(const kdx_singlebyte::XString&, bool)>& completion) {
    using namespace appgameservices_detail;
    if (completion.IsEmpty()) return false;
    if (!m_pAssembleManager) {
        completion(kdx_singlebyte::XString(__language_translate_utf8(kAssembleUnavailable)), true);
        return true;
    }
    if (!packKey || !packKey[0]) {
        completion(kdx_singlebyte::XString(__language_translate_utf8(kAssembleNotNeeded)), true);
        return true;
    }
    kdx_singlebyte::XString length;
    const int state = m_pAssembleManager->GetAssembleState(packKey, length);
    if (state < 0) {
        PlayerNotices::Get().Toast(__language_translate_utf8(kAssembleBusy), kAssembleToastSeconds, false);
        return false;
    }
    if (state > 0) {
        completion(AssembleText(kAssembleInstalled), true);
        return true;
    }
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(kAssembleAskFormat), length.c_str(), packKey);
    PlayerQuestion question;
    question.text = text.c_str();
    question.buttons = PlayerNotices::kAnswerFirst | PlayerNotices::kAnswerSecond;
    question.title = __language_translate_utf8(kAssembleAskTitle);
    question.firstCaption = __language_translate_utf8(kAssembleStart);
    question.secondCaption = __language_translate_utf8(kAssembleLater);
    const PlayerAnswer answer(AssembleDownloadConfirm(this, packKey, completion));
    if (!PlayerNotices::Get().Ask(question, answer)) {
        // No question can be asked: the caller hears of a failed download
        // instead of waiting for an answer that never comes.
        kdx_singlebyte::XString failed;
        failed.Format(__language_translate_format_utf8(kAssembleFailed), packKey);
        completion(failed, false);
        return true;
    }
    return true;
}

// ---- text ----

// The buffer must hold the "%f" text of any float: 48 bytes do.
char* __ftoa(char* buffer, float value) {
    const int written = std::sprintf(buffer, "%f", static_cast<double>(value));
    if (written <= 0) {
        buffer[0] = '\0';
        return buffer;
    }
    char* end = buffer + written;
    // Only a fraction loses zeros ("inf" and "nan" have none to lose).
    const char* point = std::strchr(buffer, '.');
    if (!point) return end;
    const char* keep = point + 1;  // one digit after the point stays
    while (end - 1 > keep && end[-1] == '0') --end;
    *end = '\0';
    return end;
}

}  // namespace Tessarine
