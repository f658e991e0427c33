// Points, sizes and rectangles in device pixels. A rectangle includes its left and top edges and
// excludes its right and bottom edges.
//
// Coordinates come from typed property values too (a Width of 2147483647): sums and differences are
// computed wide and saturate at the limits of int instead of overflowing.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#pragma GCC visibility push(default)

namespace tavrin {

constexpr int SaturateInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}
constexpr int SaturatedAdd(int a, int b) { return SaturateInt(std::int64_t(a) + b); }
constexpr int SaturatedSub(int a, int b) { return SaturateInt(std::int64_t(a) - b); }

struct TPoint {
    int X = 0;
    int Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const TSize&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return SaturatedSub(Right, Left); }
    constexpr int Height() const { return SaturatedSub(Bottom, Top); }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    constexpr TRect Offset(int dx, int dy) const {
        return {SaturatedAdd(Left, dx), SaturatedAdd(Top, dy), SaturatedAdd(Right, dx), SaturatedAdd(Bottom, dy)};
    }
    constexpr TRect Inflate(int dx, int dy) const {
        return {SaturatedSub(Left, dx), SaturatedSub(Top, dy), SaturatedAdd(Right, dx), SaturatedAdd(Bottom, dy)};
    }
    constexpr TRect Intersect(const TRect& o) const {
        TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
        return r.IsEmpty() ? TRect{} : r;
    }
    constexpr bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(int x, int y) { return {x, y}; }
constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TRect Bounds(int left, int top, int width, int height) {
    return {left, top, SaturatedAdd(left, width), SaturatedAdd(top, height)};
}

} // namespace tavrin

#pragma GCC visibility pop
