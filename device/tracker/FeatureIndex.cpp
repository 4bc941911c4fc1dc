/*
 * Finds, for each query descriptor, the nearest indexed one by hashing samples of its bits,
 * without comparing it to the whole set. Build copies descriptors and positions into entries_,
 * draws each table's bit sample, has PlanKeys turn the samples into lookup tables, and sorts entry
 * ids into buckets by key. Query computes keys through the same tables, so it relies on the plan
 * and the buckets coming from the same Build. It then ranks the entries it meets by Hamming
 * distance and reports a match if it is close and distinct enough.
 */
#include "device/tracker/FeatureIndex.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace device {

namespace {

inline int Hamming(const uint64_t* a, const uint64_t* b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

inline void LoadWords(const uint8_t* row, uint64_t* out) {
    // Copying raw bytes keeps the row's order in memory, which Key depends on when it reads the
    // words back as bytes. The row must hold at least 32 bytes.
    std::memcpy(out, row, 32);
}

} // namespace

void FeatureIndex::Clear() {
    count_ = 0;
    entries_.clear();
    for (int t = 0; t < Tables; ++t) {
        offsets_[t].clear();
        ids_[t].clear();
    }
}

void FeatureIndex::Build(const std::vector<Source>& sources) {
    Clear();
    size_t total = 0;
    for (const Source& source : sources) {
        total += static_cast<size_t>(source.count);
    }
    count_ = static_cast<int>(total);
    if (count_ == 0) {
        return;
    }
    // NOTE: the key length follows the index size so a bucket holds a few entries on average;
    // the work per query then stays nearly flat as targets are added.
    keyBits_ = std::clamp(static_cast<int>(std::lround(std::log2(count_ / 8.0))), 8, 20);
    // The fixed seed makes equal key lengths draw the same samples on each Build. Taking the first
    // keyBits_ of a shuffle of all 256 positions keeps the bits within one table distinct.
    std::mt19937 rng(0x5eed);
    std::vector<uint16_t> bits;
    for (int t = 0; t < Tables; ++t) {
        std::vector<uint16_t> all(256);
        for (int i = 0; i < 256; ++i) {
            all[i] = static_cast<uint16_t>(i);
        }
        std::shuffle(all.begin(), all.end(), rng);
        bits.insert(bits.end(), all.begin(), all.begin() + keyBits_);
    }
    PlanKeys(std::move(bits));
    // Every entry's keys are taken in the one pass that fills it, so the entries are read once.
    entries_.resize(total);
    std::vector<uint32_t> keys(total * Tables);
    size_t i = 0;
    for (size_t s = 0; s < sources.size(); ++s) {
        const cv::Mat& d = *sources[s].descriptors;
        const std::vector<cv::KeyPoint>& k = *sources[s].keypoints;
        for (int r = 0; r < sources[s].count; ++r, ++i) {
            Entry& e = entries_[i];
            LoadWords(d.ptr<uint8_t>(r), e.words);
            e.x = k[r].pt.x;
            e.y = k[r].pt.y;
            e.feature = static_cast<uint32_t>(r);
            e.target = static_cast<uint16_t>(s);
            for (int t = 0; t < Tables; ++t) {
                keys[t * total + i] = Key(e.words, t);
            }
        }
    }
    // With 16384 entries keyBits_ is log2(2048) = 11, so there are 2048 buckets of 8 entries on
    // average and the limit below is 8 * 16384 / 2048 = 64. With 100 entries the clamps give 8
    // bits, 256 buckets and a limit of 48.
    const size_t buckets = size_t{1} << keyBits_;
    // NOTE: descriptors of plain edges and blobs pile up in a few buckets; such a bucket holds
    // nothing distinctive and would cost more than all the others, so queries skip it.
    maxBucket_ = std::max<uint32_t>(48, static_cast<uint32_t>(8 * count_ / buckets));
    std::vector<uint32_t> fill;
    for (int t = 0; t < Tables; ++t) {
        const uint32_t* tableKeys = &keys[t * total];
        std::vector<uint32_t>& offsets = offsets_[t];
        offsets.assign(buckets + 1, 0);
        for (size_t e = 0; e < total; ++e) {
            // A counting sort: counts go one slot up, so the running sum leaves bucket b at
            // offsets[b] up to offsets[b + 1]. Keys 2, 0, 2 over three buckets give offsets 0, 1,
            // 1, 3 and ids 1, 0, 2. fill is a copy of the starts, since it advances as ids are
            // placed.
            ++offsets[tableKeys[e] + 1];
        }
        for (size_t b = 0; b < buckets; ++b) {
            offsets[b + 1] += offsets[b];
        }
        fill.assign(offsets.begin(), offsets.end() - 1);
        ids_[t].resize(total);
        for (size_t e = 0; e < total; ++e) {
            ids_[t][fill[tableKeys[e]]++] = static_cast<uint32_t>(e);
        }
    }
}

void FeatureIndex::PlanKeys(std::vector<uint16_t> bits) {
    // Bit i of a table's list is key bit keyBits_ - 1 - i (the first drawn is the highest).
    keyBytes_.clear();
    for (int t = 0; t < Tables; ++t) {
        keyBytesStart_[t] = static_cast<int>(keyBytes_.size());
        const uint16_t* tableBits = &bits[size_t(t) * keyBits_];
        for (int byte = 0; byte < 32; ++byte) {
            KeyByte kb{static_cast<uint8_t>(byte), {}};
            bool used = false;
            for (int i = 0; i < keyBits_; ++i) {
                if (tableBits[i] / 8 != byte) {
                    continue;
                }
                used = true;
                // With 11 key bits, a first drawn position of 77 lies in byte 9, bit 5, so each
                // value of that byte with bit 5 set contributes 1 << 10.
                const uint32_t keyBit = uint32_t{1} << (keyBits_ - 1 - i);
                for (int v = 0; v < 256; ++v) {
                    if ((v >> (tableBits[i] % 8)) & 1) {
                        kb.bits[v] |= keyBit;
                    }
                }
            }
            if (used) {
                keyBytes_.push_back(kb);
            }
        }
    }
    keyBytesStart_[Tables] = static_cast<int>(keyBytes_.size());
}

uint32_t FeatureIndex::Key(const uint64_t* d, int table) const {
    const auto* bytes = reinterpret_cast<const uint8_t*>(d);
    uint32_t key = 0;
    for (int k = keyBytesStart_[table]; k < keyBytesStart_[table + 1]; ++k) {
        const KeyByte& kb = keyBytes_[k];
        // OR is enough to join the parts, as each key bit comes from exactly one descriptor byte.
        key |= kb.bits[bytes[kb.byte]];
    }
    return key;
}

// Reference pictures yield the same corner from several simulated views. Counting those
// near-copies as rivals would make a good match fail the ratio test, so entries of one target less
// than 10 units apart are one place.
bool FeatureIndex::SamePlace(uint32_t a, uint32_t b) const {
    const Entry& ea = entries_[a];
    const Entry& eb = entries_[b];
    if (ea.target != eb.target) {
        return false;
    }
    float dx = ea.x - eb.x, dy = ea.y - eb.y;
    return dx * dx + dy * dy < 10.0f * 10.0f;
}

void FeatureIndex::Query(const cv::Mat& queries, int maxDistance, float ratio,
                         std::vector<Match>& out) const {
    // An empty index has no offsets to read, so this must come before the bucket lookup.
    if (count_ == 0) {
        return;
    }
    uint64_t q[4];
    uint32_t begin[Tables], end[Tables];
    for (int r = 0; r < queries.rows; ++r) {
        LoadWords(queries.ptr<uint8_t>(r), q);
        // All buckets are located and their entries fetched ahead, so the misses overlap.
        for (int t = 0; t < Tables; ++t) {
            const uint32_t key = Key(q, t);
            begin[t] = offsets_[t][key];
            end[t] = offsets_[t][key + 1];
            if (end[t] - begin[t] > maxBucket_) {
                // An emptied range makes both the prefetch and the comparison below pass over the
                // crowded bucket.
                end[t] = begin[t];
            }
            for (uint32_t s = begin[t]; s < end[t]; ++s) {
                __builtin_prefetch(&entries_[ids_[t][s]]);
            }
        }
        // 257 is one more than 256 bits can differ by, so it means none found. With no rival
        // place, second stays 257 and a ratio of 0.8 accepts a best distance up to 205.
        int best = 257, second = 257;
        uint32_t bestId = 0;
        for (int t = 0; t < Tables; ++t) {
            const uint32_t* ids = ids_[t].data();
            for (uint32_t s = begin[t]; s < end[t]; ++s) {
                uint32_t id = ids[s];
                int d = Hamming(q, entries_[id].words);
                if (d < best) {
                    // The old best becomes the runner-up only if it lies elsewhere; best <= 256
                    // makes sure bestId names a real entry. An entry met again through another
                    // table can't become its own rival, as id != bestId rules it out.
                    if (best <= 256 && !SamePlace(id, bestId)) {
                        second = best;
                    }
                    best = d;
                    bestId = id;
                } else if (d < second && id != bestId && !SamePlace(id, bestId)) {
                    second = d;
                }
            }
        }
        if (best <= maxDistance && best < ratio * second) {
            const Entry& e = entries_[bestId];
            out.push_back({r, e.target, static_cast<int>(e.feature), best});
        }
    }
}

} // namespace device
