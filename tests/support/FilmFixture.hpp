#pragma once
// Small films made in a test: plain pictures fading from the first colour to the last, and a
// tone for the sound, written with the film library (link engine_video to use it).
#include "engine/video/Film.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace pbtest {

struct FilmFixture {
    int width = 64;
    int height = 96;
    int frameRate = 16;
    int pictures = 16;
    double soundSeconds = 1; // 0: no sound track
    std::array<uint8_t, 3> first{230, 40, 30};
    std::array<uint8_t, 3> last{30, 60, 220};

    std::array<uint8_t, 3> ColorOf(int picture) const {
        double k = pictures > 1 ? static_cast<double>(picture) / (pictures - 1) : 0;
        std::array<uint8_t, 3> c{};
        for (size_t i = 0; i < 3; ++i) {
            c[i] = static_cast<uint8_t>(std::lround(first[i] + (last[i] - first[i]) * k));
        }
        return c;
    }

    // Writes the film; fails the test when the film library cannot.
    void Write(const std::filesystem::path& file) const {
        engine::FilmShape shape;
        shape.width = width;
        shape.height = height;
        shape.frameRate = frameRate;
        shape.soundRate = soundSeconds > 0 ? 48000 : 0;
        shape.quality = 18;
        auto writer = engine::CreateFilm(file, shape);
        ASSERT_TRUE(writer) << writer.ErrorText();
        if (soundSeconds > 0) {
            std::vector<float> tone(static_cast<size_t>(soundSeconds * 48000) * 2);
            for (size_t i = 0; i < tone.size() / 2; ++i) {
                float v = 0.4f * static_cast<float>(std::sin(i * 2 * 3.14159265 * 440 / 48000));
                tone[2 * i] = tone[2 * i + 1] = v;
            }
            ASSERT_TRUE(writer.Value()->AddSound(tone).Ok());
        }
        engine::Texture picture(width, height, engine::PixelFormat::RGB24);
        for (int p = 0; p < pictures; ++p) {
            auto c = ColorOf(p);
            for (size_t i = 0; i < picture.pixels.size(); i += 3) {
                std::copy(c.begin(), c.end(), picture.pixels.begin() + static_cast<ptrdiff_t>(i));
            }
            engine::Status added = writer.Value()->AddPicture(picture);
            ASSERT_TRUE(added.Ok()) << added.ErrorText();
        }
        engine::Status finished = writer.Value()->Finish();
        ASSERT_TRUE(finished.Ok()) << finished.ErrorText();
    }
};

// The middle pixel of an RGB24 picture.
inline std::array<int, 3> MiddleColor(const engine::Texture& t) {
    const uint8_t* p = t.Row(t.height / 2) + static_cast<size_t>(t.width / 2) * t.Channels();
    return {p[0], p[1], p[2]};
}

// True when every channel is within `tolerance` (films are stored lossily).
inline bool Near(std::array<int, 3> a, std::array<uint8_t, 3> b, int tolerance = 10) {
    for (size_t i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

} // namespace pbtest
