#pragma once
// Reader of XML property lists (the .plist files of sprite sheets, particle
// systems and animations) into engine containers:
//   dict -> CCDictionary (string keys), array -> CCArray,
//   string, integer, real, date, data -> CCString holding the element text,
//   true -> CCString "1", false -> CCString "0".
// Input is outside data: malformed or truncated text gives null, never a
// crash; nesting deeper than kMaxDepth is refused.

#include <cstddef>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCPlistReader {
public:
    static const int kMaxDepth = 256;

    // The root object of the list (the one element inside <plist>, or the
    // document's root element when it is not <plist>), autoreleased; null
    // when the text is not a property list.
    static CCObject* objectWithData(const char* pData, size_t nLength);
    // Null also when the root object is not a dictionary (an array).
    static CCDictionary* dictionaryWithData(const char* pData, size_t nLength);
    static CCArray* arrayWithData(const char* pData, size_t nLength);

    // The file is read through CCFileUtils::getFileData (bundle rules apply).
    static CCDictionary* dictionaryWithContentsOfFile(const char* pszFileName);
    static CCArray* arrayWithContentsOfFile(const char* pszFileName);

    // Values of a dictionary read from a list (outside input, so every reading is bounded):
    // the text of a string value ("" for a missing key or another kind of value); a number,
    // 0 for text that is not a finite float; an integer in [low, high], else the fallback.
    static const char* textOf(CCDictionary* dict, const char* key);
    static float numberOf(CCDictionary* dict, const char* key);
    static long integerOf(CCDictionary* dict, const char* key, long low, long high, long fallback);
};

}  // namespace cocos2d
