// Positions, sizes and rectangles shared by drawing, layout, maps and collision.
#pragma once

namespace tav::util {

template<typename T>
struct Point {
	T x{};
	T y{};

	constexpr Point() = default;
	constexpr Point(T x, T y) : x(x), y(y) {}
	// Explicit, so no conversion happens unasked. static_cast truncates toward zero: {1.7f, -1.7f}
	// becomes {1, -1}.
	template<typename U>
	constexpr explicit Point(const Point<U> &o) : x(static_cast<T>(o.x)), y(static_cast<T>(o.y)) {}

	constexpr Point operator+(const Point &o) const { return {x + o.x, y + o.y}; }
	constexpr Point operator-(const Point &o) const { return {x - o.x, y - o.y}; }
	// Both coordinates scale by one factor. For ints, operator/ truncates: {7, -3} / 2 gives {3,
	// -1}.
	constexpr Point operator*(T f) const { return {x * f, y * f}; }
	constexpr Point operator/(T f) const { return {x / f, y / f}; }
	constexpr Point &operator+=(const Point &o) { x += o.x; y += o.y; return *this; }
	constexpr Point &operator-=(const Point &o) { x -= o.x; y -= o.y; return *this; }
	// The defaulted comparison compares x and then y, member by member.
	constexpr bool operator==(const Point &o) const = default;
};

template<typename T>
struct Size {
	T w{};
	T h{};

	constexpr Size() = default;
	constexpr Size(T w, T h) : w(w), h(h) {}
	template<typename U>
	constexpr explicit Size(const Size<U> &o) : w(static_cast<T>(o.w)), h(static_cast<T>(o.h)) {}

	constexpr Size operator*(T f) const { return {w * f, h * f}; }
	constexpr Size operator/(T f) const { return {w / f, h / f}; }
	constexpr bool operator==(const Size &o) const = default;
};

// Nothing checks w or h, so a rectangle may have a zero or negative size; users such as the font's
// ink box give that meaning themselves.
template<typename T>
struct Rectangle {
	T x{};
	T y{};
	T w{};
	T h{};

	constexpr Rectangle() = default;
	constexpr Rectangle(T x, T y, T w, T h) : x(x), y(y), w(w), h(h) {}
	// pos() and size() below split the rectangle back into the two parts this constructor takes.
	constexpr Rectangle(Point<T> pos, Size<T> size) : x(pos.x), y(pos.y), w(size.w), h(size.h) {}

	constexpr Point<T> pos() const { return {x, y}; }
	constexpr Size<T> size() const { return {w, h}; }
	constexpr bool operator==(const Rectangle &o) const = default;
};

} // namespace tav::util
