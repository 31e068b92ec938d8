#pragma once
// The fixed text forms of single values in every XML the program reads or
// writes, and the templates that move one attribute in or out of an element.
//
// Numbers keep the widths the data files were written for: `long` and
// `unsigned long` are read as 32-bit numbers (saturated the way the 32-bit C
// conversions saturate), whatever the platform's width of long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

// Zero values: what an absent attribute gives and what the Ex form does not
// write. Points compare exactly (not within an epsilon) so only (0, 0) counts.
template <class T>
struct _DefaultZeroValueTraits_ {
    static bool IsZero(const T& v) { return v == T(); }
};
template <class E, class A>
struct _DefaultZeroValueTraits_<std::vector<E, A>> {
    static bool IsZero(const std::vector<E, A>& v) { return v.empty(); }
};
template <>
struct _DefaultZeroValueTraits_<cocos2d::CCPoint> {
    static bool IsZero(const cocos2d::CCPoint& v) { return v.x == 0 && v.y == 0; }
};
template <>
struct _DefaultZeroValueTraits_<cocos2d::CCSize> {
    static bool IsZero(const cocos2d::CCSize& v) { return v.width == 0 && v.height == 0; }
};

template <class T>
inline void _SetDefaultZeroValue_(T& value) {
    value = T();
}
template <class T>
inline bool _IsDefaultZeroValue_(const T& value) {
    return _DefaultZeroValueTraits_<T>::IsZero(value);
}

}  // namespace Tessarine

