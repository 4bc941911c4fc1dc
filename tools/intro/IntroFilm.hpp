#pragma once
// The intro film: a warm morning over the book's hills, the book arriving and opening, its
// characters popping out and the title landing, with its own music. Everything is drawn and
// synthesised here, the same on every run.
#include <cairo.h>

#include <vector>

namespace tools::intro {

constexpr double Seconds = 8.0;
constexpr int FrameRate = 30;
constexpr int Frames = static_cast<int>(Seconds * FrameRate);
// The film's own size; DrawFrame draws in these units.
constexpr int Width = 540;
constexpr int Height = 960;

// Draws the picture at `t` seconds over the whole of (0, 0)-(Width, Height).
class FilmArt {
  public:
    FilmArt();
    ~FilmArt();
    FilmArt(const FilmArt&) = delete;
    FilmArt& operator=(const FilmArt&) = delete;

    void DrawFrame(cairo_t* cr, double t) const;

  private:
    // The two book pages seen when the book lies open, drawn once.
    cairo_surface_t* leftPage_ = nullptr;
    cairo_surface_t* rightPage_ = nullptr;
};

// The music and sounds: interleaved stereo at 48 kHz, Seconds long.
std::vector<float> IntroMusic();
constexpr int MusicRate = 48000;

} // namespace tools::intro
