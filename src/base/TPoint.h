#pragma once
// An integer point, x then y. The game's data treat TPoint<long> as two signed
// 32-bit numbers.

template <class T>
struct TPoint {
    T x;
    T y;

    TPoint() : x(0), y(0) {}
    TPoint(T px, T py) : x(px), y(py) {}

    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
    bool operator!=(const TPoint& o) const { return !(*this == o); }
};