namespace PropertyGridEditor {

// Integer text: base 16 after "0x"/"0X", base 8 after any other leading "0",
// else base 10; leading white space and a sign are accepted, reading stops at
// the first foreign character and overflow saturates. Null or digit-less text
// gives 0.
int32_t StringToInt32(const char* text);
// As the 32-bit strtoul: a negative number wraps, overflow gives 0xFFFFFFFF.
uint32_t StringToUInt32(const char* text);
int64_t StringToInt64(const char* text);
uint64_t StringToUInt64(const char* text);
// The atoi form: decimal only, saturated to 32 bits.
int32_t StringToDecimalInt32(const char* text);
// Local date and time "Y/M/D h:m:s" (or with "-" or "." in the date) to
// seconds since the epoch, through mktime.
long long StringToDateSeconds(const char* text);
// "d天h时m分s秒" or "d h:m:s" to seconds; a bare number counts days.
long long StringToDurationSeconds(const char* text);
// "%f" with trailing zeros dropped, keeping one digit after the point.
void FloatToString(float value, kdx_singlebyte::XString& out);

template <class T, class S>
struct PropertyConvert;

#define TESSARINE_PROPERTY_CONVERT(...)                                                \
    template <>                                                                        \
    struct PropertyConvert<__VA_ARGS__, kdx_singlebyte::XString> {                     \
        static __VA_ARGS__ FromString(const char* text);                               \
        static void ToString(const __VA_ARGS__& value, kdx_singlebyte::XString& out);  \
    }

TESSARINE_PROPERTY_CONVERT(signed char);
TESSARINE_PROPERTY_CONVERT(char);
TESSARINE_PROPERTY_CONVERT(unsigned char);
TESSARINE_PROPERTY_CONVERT(bool);
TESSARINE_PROPERTY_CONVERT(int);
TESSARINE_PROPERTY_CONVERT(long);
TESSARINE_PROPERTY_CONVERT(unsigned int);
TESSARINE_PROPERTY_CONVERT(unsigned long);
TESSARINE_PROPERTY_CONVERT(long long);
TESSARINE_PROPERTY_CONVERT(unsigned long long);
TESSARINE_PROPERTY_CONVERT(float);
TESSARINE_PROPERTY_CONVERT(_GUID);
TESSARINE_PROPERTY_CONVERT(kdx_singlebyte::XString);
TESSARINE_PROPERTY_CONVERT(cocos2d::CCPoint);
TESSARINE_PROPERTY_CONVERT(cocos2d::CCSize);
TESSARINE_PROPERTY_CONVERT(TPoint<long>);
// Base64 bytes; the buffer (new[], free with delete[]) goes to the caller.
// Text that decodes to nothing gives (null, 0).
TESSARINE_PROPERTY_CONVERT(std::pair<void*, long>);
TESSARINE_PROPERTY_CONVERT(std::pair<_GUID, int>);

#undef TESSARINE_PROPERTY_CONVERT

// Elements joined by ";": a zero element is written as ";" alone and empty
// pieces are skipped on reading, so zero elements do not survive a round trip.
template <class E, class S = kdx_singlebyte::XString, class EC = PropertyConvert<E, S>>
struct VectorConvertEx {
    static std::vector<E> FromString(const char* text) {
        std::vector<E> value;
        FromString(text, value);
        return value;
    }
    static void FromString(const char* text, std::vector<E>& value) {
        value.clear();
        if (!text || !*text) return;
        std::vector<kdx_singlebyte::XString> pieces;
        _kdxSplitStringA(text, ';', pieces, 0);
        for (const kdx_singlebyte::XString& piece : pieces)
            if (!piece.IsEmpty()) value.push_back(EC::FromString(piece.c_str()));
    }
    static void ToString(const std::vector<E>& value, S& out) {
        out.Empty();
        for (const E& e : value) {
            if (!Tessarine::_IsDefaultZeroValue_(e)) {
                S text;
                EC::ToString(e, text);
                out += text;
            }
            out += ";";
        }
    }
};

template <class S>
struct GuidVectorConvert : VectorConvertEx<_GUID, S, PropertyConvert<_GUID, S>> {};
template <class S>
struct UIntVectorConvert : VectorConvertEx<unsigned int, S, PropertyConvert<unsigned int, S>> {};

// N entries joined by ";" (each one followed by it); missing or empty pieces
// read as 0, pieces beyond N are ignored.
template <class E, std::size_t N, class S = kdx_singlebyte::XString, class EC = PropertyConvert<E, S>>
struct ArrayConvertEx {
    static std::array<E, N> FromString(const char* text) {
        std::array<E, N> value;
        FromString(text, value);
        return value;
    }
    static void FromString(const char* text, std::array<E, N>& value) {
        value.fill(E());
        if (!text || !*text) return;
        std::vector<kdx_singlebyte::XString> pieces;
        _kdxSplitStringA(text, ';', pieces, 0);
        for (std::size_t i = 0; i < N && i < pieces.size(); ++i)
            if (!pieces[i].IsEmpty()) value[i] = EC::FromString(pieces[i].c_str());
    }
    static void ToString(const std::array<E, N>& value, S& out) {
        out.Empty();
        for (const E& e : value) {
            if (!Tessarine::_IsDefaultZeroValue_(e)) {
                S text;
                EC::ToString(e, text);
                out += text;
            }
            out += ";";
        }
    }
};

// Vectors and the six-number array take their converters by default.
template <class E, class S>
struct PropertyConvert<std::vector<E>, S> : VectorConvertEx<E, S, PropertyConvert<E, S>> {};
template <class S>
struct PropertyConvert<std::array<int, 6>, S> : ArrayConvertEx<int, 6, S, PropertyConvert<int, S>> {};

// Reading only: a local date and time to seconds since the epoch.
template <class S>
struct DateConvert {
    static long long FromString(const char* text) { return StringToDateSeconds(text); }
};

// Reading only: a duration to seconds, saturated to T.
template <class T, class S>
struct TimeSecondConvert {
    static T FromString(const char* text) {
        long long seconds = StringToDurationSeconds(text);
        if (seconds > static_cast<long long>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
        if (seconds < static_cast<long long>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        return static_cast<T>(seconds);
    }
};

}  // namespace PropertyGridEditor

namespace Tessarine {

// Reads (load != 0) or writes one attribute. Reading: absent gives the zero
// value and 0, present gives the converted text and 1. Writing: a zero value
// writes nothing; the result is 1.
namespace attributeconverters_detail {

template <class T, class Conv>
inline void ReadAttributeText(const kdx_singlebyte::XString& text, T& value) {
    value = Conv::FromString(text.c_str());
}

// A text attribute shares the parsed string instead of copying it; the
// converter stops at a NUL, so a text holding one still goes through it.
template <>
inline void
ReadAttributeText<kdx_singlebyte::XString,
                  PropertyGridEditor::PropertyConvert<kdx_singlebyte::XString, kdx_singlebyte::XString>>(
    const kdx_singlebyte::XString& text, kdx_singlebyte::XString& value) {
    if (std::memchr(text.c_str(), 0, static_cast<size_t>(text.GetLength())))
        value =
            PropertyGridEditor::PropertyConvert<kdx_singlebyte::XString, kdx_singlebyte::XString>::FromString(
                text.c_str());
    else
        value = text;
}

}  // namespace attributeconverters_detail

template <class T, class Conv = PropertyGridEditor::PropertyConvert<T, kdx_singlebyte::XString>>
signed char SerializeXmlAttCvtEx(signed char load, kdx_singlebyte::XmlNode& node, const char* name, T& value,
                                 const Conv& conv = Conv()) {
    (void)conv;
    if (load) {
        const kdx_singlebyte::XString* text = name ? node.FindAttrib(name) : nullptr;
        if (!text) {
            _SetDefaultZeroValue_(value);
            return 0;
        }
        attributeconverters_detail::ReadAttributeText<T, Conv>(*text, value);
        return 1;
    }
    if (name && !_IsDefaultZeroValue_(value)) {
        kdx_singlebyte::XString text;
        Conv::ToString(value, text);
        node.AddAttrib(kdx_singlebyte::XString(name)) = text;
    }
    return 1;
}

// As SerializeXmlAttCvtEx, but writing always writes, zero values included.
template <class T, class Conv = PropertyGridEditor::PropertyConvert<T, kdx_singlebyte::XString>>
signed char SerializeXmlAttCvt(signed char load, kdx_singlebyte::XmlNode& node, const char* name, T& value,
                               const Conv& conv = Conv()) {
    if (load) return SerializeXmlAttCvtEx<T, Conv>(load, node, name, value, conv);
    if (name) {
        kdx_singlebyte::XString text;
        Conv::ToString(value, text);
        node.AddAttrib(kdx_singlebyte::XString(name)) = text;
    }
    return 1;
}

// An enum or 32-bit integer as a plain decimal number (no hexadecimal or octal
// form). Enums used here should have a fixed 32-bit underlying type, so every
// number a file holds is a valid value of the type.
template <class E>
signed char SerializeXmlEnumAtt(signed char load, kdx_singlebyte::XmlNode& node, const char* name, E& value) {
    static_assert(sizeof(E) == 4 && (std::is_enum<E>::value || std::is_integral<E>::value),
                  "stored as a 32-bit value");
    if (load) {
        const kdx_singlebyte::XString* text = name ? node.FindAttrib(name) : nullptr;
        if (!text) {
            value = static_cast<E>(0);
            return 0;
        }
        value = static_cast<E>(PropertyGridEditor::StringToDecimalInt32(text->c_str()));
        return 1;
    }
    int number = static_cast<int>(value);
    if (name && number != 0) {
        kdx_singlebyte::XString text;
        text.Format("%d", number);
        node.AddAttrib(kdx_singlebyte::XString(name)) = text;
    }
    return 1;
}

}  // namespace Tessarine
