#pragma once
// Sings a song on an audio source and, every frame, shows two lyric lines at a time in each of its
// text elements with the sung part coloured. The colour boundary follows a timing table (a JSON
// text resource: time key -> number of sung characters). Authoring keys record and tidy the table
// while listening; a development build writes the tidied table back over its file in the assets.
//
// Character positions count Unicode characters of the plain lyric (line feeds included), never
// bytes, so a boundary never splits a character or a colour tag.
#include "engine/assets/TextAsset.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/base/Math.hpp"
#include "engine/scene/Component.hpp"
#include "engine/scene/Ref.hpp"
#include "engine/ui/Text.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// time key -> highlight end; looked up by string_view without a copy.
using KaraokeTable = std::map<std::string, int, std::less<>>;

// The key of a playback position: the shortest text that reads back as the same float, cut after
// the first decimal digit (12.37 -> "12.3", 0.05 -> "0.0", 12 -> "12"). Written into `buffer`,
// which must hold 48 characters; the same whatever the C locale says.
std::string_view KaraokeTimeKey(float seconds, char* buffer);

// A table's text read as time key -> integer (a number or a numeric string); entries that are
// neither are left out. Empty or unreadable text gives an empty table.
KaraokeTable KaraokeParseTable(std::string_view text);

// Sorted by time, entries that repeat the previous value (and leading zeros) dropped, keys
// normalised to one decimal.
KaraokeTable KaraokeTidyTable(const KaraokeTable& table);

// The table as JSON text, in time order, one entry a line.
std::string KaraokeTableText(const KaraokeTable& table);

class KaraokeText : public engine::Component {
  public:
    std::vector<engine::Ref<engine::Text>> karaokeText;
    engine::Color textKaraoke{1, 0, 0, 1};
    int startChar = 0;
    int endChar = 60;
    bool isDebug = false;
    std::shared_ptr<engine::TextAsset> fileTextKaraoke;
    std::string TextKaraokeArea;
    std::shared_ptr<engine::AudioClip> _audio;
    bool isRun = false;
    float TrackDelay = 0;
    float RewindStartPointOnTime = 0;
    engine::Ref<engine::AudioSource> AudioS;
    KaraokeTable timersText;
    bool Pause = false;
    float PauseTime = 0;
    float WritePauseTime = 0;
    float WritePause = 0.01f;
    float SpeedAudioPitch = 1;

    static constexpr std::string_view ColorEnd = "</color>";

    int GetEndChar(int endChar, engine::AudioSource* audio);
    static bool TestHalfEnd(std::string_view textFind, std::string_view colortagEnd);
    static KaraokeTable Deserialize(const engine::TextAsset* file);
    void NewKaraokeOptimization();

    // The opening colour tag of the highlight colour ("<color=#RRGGBBAA>").
    std::string_view OpenTag();

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::AudioSource* FindSource();
    void Display();
    void ChooseSlots(std::string_view marked);
    void SaveTable();

    // Kept buffers: a steady frame reuses their capacity.
    std::string plain_;
    std::string marked_;
    std::string upper_;
    std::string lower_;
    std::string shown_;
    std::vector<std::string_view> lines_;
    char openTag_[24] = {};
    engine::Color openTagColor_{-1, -1, -1, -1};
    size_t openTagLength_ = 0;
};

} // namespace app
