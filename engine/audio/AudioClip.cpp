/*
 * Decodes a whole sound file held in memory into interleaved float samples through libsndfile.
 * Decode wraps the bytes in a MemoryStream, opens it with the Stream callbacks, checks the header,
 * and only then allocates the clip and fills it block by block. DecodeFile, which the registered
 * loader calls, reads the file and hands its bytes to Decode. FromSamples builds a clip directly,
 * with no decoding.
 */
#include "engine/audio/AudioClip.hpp"

#include "engine/assets/Assets.hpp"
#include "engine/audio/RegisterTypes.hpp"
#include "engine/base/OutsideFile.hpp"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace engine {

namespace {

// NOTE: clips are small interface sounds and music loops; anything longer than this is a
// broken header or the wrong file, and must not make us allocate gigabytes.
constexpr int64_t MaxFrames = int64_t{48000} * 60 * 20;
constexpr int MaxRate = 384000;

// The cursor the callbacks share through libsndfile's user pointer. It views the bytes without
// owning them, so they must outlive the SNDFILE opened on it.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    // Stays within 0..bytes.size(): StreamSeek clamps it and StreamRead adds only what it copied.
    sf_count_t at = 0;
};

sf_count_t StreamLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryStream*>(user)->bytes.size());
}

// Returns the position reached, which may differ from the one asked for: in a 100-byte stream,
// SEEK_END with offset 20 lands on 100. Any whence other than SEEK_CUR and SEEK_END counts from
// the start.
sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    sf_count_t size = static_cast<sf_count_t>(s->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? size : 0;
    s->at = std::clamp<sf_count_t>(base + offset, 0, size);
    return s->at;
}

// Gives a short count near the end: with 100 bytes and the cursor at 90, a request for 64 copies
// 10 and the next request returns 0.
sf_count_t StreamRead(void* out, sf_count_t count, void* user) {
    auto* s = static_cast<MemoryStream*>(user);
    sf_count_t left = static_cast<sf_count_t>(s->bytes.size()) - s->at;
    sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) {
        std::memcpy(out, s->bytes.data() + s->at, static_cast<size_t>(n));
        s->at += n;
    }
    return n;
}

// Fills the write slot of SF_VIRTUAL_IO; the stream is opened with SFM_READ.
sf_count_t StreamWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t StreamTell(void* user) {
    return static_cast<MemoryStream*>(user)->at;
}

// Lets unique_ptr close the handle on each early return of Decode.
struct FileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// NOTE: libsndfile shortens a WAV "data" or AIFF "SSND" chunk that runs past the end of the file
// and only notes it in its log ("data : N (should be M)"); we treat that as a truncated file.
bool HeaderSaysTruncated(SNDFILE* file) {
    std::array<char, 8192> log{};
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    std::string_view text(log.data());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? end : end - at);
        // A blank line gives npos here; min turns that into the line's length, so the whole line
        // is dropped.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        if ((line.starts_with("data") || line.starts_with("SSND")) &&
            line.find("should be") != std::string_view::npos) {
            return true;
        }
        // The last line may lack a newline; jumping to the end of the text then finishes the loop.
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return false;
}

Error DecodeError(const std::string& name, std::string_view why) {
    return Error{"audio clip \"" + name + "\": " + std::string(why)};
}

} // namespace

void audio::RegisterAudioClip() {
    Assets::RegisterLoader<AudioClip>(
        {".ogg", ".wav", ".mp3", ".flac", ".aiff"},
        [](const std::filesystem::path& file) { return AudioClip::DecodeFile(file); });
}

Result<std::shared_ptr<AudioClip>> AudioClip::Decode(std::span<const uint8_t> bytes,
                                                     std::string name) {
    SF_VIRTUAL_IO io{StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
    MemoryStream stream{bytes};
    SF_INFO info{};
    // Declared after stream, so it is closed before the stream its callbacks point to goes away.
    std::unique_ptr<SNDFILE, FileCloser> file(sf_open_virtual(&io, SFM_READ, &info, &stream));
    if (!file) {
        // There is no handle to ask after a failed open; a null one yields the error of that open.
        return DecodeError(name, sf_strerror(nullptr));
    }
    if (info.channels < 1 || info.samplerate <= 0 || info.samplerate > MaxRate) {
        return DecodeError(name, "bad channel count or sample rate");
    }
    // Tested before MaxFrames, so an unknown length is reported as truncated and not as too long.
    if (info.frames == SF_COUNT_MAX) {
        return DecodeError(name, "stream has no end (truncated)");
    }
    if (info.frames <= 0) {
        return DecodeError(name, "no audio frames");
    }
    // Must come before the resize below: it caps a clip at 57,600,000 frames, or twice as many
    // floats in stereo.
    if (info.frames > MaxFrames) {
        return DecodeError(name, "too long");
    }
    if (HeaderSaysTruncated(file.get())) {
        return DecodeError(name, "data ends before its declared length (truncated)");
    }
    // NOTE: floats come out in -1..1 whatever the stored format; keep integer files from
    // wrapping past full scale.
    sf_command(file.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);

    // NOTE: files with more channels keep their first two (front left and right).
    const int keep = std::min(info.channels, 2);
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = keep;
    clip->frequency = info.samplerate;
    // Sized for the declared length up front; the check after the loop rejects a clip whose tail
    // was never filled.
    clip->samples.resize(static_cast<size_t>(info.frames) * keep);

    // Holds every channel of the file, because sf_readf_float writes whole frames: six channels
    // need 24576 floats.
    std::vector<float> block(static_cast<size_t>(4096) * info.channels);
    int64_t done = 0;
    while (done < info.frames) {
        sf_count_t want = std::min<sf_count_t>(4096, info.frames - done);
        sf_count_t got = sf_readf_float(file.get(), block.data(), want);
        if (got <= 0) {
            break;
        }
        float* out = clip->samples.data() + done * keep;
        for (sf_count_t f = 0; f < got; ++f) {
            for (int c = 0; c < keep; ++c) {
                // With six channels, frame 10 starts at block[60]; only 60 and 61 are copied, to
                // out[20] and out[21].
                out[f * keep + c] = block[static_cast<size_t>(f * info.channels + c)];
            }
        }
        done += got;
    }
    // Checked before the frame count, so a decoder error is reported with its own reason.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        return DecodeError(clip->name, sf_strerror(file.get()));
    }
    if (done < info.frames) {
        return DecodeError(clip->name, "decoded " + std::to_string(done) + " of " +
                                           std::to_string(info.frames) +
                                           " frames (truncated or corrupt)");
    }
    return clip;
}

// The clip is named after the file without folder or extension: "sounds/click.ogg" gives "click".
Result<std::shared_ptr<AudioClip>> AudioClip::DecodeFile(const std::filesystem::path& file) {
    auto read = ReadOutsideFile(file, FileKinds::Audio);
    if (!read) {
        return Error{read.ErrorText()};
    }
    return Decode({reinterpret_cast<const uint8_t*>(read->data()), read->size()},
                  file.stem().string());
}

// The samples are moved in as they are, so they must already be interleaved for the channel count
// left after the clamp.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->channels = std::clamp(channels, 1, 2);
    clip->frequency = frequency;
    clip->samples = std::move(samples);
    return clip;
}

} // namespace engine
