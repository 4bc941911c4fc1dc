/*
 * Turns the playback position of an audio source into a two-line lyric with its sung part
 * coloured. The first Update loads the timing table and restarts the source; later ones run
 * Display, which strips the tag left by the previous frame, asks GetEndChar for the boundary and
 * inserts the closing tag there. ChooseSlots then picks the two lines to show and adds the opening
 * tags. GetEndChar also handles the authoring keys, which change the table, the source and the
 * pitch.
 */
#include "app/page_behaviours/KaraokeText.hpp"

#include "app/page_behaviours/RegisterTypes.hpp"
#include "engine/assets/Assets.hpp"
#include "engine/base/PlatformLog.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Application.hpp"
#include "engine/scene/SceneObject.hpp"
#include "engine/scene/TypeRegistry.hpp"
#include "engine/scene/World.hpp"

#include <nlohmann/json.hpp>
#include <re2/re2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace app {
namespace {

using engine::KeyCode;

// NOTE: linear time and compiled once; it runs on every element every frame.
const RE2& MarkupPattern() {
    // The lazy match ends each tag at its nearest '>'. A '.' does not match a line feed, so a '<'
    // with no '>' on its own line stays as text.
    static const RE2 pattern("<.*?>");
    return pattern;
}

// `text` without its mark-up, into `out` (whose capacity is kept).
void StripMarkup(std::string_view text, std::string& out) {
    // `text` must not view `out`, which is emptied first. Each round copies what precedes the next
    // tag and continues behind it: with one letter before a 3-character tag, the letter is copied
    // and pos becomes 4.
    out.clear();
    if (text.find('<') == std::string_view::npos) {
        out.append(text);
        return;
    }
    const RE2& pattern = MarkupPattern();
    re2::StringPiece input(text.data(), text.size());
    re2::StringPiece match;
    size_t pos = 0;
    while (pos < text.size() &&
           pattern.Match(input, pos, text.size(), RE2::UNANCHORED, &match, 1)) {
        const size_t begin = static_cast<size_t>(match.data() - text.data());
        out.append(text.substr(pos, begin - pos));
        pos = begin + match.size();
        if (match.empty()) {
            break;
        }
    }
    if (pos < text.size()) {
        out.append(text.substr(pos));
    }
}

bool IsContinuation(char c) {
    // UTF-8 continuation bytes start with the bits 10: of the two bytes of "é", 0xC3 gives 0xC0
    // and counts as a character, while 0xA9 gives 0x80 and does not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int CountChars(std::string_view text) {
    int n = 0;
    for (char c : text) {
        n += IsContinuation(c) ? 0 : 1;
    }
    return n;
}

// Byte offset of character `index` (the end when the text is shorter).
size_t ByteOffset(std::string_view text, int index) {
    // The characters of "né!" start at bytes 0, 1 and 3, so index 2 gives 3, and index 3 gives the
    // size, 4.
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i])) {
            if (n == index) {
                return i;
            }
            ++n;
        }
    }
    return text.size();
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The key's time for sorting; keys that are not numbers sort last.
float SortTime(const std::string& key) {
    float value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The number must use up the whole key, so "12a" sorts last just as "abc" does.
    return ec == std::errc() && end == key.data() + key.size() ? value : INFINITY;
}

std::vector<std::pair<std::string, int>> InTimeOrder(const KaraokeTable& table) {
    // The map orders keys as text, with "10.0" before "9.5", hence the sort by value. Being
    // stable, it keeps "3" ahead of "3.0", which have equal times.
    std::vector<std::pair<std::string, int>> entries(table.begin(), table.end());
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return SortTime(a.first) < SortTime(b.first);
    });
    return entries;
}

std::string NormalisedKey(std::string_view key) {
    // Either separator is accepted and the decimals are cut, not rounded: "12,37" gives "12.3",
    // "12." gives "12", and "12" stays as it is.
    const size_t cut = key.find_first_of(".,");
    if (cut == std::string_view::npos) {
        return std::string(key);
    }
    std::string out(key.substr(0, cut));
    std::string_view rest = key.substr(cut + 1);
    rest = rest.substr(0, rest.find_first_of(".,"));
    if (!rest.empty()) {
        out += '.';
        out += rest[0];
    }
    return out;
}

} // namespace

void page_behaviours::RegisterKaraokeText() {
    engine::TypeRegistry::Register<KaraokeText>("KaraokeText")
        .Field("karaokeText", &KaraokeText::karaokeText)
        .Field("textKaraoke", &KaraokeText::textKaraoke)
        .Field("startChar", &KaraokeText::startChar)
        .Field("endChar", &KaraokeText::endChar)
        .Field("isDebug", &KaraokeText::isDebug)
        .Field("fileTextKaraoke", &KaraokeText::fileTextKaraoke)
        .Field("TextKaraokeArea", &KaraokeText::TextKaraokeArea)
        .Field("_audio", &KaraokeText::_audio)
        .Field("TrackDelay", &KaraokeText::TrackDelay)
        .Field("RewindStartPointOnTime", &KaraokeText::RewindStartPointOnTime)
        .Field("AudioS", &KaraokeText::AudioS)
        .Field("WritePause", &KaraokeText::WritePause)
        .Field("SpeedAudioPitch", &KaraokeText::SpeedAudioPitch);
}

