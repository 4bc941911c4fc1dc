/*
 * Supplies vector, colour, quaternion, matrix and ray arithmetic as plain values without shared
 * state. Products compose right to left: in a * b, for quaternions and matrices alike, b acts
 * first on what stands to the right. Euler is built from AngleAxis, and TRS turns a quaternion
 * into matrix columns by rotating the axes. Rotating a vector, Angle and EulerAngles presume unit
 * quaternions, and no method here renormalises one, so long chains of products can drift.
 */
#pragma once
// Small value types for positions, rotations, colours and matrices. Angles are in degrees where
// they face the application (Euler angles), radians inside.
#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

constexpr float Pi = 3.14159265358979323846f;
constexpr float Deg2Rad = Pi / 180.0f;
constexpr float Rad2Deg = 180.0f / Pi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { return *this = *this + o; }
    constexpr Vec2& operator-=(Vec2 o) { return *this = *this - o; }
    // Compares members exactly, with no tolerance, so results reached by different arithmetic may
    // differ.
    constexpr bool operator==(const Vec2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Length() const { return std::sqrt(Dot(*this, *this)); }
    Vec3 Normalized() const {
        float l = Length();
        // A vector too short to have a reliable direction gives zero instead of a division by
        // almost nothing. Callers must allow for a result that is not of unit length.
        return l > 1e-12f ? *this / l : Vec3{};
    }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
    static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

// Linear RGBA in 0..1.
struct Color {
    // A default colour is opaque white, not black or clear.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    // t is not clamped, and alpha blends like the other channels: White to Clear at 0.5 gives 0.5
    // in all four, a half-transparent grey.
    static constexpr Color Lerp(Color x, Color y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
                x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quat&) const = default;

    static constexpr Quat Identity() { return {}; }
    Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates without building a matrix: with u the vector part, v + 2w(u x v) + 2u x (u x v).
    // This holds for unit quaternions only; another length also distorts the result.
    Vec3 operator*(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Vec3::Cross(u, v) * 2.0f;
        return v + t * w + Vec3::Cross(u, t);
    }
    Quat Inverse() const {
        // Dividing by the squared length makes this a true inverse for any length but zero, where
        // it yields NaN. For a unit quaternion it is just the conjugate.
        float n = x * x + y * y + z * z + w * w;
        return {-x / n, -y / n, -z / n, w / n};
    }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 a = axis.Normalized();
        // Quaternions hold half the angle: 90 degrees about y gives about (0, 0.707, 0, 0.707),
        // which turns (0, 0, 1) into (1, 0, 0). A zero axis normalises to zero and leaves only the
        // cosine in w, which is not a unit quaternion in general.
        float h = degrees * Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Rotation about z, then x, then y (the usual order for a left-handed, y-up engine).
    static Quat Euler(Vec3 degrees) {
        return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) *
               AngleAxis(degrees.z, {0, 0, 1});
    }
    // Euler angles in 0..360, inverse of Euler().
    Vec3 EulerAngles() const {
        float sinx = 2.0f * (w * x - y * z);
        // Rounding can push the value just past 1, where asin would return NaN.
        sinx = std::clamp(sinx, -1.0f, 1.0f);
        Vec3 e;
        e.x = std::asin(sinx);
        // Within about 0.8 degrees of x = 90 or -90 the y and z turns share an axis and cannot be
        // told apart, so the other branch gives the whole turn to y and sets z to 0.
        if (std::fabs(sinx) < 0.9999f) {
            e.y = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y));
            e.z = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z));
        } else {
            e.y = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z));
            e.z = 0;
        }
        // asin yields -90..90 and atan2 -180..180, so negative angles are shifted up: -30 becomes
        // 330. The angles may differ from those given to Euler() yet mean the same rotation: (120,
        // 0, 0) comes back as about (60, 180, 180).
        auto wrap = [](float r) {
            float d = std::fmod(r * Rad2Deg, 360.0f);
            return d < 0 ? d + 360.0f : d;
        };
        return {wrap(e.x), wrap(e.y), wrap(e.z)};
    }
    static float Angle(Quat a, Quat b) {
        // q and -q are the same rotation, so the sign of the dot product is dropped; this gives
        // the shorter angle, 0..180.
        float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        return 2.0f * std::acos(std::min(d, 1.0f)) * Rad2Deg;
    }
};

// Column-major 4x4 matrix: m[column * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Translation sits in the last column: At(1, 3) is m[13], its y.
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 Identity() { return {}; }
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
        Mat4 out;
        // The columns are the images of the three axes, each scaled and then rotated. A point is
        // thus scaled first, then rotated, then moved by t.
        Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
        out.m = {cx.x, cx.y, cx.z, 0, cy.x, cy.y, cy.z, 0, cz.x, cz.y, cz.z, 0, t.x, t.y, t.z, 1};
        return out;
    }
    Mat4 operator*(const Mat4& o) const {
        Mat4 r;
        for (int c = 0; c < 4; ++c) {
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) {
                    s += At(rr, k) * o.At(k, c);
                }
                r.At(rr, c) = s;
            }
        }
        return r;
    }
    Vec3 MultiplyPoint(Vec3 p) const {
        float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
        float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
        float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
        float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
        // Only a projective matrix gives a w other than 1, and then the result is divided by it.
        // With w = 0 the point lies at infinity and x, y, z are returned undivided.
        return w != 0 && w != 1 ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
    }
    // Leaves out the translation column, as suits directions and offsets. Scale in the matrix
    // still changes the length.
    Vec3 MultiplyVector(Vec3 v) const {
        return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
                At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z,
                At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
    }
    Vec3 Translation() const { return {At(0, 3), At(1, 3), At(2, 3)}; }
    // General inverse (cofactors); the identity when singular.
    Mat4 Inverse() const;
};

// A half-line: a point and a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    // distance is a true length only while direction has unit length, which nothing here enforces.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// t is not clamped, so values outside 0..1 extrapolate: Lerp(2, 10, 1.5) is 14. Pass t through
// Clamp01 to stay between a and b.
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

} // namespace engine
