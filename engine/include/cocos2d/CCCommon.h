#pragma once
// Logging: every line goes out with the "Cocos2d: " prefix.

namespace cocos2d {

static const int kMaxLogLen = 16 * 1024;

void CCLog(const char* pszFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A developer's trace (step markers, cache housekeeping): written as CCLog
// writes, but only while debug lines are on; they are off unless the program
// is asked for them.
void CCLogDebug(const char* pszFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void CCSetDebugLogEnabled(bool enabled);
bool CCIsDebugLogEnabled();

// Where log lines go (without prefix and line end); null restores stderr.
// Tests use it to read what was logged.
typedef void (*CCLogHandler)(const char* line);
void CCSetLogHandler(CCLogHandler handler);

}  // namespace cocos2d
