/*
 * Creates a real directory tree under the system temp directory when constructed and deletes it
 * when destroyed. The writers put files below its assets directory and create parent directories
 * as needed, while a sibling directory gives tests something that lies beyond the assets root.
 * Construction reads the running test's name, so an instance must be made while a test is running.
 */
#pragma once
// A throw-away assets folder for one test, with helpers to write resources into it.
#include "engine/assets/Assets.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace pbtest {

class AssetFolder {
  public:
    AssetFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterised tests have '/' in their names, which would split the directory name into
        // nested ones.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        root = std::filesystem::temp_directory_path() /
               ("pb_assets_" + std::to_string(::getpid()) + "_" + name);
        // An earlier run that died can leave a directory under a process id that is later reused,
        // so start empty.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets" / "Resources");
        std::filesystem::create_directories(root / "assets" / "StreamingAssets");
        std::filesystem::create_directories(root / "outside");
    }
    ~AssetFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    std::filesystem::path Assets() const { return root / "assets"; }
    std::filesystem::path Resources() const { return root / "assets" / "Resources"; }

    // Writes `text` to <root>/assets/<relative>.
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = Assets() / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // A PNG whose pixel (x, y) is (x, y, 7[, 200]).
    void WritePng(const std::string& relative, int width, int height, bool alpha) const {
        std::filesystem::path p = Assets() / relative;
        std::filesystem::create_directories(p.parent_path());
        int channels = alpha ? 4 : 3;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * channels);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Rows are packed without padding: with width 5 and 4 channels, pixel (4, 2)
                // starts at (2 * 5 + 4) * 4 = 56.
                uint8_t* px = &pixels[(static_cast<size_t>(y) * width + x) * channels];
                px[0] = static_cast<uint8_t>(x);
                px[1] = static_cast<uint8_t>(y);
                px[2] = 7;
                if (alpha) {
                    px[3] = 200;
                }
            }
        }
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width);
        image.height = static_cast<png_uint_32>(height);
        image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
        // The 0 after the pixels is the row stride, which makes libpng assume packed rows. A
        // failed assertion returns from this helper only; the calling test runs on.
        ASSERT_TRUE(png_image_write_to_file(&image, p.c_str(), 0, pixels.data(), 0, nullptr));
    }

    std::filesystem::path root;
};

} // namespace pbtest