std::string_view KaraokeTimeKey(float seconds, char* buffer) {
    // NOTE: to_chars ignores the C locale, so a "," locale gives the same keys; fixed notation
    // keeps tiny positions from reading as "1e-05".
    auto [end, ec] = std::to_chars(buffer, buffer + 45, seconds, std::chars_format::fixed);
    // The limit of 45 leaves room in the 48-byte buffer for the ".0" that GetEndChar may append. A
    // value that does not fit, such as 1e-45 with its 47 characters in fixed notation, becomes
    // "0".
    if (ec != std::errc()) {
        buffer[0] = '0';
        end = buffer + 1;
    }
    std::string_view key(buffer, static_cast<size_t>(end - buffer));
    const size_t point = key.find('.');
    if (point != std::string_view::npos && point + 2 <= key.size()) {
        key = key.substr(0, point + 2);
    }
    return key;
}

KaraokeTable KaraokeParseTable(std::string_view text) {
    KaraokeTable table;
    // With exceptions turned off, a syntax error yields a discarded value, which is not an object,
    // so unreadable text ends as an empty table.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        return table;
    }
    for (const auto& [key, value] : j.items()) {
        if (value.is_number()) {
            table[key] = static_cast<int>(std::lround(value.get<double>()));
        } else if (value.is_string()) {
            const std::string& s = value.get_ref<const std::string&>();
            int n = 0;
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            // The string must be an integer to its last byte: "12" is taken, "12a" and " 12" are
            // dropped.
            if (ec == std::errc() && end == s.data() + s.size()) {
                table[key] = n;
            }
        }
    }
    return table;
}

KaraokeTable KaraokeTidyTable(const KaraokeTable& table) {
    KaraokeTable tidy;
    // Values 0, 3, 3 and 5 at 1.0, 1.2, 1.3 and 2.0 leave 3 at 1.2 and 5 at 2.0. The repeat is not
    // needed, because GetEndChar keeps its value where a time has no entry. Should two kept keys
    // shorten to the same text, such as 1.31 and 1.37, the later one wins.
    int previous = 0;
    for (const auto& [key, value] : InTimeOrder(table)) {
        if (value != previous) {
            tidy[NormalisedKey(key)] = value;
        }
        previous = value;
    }
    return tidy;
}

std::string KaraokeTableText(const KaraokeTable& table) {
    const std::vector<std::pair<std::string, int>> entries = InTimeOrder(table);
    std::string out = "{\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        out += "  " + nlohmann::json(entries[i].first).dump() + ": " +
               std::to_string(entries[i].second) + (i + 1 < entries.size() ? ",\n" : "\n");
    }
    out += "}\n";
    return out;
}

KaraokeTable KaraokeText::Deserialize(const engine::TextAsset* file) {
    return file ? KaraokeParseTable(file->text) : KaraokeTable{};
}

engine::AudioSource* KaraokeText::FindSource() {
    // An assigned source comes first, then one on this object, and a new one is added last. The
    // result is stored because Display reads AudioS directly.
    if (engine::AudioSource* source = AudioS.Get()) {
        return source;
    }
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source) {
        source = Object().AddComponent<engine::AudioSource>();
        source->clip = _audio;
    }
    AudioS = source;
    return source;
}

void KaraokeText::Start() {
    TrackDelay = std::max(TrackDelay, 0.0f);
    RewindStartPointOnTime = std::max(RewindStartPointOnTime, 0.0f);
    engine::AudioSource* source = FindSource();
    if (!source || !_audio) {
        // With no source or no clip there is nothing to restart, so Update goes straight to
        // Display.
        isRun = true;
        return;
    }
    source->clip = _audio;
    // Only a source that is already playing is restarted with the delay and start position.
    // Returning here leaves isRun at its initial false, so Update still loads the table.
    if (!source->IsPlaying() || !source->Enabled()) {
        return;
    }
    source->Stop();
    if (TrackDelay != 0) {
        source->PlayDelayed(TrackDelay);
    } else {
        source->Play();
    }
    source->SetTime(RewindStartPointOnTime);
    isRun = false;
}

