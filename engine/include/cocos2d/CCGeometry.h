/*
 * Holds plain float value types: the arithmetic operators return new objects, while the setters
 * and the compound operators change the object in place. A rectangle is built from a point and a
 * size, so its setter and equality hand over to theirs, and its containment and overlap tests go
 * through its own edge getters. Constructors and setters check nothing, so negative sizes are
 * stored as given.
 */
#pragma once
// Points, sizes and rectangles in points, with the API's helper functions.

#include <cmath>

#include "cocos2d/CCObject.h"

namespace cocos2d {

class CCSize;

class CCPoint {
public:
    float x;
    float y;

    CCPoint() : x(0), y(0) {}
    CCPoint(float px, float py) : x(px), y(py) {}
    // Defined below CCSize, because the body reads members of a class that is only forward
    // declared here.
    explicit CCPoint(const CCSize& size);

    CCPoint operator+(const CCPoint& r) const { return CCPoint(x + r.x, y + r.y); }
    CCPoint operator-(const CCPoint& r) const { return CCPoint(x - r.x, y - r.y); }
    CCPoint operator-() const { return CCPoint(-x, -y); }
    CCPoint operator*(float a) const { return CCPoint(x * a, y * a); }
    CCPoint operator/(float a) const { return CCPoint(x / a, y / a); }
    CCPoint& operator+=(const CCPoint& r) {
        x += r.x;
        y += r.y;
        return *this;
    }
    CCPoint& operator-=(const CCPoint& r) {
        x -= r.x;
        y -= r.y;
        return *this;
    }

    void setPoint(float px, float py) {
        x = px;
        y = py;
    }
    // The tolerance is absolute, not scaled to the values: from magnitude 1 upwards, different
    // floats lie at least FLT_EPSILON apart, so there it amounts to exact equality. Use
    // fuzzyEquals for computed positions.
    bool equals(const CCPoint& target) const { return std::fabs(x - target.x) < FLT_EPSILON && std::fabs(y - target.y) < FLT_EPSILON; }
    bool fuzzyEquals(const CCPoint& target, float variance) const {
        return x - variance <= target.x && target.x <= x + variance && y - variance <= target.y &&
               target.y <= y + variance;
    }
    float getLength() const { return std::sqrt(x * x + y * y); }
    float getLengthSq() const { return x * x + y * y; }
    float getDistance(const CCPoint& other) const { return (*this - other).getLength(); }
    float dot(const CCPoint& other) const { return x * other.x + y * other.y; }
    float cross(const CCPoint& other) const { return x * other.y - y * other.x; }
    // A zero vector has no direction and dividing by its length would give NaN, so it yields (1,
    // 0). Otherwise (3, 4) has length 5 and gives (0.6, 0.8).
    CCPoint normalize() const {
        float length = getLength();
        if (length == 0.f) return CCPoint(1.f, 0);
        return *this / length;
    }
    float getAngle() const { return std::atan2(y, x); }
    // alpha isn't clamped: 0 gives this point, 1 gives the other, and values outside that range
    // run past the ends.
    CCPoint lerp(const CCPoint& other, float alpha) const { return *this * (1.f - alpha) + other * alpha; }
    // Multiplies the points as complex numbers, so angles add and lengths multiply; pass a unit
    // vector to turn without scaling. (2, 0) rotated by (0, 1) gives (0, 2).
    CCPoint rotate(const CCPoint& other) const { return CCPoint(x * other.x - y * other.y, x * other.y + y * other.x); }
};

class CCSize {
public:
    float width;
    float height;

    CCSize() : width(0), height(0) {}
    CCSize(float w, float h) : width(w), height(h) {}
    explicit CCSize(const CCPoint& point) : width(point.x), height(point.y) {}

    CCSize operator+(const CCSize& r) const { return CCSize(width + r.width, height + r.height); }
    CCSize operator-(const CCSize& r) const { return CCSize(width - r.width, height - r.height); }
    CCSize operator*(float a) const { return CCSize(width * a, height * a); }
    CCSize operator/(float a) const { return CCSize(width / a, height / a); }
    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    bool equals(const CCSize& target) const {
        return std::fabs(width - target.width) < FLT_EPSILON && std::fabs(height - target.height) < FLT_EPSILON;
    }
};

inline CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}

class CCRect {
public:
    CCPoint origin;
    CCSize size;

    CCRect() {}
    CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}

    void setRect(float x, float y, float width, float height) {
        origin.setPoint(x, y);
        size.setSize(width, height);
    }
    // The edge getters take origin as the lower corner. With a negative width, getMaxX() falls
    // below getMinX() and containsPoint finds nothing inside.
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const CCRect& rect) const { return origin.equals(rect.origin) && size.equals(rect.size); }
    // Edges count as inside.
    bool containsPoint(const CCPoint& point) const {
        return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
    }
    // Rules out a gap on either axis; the strict comparisons make touching edges count as overlap,
    // so spans 0 to 10 and 10 to 20 intersect.
    bool intersectsRect(const CCRect& rect) const {
        return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
                 rect.getMaxY() < getMinY());
    }
};

#define CCPointMake(x, y) cocos2d::CCPoint((float)(x), (float)(y))
#define CCSizeMake(width, height) cocos2d::CCSize((float)(width), (float)(height))
#define CCRectMake(x, y, width, height) cocos2d::CCRect((float)(x), (float)(y), (float)(width), (float)(height))

extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;

}  // namespace cocos2d
