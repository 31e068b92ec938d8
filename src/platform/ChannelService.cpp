/*
 * Keeps two option flags in a single shared instance, created on first use; each setter stores its
 * flag and logs the new state.
 */
#include "platform/ChannelService.h"

#include "cocos2d/CCCommon.h"

namespace Tessarine {

ChannelService& ChannelService::shared() {
    static ChannelService s_channelService;
    return s_channelService;
}

void ChannelService::setDataLogging(bool on) {
    m_bDataLogging = on;
    cocos2d::CCLogDebug("ChannelService: data logging %s", on ? "on" : "off");
}

void ChannelService::setRechargeEntry(bool on) {
    m_bRechargeEntry = on;
    cocos2d::CCLogDebug("ChannelService: recharge entry %s", on ? "on" : "off");
}

}  // namespace Tessarine