void KaraokeText::Update() {
    if (!isRun) {
        // This frame returns without Display, so the lyric is first written one Update later.
        timersText = Deserialize(fileTextKaraoke.get());
        engine::AudioSource* source = FindSource();
        if (source && _audio && source->Enabled()) {
            // NOTE: enabling a source again restarts it, with the table now in place.
            source->SetEnabled(false);
            source->SetEnabled(true);
        }
        isRun = true;
        return;
    }
    Display();
}

std::string_view KaraokeText::OpenTag() {
    // The initial colour of -1 in each channel differs from any normal colour, so the first call
    // formats the tag; later calls do so only after a change. It takes 17 characters and a
    // terminator, within the 24 of openTag_. The returned view points into that buffer.
    if (!(openTagColor_ == textKaraoke)) {
        auto byte = [](float v) {
            return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
        };
        const int n = std::snprintf(openTag_, sizeof(openTag_), "<color=#%02X%02X%02X%02X>",
                                    byte(textKaraoke.r), byte(textKaraoke.g), byte(textKaraoke.b),
                                    byte(textKaraoke.a));
        openTagLength_ = n > 0 ? static_cast<size_t>(n) : 0;
        openTagColor_ = textKaraoke;
    }
    return {openTag_, openTagLength_};
}

void KaraokeText::Display() {
    // Each live element repeats these steps on the shared TextKaraokeArea, so GetEndChar and its
    // key handling run once per element, not once per frame.
    int longest = 0;
    for (const engine::Ref<engine::Text>& ref : karaokeText) {
        engine::Text* element = ref.Get();
        if (!element || TextKaraokeArea.empty()) {
            continue;
        }
        startChar = std::max(startChar, 0);
        const std::string_view open = OpenTag();
        StripMarkup(TextKaraokeArea, plain_);
        const int length = CountChars(plain_);
        // NOTE: the plain length, not the marked-up one: the highlight cannot pass the lyric.
        longest = std::max(longest, length);
        int end = GetEndChar(endChar, AudioS.Get());
        // A boundary before startChar would put the closing tag ahead of the opening one.
        end = std::max(end, startChar);
        endChar = end;
        if (startChar <= length) {
            marked_.assign(plain_);
            // The closing tag goes in first. It lies at or after startChar, so that offset still
            // holds afterwards, and when both fall on one character the opening tag lands in
            // front.
            marked_.insert(ByteOffset(marked_, std::min(end, length)), ColorEnd);
            if (isDebug) {
                marked_.insert(ByteOffset(marked_, startChar), open);
            }
            TextKaraokeArea.swap(marked_);
        } else {
            TextKaraokeArea.swap(plain_);
        }
        if (isDebug) {
            shown_.assign(TextKaraokeArea);
        } else {
            ChooseSlots(TextKaraokeArea);
        }
        if (element->text != shown_) {
            element->text.assign(shown_);
        }
    }
    // A value past the end, say 80 for a lyric of 52 characters, is kept as 52, so recording
    // continues from the visible end. With no live element or no lyric the cap is 0.
    endChar = std::min(endChar, longest);
}

void KaraokeText::ChooseSlots(std::string_view marked) {
    lines_.clear();
    size_t from = 0;
    while (true) {
        const size_t feed = marked.find('\n', from);
        if (feed == std::string_view::npos) {
            lines_.push_back(marked.substr(from));
            break;
        }
        lines_.push_back(marked.substr(from, feed - from));
        from = feed + 1;
    }
    size_t current = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (Contains(lines_[i], ColorEnd)) {
            current = i;
        }
    }
    const std::string_view open = OpenTag();
    auto sung = [&](std::string& slot, std::string_view line) {
        slot.assign(open);
        slot.append(line);
        slot.append(ColorEnd);
    };
    const bool early = current + 1 < lines_.size() && TestHalfEnd(lines_[current], ColorEnd);
    if (current == 0) {
        upper_.assign(lines_[0]);
        lower_.assign(lines_.size() > 1 ? lines_[1] : std::string_view());
    } else if (current % 2 == 1) {
        sung(upper_, lines_[current - 1]);
        lower_.assign(lines_[current]);
        if (early) {
            upper_.assign(lines_[current + 1]);
        }
    } else {
        upper_.assign(lines_[current]);
        sung(lower_, lines_[current - 1]);
        if (early) {
            lower_.assign(lines_[current + 1]);
        }
    }
    // The current line has only a closing tag, since Display adds the opening one in debug mode
    // alone; its colour is opened at the line's start. Lines made by sung() have both tags and are
    // skipped.
    for (std::string* slot : {&upper_, &lower_}) {
        if (Contains(*slot, ColorEnd) && !Contains(*slot, open)) {
            slot->insert(0, open);
        }
    }
    shown_.assign(upper_);
    shown_.push_back('\n');
    shown_.append(lower_);
}

