// The application object's game-side services that need only the core: the
// pushed-file manager's packet, operation log, pack check, battle accessors.
#include <cstdio>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/DownFileManager.h"
#include "app/Language.h"
#include "app/QMCacheFileUtils.h"
#include "cocos2d/CCTextureCache.h"
#include "net/NetPacket.h"

namespace appgameservices_detail {

const unsigned short kOperateLogPacketId = 240;
// Pixels per battle map cell.
const unsigned int kBattleCellWidth = 32;

const char* const kAssembleUnavailable = "分段下载功能不可用";
const char* const kAssembleNotNeeded = "数据包无需下载";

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

// ---- on-demand packs ----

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
    // The pack's state (downloading, needed, installed) and the download dialog go here.
    return false;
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
