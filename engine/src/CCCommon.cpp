/*
 * Formats log lines and passes them to the installed handler, or to stderr when there is none.
 * CCLog() writes in any case, CCLogDebug() only while the debug switch is on.
 */
#include "cocos2d/CCCommon.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace cocos2d {

namespace cccommon_detail {
// Workers log too: the handler is read and replaced atomically.
std::atomic<CCLogHandler> g_logHandler{nullptr};
std::atomic<bool> g_debugLines{false};

void WriteLine(const char* format, va_list ap) {
    char buf[kMaxLogLen + 1];
    // Longer text is cut to kMaxLogLen characters and still ends in a zero.
    std::vsnprintf(buf, sizeof(buf), format, ap);
    // Loaded once, so a handler removed by another thread cannot turn null between test and call.
    // The text lives on this stack frame: a handler that keeps it must copy it.
    if (CCLogHandler handler = g_logHandler.load()) {
        handler(buf);
        return;
    }
    std::fprintf(stderr, "Cocos2d: %s\n", buf);
}
}  // namespace cccommon_detail

void CCSetLogHandler(CCLogHandler handler) { cccommon_detail::g_logHandler = handler; }

void CCSetDebugLogEnabled(bool enabled) { cccommon_detail::g_debugLines = enabled; }

bool CCIsDebugLogEnabled() { return cccommon_detail::g_debugLines.load(); }

void CCLog(const char* pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    cccommon_detail::WriteLine(pszFormat, ap);
    va_end(ap);
}

void CCLogDebug(const char* pszFormat, ...) {
    if (!cccommon_detail::g_debugLines.load()) return;
    va_list ap;
    va_start(ap, pszFormat);
    cccommon_detail::WriteLine(pszFormat, ap);
    va_end(ap);
}

}  // namespace cocos2d