bool KaraokeText::TestHalfEnd(std::string_view textFind, std::string_view colortagEnd) {
    const int length = CountChars(textFind);
    if (length < 6) {
        return false;
    }
    // The count includes the tag's own 8 characters. A lyric line of 20 counts 28, so the search
    // starts at 14: the tag is found whole after 14 sung characters, but not after 13.
    const size_t half = ByteOffset(textFind, static_cast<int>(length * 0.5));
    return Contains(textFind.substr(half), colortagEnd);
}

int KaraokeText::GetEndChar(int endChar, engine::AudioSource* audio) {
    if (!audio) {
        return endChar;
    }
    char buffer[48];
    const std::string_view key = KaraokeTimeKey(audio->GetTime(), buffer);
    // Set before the shift keys are read, so a changed speed takes effect on the next call.
    audio->pitch = SpeedAudioPitch;
    engine::World& world = GetWorld();
    const engine::Input& input = world.GetService<engine::Input>();
    const float now = static_cast<float>(world.GetTime().time);
    if (input.GetKeyDown(KeyCode::L)) {
        timersText = Deserialize(fileTextKaraoke.get());
    }
    if (input.GetKeyDown(KeyCode::C)) {
        timersText.clear();
        audio->Stop();
        audio->Play();
        endChar = 0;
    }
    if (input.GetKeyDown(KeyCode::R)) {
        audio->Stop();
        audio->Play();
        audio->SetTime(0);
    }
    if (input.GetKeyDown(KeyCode::O)) {
        NewKaraokeOptimization();
    }
    if (input.GetKey(KeyCode::RightShift)) {
        SpeedAudioPitch = std::max(SpeedAudioPitch - 0.01f, 0.1f);
    }
    if (input.GetKey(KeyCode::LeftShift)) {
        SpeedAudioPitch = std::min(SpeedAudioPitch + 0.01f, 1.0f);
    }
    if (input.GetKeyDown(KeyCode::UpArrow)) {
        // GetKeyDown holds for the whole frame and this code runs for each element; without the
        // gap a second element would undo the toggle.
        if (now - PauseTime > 0.2f) {
            PauseTime = now;
            Pause = !Pause;
        }
        if (Pause) {
            audio->Pause();
        } else {
            // The position is read before Play and set again after it, so the song resumes where
            // it was paused.
            const float position = audio->GetTime();
            audio->Play();
            audio->SetTime(position);
        }
    }
    if (!input.GetKey(KeyCode::Space)) {
        auto found = timersText.find(key);
        if (found == timersText.end() && key.find('.') == std::string_view::npos) {
            // NOTE: a frame that falls on a whole second reads "3"; an entry written "3.0" is
            // meant for it too, and would be missed for a tenth of a second otherwise.
            buffer[key.size()] = '.';
            buffer[key.size() + 1] = '0';
            found = timersText.find(std::string_view(buffer, key.size() + 2));
        }
        return found != timersText.end() ? found->second : endChar;
    }
    // While Space is held the boundary is written under the current key, replacing an older entry.
    // From 24, the right arrow records 25, the left one 23, and both together 24. WritePause
    // spaces out the steps.
    if (now - WritePauseTime > WritePause) {
        WritePauseTime = now;
        const int recorded = endChar - (input.GetKey(KeyCode::LeftArrow) ? 1 : 0) +
                             (input.GetKey(KeyCode::RightArrow) ? 1 : 0);
        timersText[std::string(key)] = recorded;
        return recorded;
    }
    return endChar;
}

void KaraokeText::NewKaraokeOptimization() {
    // Tidied first, so the log and the saved file show the same entries.
    timersText = KaraokeTidyTable(timersText);
    std::string message;
    for (const auto& [key, value] : InTimeOrder(timersText)) {
        message += key + "  " + std::to_string(value) + "\n";
    }
    engine::PlatformLog::Error(message);
    SaveTable();
}

void KaraokeText::SaveTable() {
    engine::World& world = GetWorld();
    if (!world.GetService<engine::Application>().IsDevelopmentBuild() || !fileTextKaraoke ||
        fileTextKaraoke->path.empty()) {
        return;
    }
    auto file = world.GetService<engine::Assets>().ResolveResource(fileTextKaraoke->path,
                                                                   {".json", ".txt"});
    if (!file) {
        engine::PlatformLog::Warn("karaoke table not saved: " + file.ErrorText());
        return;
    }
    const std::string text = KaraokeTableText(timersText);
    std::ofstream out(file.Value(), std::ios::binary | std::ios::trunc);
    out << text;
    // One test covers a failed open and a failed write, as either puts the stream in an error
    // state. The asset's text is replaced only after it, so the L key then reloads what was
    // written.
    if (!out) {
        engine::PlatformLog::Warn("karaoke table not saved: " + file.Value().string());
        return;
    }
    fileTextKaraoke->text = text;
    engine::PlatformLog::Info("karaoke table saved to " + file.Value().string());
}

} // namespace app
