/*
 * Creates the shared configuration object on first use and releases it on request; a later call to
 * sharedConfiguration() then makes a new one.
 */
#include "cocos2d/CCConfiguration.h"

namespace cocos2d {

namespace ccconfiguration_detail {
CCConfiguration* g_sharedConfiguration = nullptr;
}  // namespace ccconfiguration_detail

CCConfiguration* CCConfiguration::sharedConfiguration() {
    if (!ccconfiguration_detail::g_sharedConfiguration)
        ccconfiguration_detail::g_sharedConfiguration = new CCConfiguration();
    return ccconfiguration_detail::g_sharedConfiguration;
}

void CCConfiguration::purgeConfiguration() {
    CCConfiguration* configuration = ccconfiguration_detail::g_sharedConfiguration;
    // Cleared before the release, so hasSharedConfiguration() already answers false if the
    // destructor leads back here.
    ccconfiguration_detail::g_sharedConfiguration = nullptr;
    if (configuration) configuration->release();
}

bool CCConfiguration::hasSharedConfiguration() {
    return ccconfiguration_detail::g_sharedConfiguration != nullptr;
}

}  // namespace cocos2d
