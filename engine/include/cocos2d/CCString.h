#pragma once
// An immutable-by-convention text object that containers can hold.

#include <cstdarg>
#include <string>

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCString : public CCObject {
public:
    CCString();
    CCString(const char* str);
    CCString(const std::string& str);
    CCString(const CCString& str);
    ~CCString() override;

    CCString& operator=(const CCString& other);

    bool initWithFormatAndValist(const char* format, va_list ap);
    bool initWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // Numeric readings of the text; text that is not a number reads as 0.
    // Values beyond the type's range are clamped.
    int intValue() const;
    unsigned int uintValue() const;
    float floatValue() const;
    double doubleValue() const;
    // False for "", "0" and "false"; true otherwise.
    bool boolValue() const;

    const char* getCString() const { return m_sString.c_str(); }
    unsigned int length() const { return static_cast<unsigned int>(m_sString.length()); }
    // strcmp order against str (null compares as "").
    int compare(const char* str) const;

    CCObject* copyWithZone(CCZone* pZone) override;
    bool isEqual(const CCObject* pObject) override;

    // Autoreleased.
    static CCString* create(const std::string& str);
    static CCString* createWithFormat(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    // The bytes up to the first zero among the first len; null when data is null.
    static CCString* createWithData(const unsigned char* pData, unsigned long nLen);

    std::string m_sString;
};

#define CCStringMake(str) cocos2d::CCString::create(str)
#define ccs CCStringMake

}  // namespace cocos2d
