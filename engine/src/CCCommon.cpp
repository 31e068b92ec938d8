#include "cocos2d/CCCommon.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace cocos2d {

namespace cccommon_detail {
// Workers log too: the handler is read and replaced atomically.
std::atomic<CCLogHandler> g_logHandler{nullptr};
}

void CCSetLogHandler(CCLogHandler handler) { cccommon_detail::g_logHandler = handler; }

void CCLog(const char* pszFormat, ...) {
    char buf[kMaxLogLen + 1];
    va_list ap;
    va_start(ap, pszFormat);
    std::vsnprintf(buf, sizeof(buf), pszFormat, ap);
    va_end(ap);
    if (CCLogHandler handler = cccommon_detail::g_logHandler.load()) {
        handler(buf);
        return;
    }
    std::fprintf(stderr, "Cocos2d: %s\n", buf);
}

}  // namespace cocos2d
