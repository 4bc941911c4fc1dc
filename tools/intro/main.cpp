// pb_intro: makes the intro film (assets/StreamingAssets/intro.mp4) from its drawings and
// music. The same program writes the same file on every run.
#include "engine/video/Film.hpp"
#include "tools/intro/IntroFilm.hpp"

#include <CLI/CLI.hpp>
#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Cairo's pixels (native-endian 0xXXRRGGBB words) as an RGB24 texture.
void CopyPicture(cairo_surface_t* surface, engine::Texture& out) {
    // Cairo may still be holding drawing back, so the flush has to come before the pixel bytes are
    // read. The loops run over the size of `out`, so the surface must be at least that large and
    // hold four bytes a pixel.
    cairo_surface_flush(surface);
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < out.height; ++y) {
        // The stride counts bytes and may include padding, so the row is found on the byte pointer
        // before the cast to words.
        const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* row = out.Row(y);
        for (int x = 0; x < out.width; ++x) {
            // Shifting the whole word works with either byte order: 0x00FF7A6B gives FF, 7A, 6B,
            // and the unused top byte falls away.
            row[3 * x] = static_cast<uint8_t>(in[x] >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(in[x]);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    namespace film = tools::intro;
    CLI::App cli{"pb_intro: draws and scores the intro film and writes it as an MP4 file"};
    std::string out = std::string(PB_SOURCE_DIR) + "/assets/StreamingAssets/intro.mp4";
    cli.add_option("--out", out, "the film to write")->capture_default_str();
    std::string framesOut;
    cli.add_option("--frames-out", framesOut, "also write the pictures as PNG files here");
    int every = 15;
    cli.add_option("--every", every, "with --frames-out: every K-th picture")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    int quality = 24;
    cli.add_option("--quality", quality, "H.264 quality, 0 (lossless) to 51")
        ->check(CLI::Range(0, 51))
        ->capture_default_str();
    CLI11_PARSE(cli, argc, argv);

    engine::FilmShape shape;
    shape.width = film::Width;
    shape.height = film::Height;
    shape.frameRate = film::FrameRate;
    shape.soundRate = film::MusicRate;
    shape.quality = quality;
    auto writer = engine::CreateFilm(out, shape);
    if (!writer) {
        std::fprintf(stderr, "pb_intro: %s\n", writer.ErrorText().c_str());
        return 1;
    }
    // The whole soundtrack is handed over in one piece before the first picture.
    if (engine::Status s = writer.Value()->AddSound(film::IntroMusic()); !s) {
        std::fprintf(stderr, "pb_intro: %s\n", s.ErrorText().c_str());
        return 1;
    }
    if (!framesOut.empty()) {
        std::filesystem::create_directories(framesOut);
    }

    film::FilmArt art;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, film::Width, film::Height);
    cairo_t* cr = cairo_create(surface);
    engine::Texture picture(film::Width, film::Height, engine::PixelFormat::RGB24);
    int status = 0;
    // Frame i shows the moment i / 30 s, so the last one, 239, is drawn at about 7.97 s and t
    // never reaches 8. A picture that can't be added sets `status`, which ends the loop.
    for (int i = 0; i < film::Frames && status == 0; ++i) {
        // One surface and context serve all the frames without clearing, so DrawFrame has to paint
        // the whole picture or the frame before would show through.
        art.DrawFrame(cr, static_cast<double>(i) / film::FrameRate);
        CopyPicture(surface, picture);
        if (engine::Status s = writer.Value()->AddPicture(picture); !s) {
            std::fprintf(stderr, "pb_intro: %s\n", s.ErrorText().c_str());
            status = 1;
        }
        // With the default of 15 this keeps frames 0, 15, 30 and so on up to 225, which is 16
        // files.
        if (!framesOut.empty() && i % every == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/intro_%03d.png", i);
            cairo_surface_write_to_png(surface, (framesOut + name).c_str());
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // The Cairo objects are already released here, so a failed run can leave without calling
    // Finish.
    if (status != 0) {
        return status;
    }
    // Finish comes after the last picture and before the file's size is read for the message
    // below.
    if (engine::Status s = writer.Value()->Finish(); !s) {
        std::fprintf(stderr, "pb_intro: %s\n", s.ErrorText().c_str());
        return 1;
    }
    std::printf("pb_intro: wrote %s (%d pictures, %.1f s, %ju bytes)\n", out.c_str(), film::Frames,
                film::Seconds, static_cast<uintmax_t>(std::filesystem::file_size(out)));
    return 0;
}
