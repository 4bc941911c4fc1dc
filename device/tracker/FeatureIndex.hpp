#pragma once
// A shared index over the binary descriptors of every attached target: several hash tables,
// each keyed by a fixed sample of descriptor bits, so a frame descriptor meets only the few
// target descriptors that agree with it on one of the samples, however many targets there are.
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace device {

class FeatureIndex {
  public:
    struct Source {
        const cv::Mat* descriptors; // rows of 32 bytes
        const std::vector<cv::KeyPoint>* keypoints;
        int count; // leading rows to index
    };
    struct Match {
        int query;
        int target; // index into the sources given to Build
        int feature;
        int distance;
    };

    // Rebuilds the tables over all sources; the sources must outlive the index or the next Build.
    void Build(const std::vector<Source>& sources);
    void Clear();
    bool Empty() const { return count_ == 0; }
    int Size() const { return count_; }

    // Best match of every query descriptor that is within maxDistance and clearly better than
    // the best match at any other place (distance < ratio * second distance). Appends to out.
    void Query(const cv::Mat& queries, int maxDistance, float ratio, std::vector<Match>& out) const;

  private:
    // NOTE: nearly every entry a query meets is a cache miss, so its descriptor and its place
    // share one line.
    struct alignas(64) Entry {
        uint64_t words[4];
        float x, y;
        uint32_t feature;
        uint16_t target;
    };
    static constexpr int Tables = 10;

    // NOTE: a key gathers keyBits_ scattered descriptor bits; it is put together a byte at a
    // time from tables that hold, for every value of a descriptor byte, the key bits it gives.
    struct KeyByte {
        uint8_t byte; // which descriptor byte
        uint32_t bits[256];
    };
    uint32_t Key(const uint64_t* d, int table) const;
    void PlanKeys(std::vector<uint16_t> bits);
    bool SamePlace(uint32_t a, uint32_t b) const;

    int count_ = 0;
    int keyBits_ = 0;
    uint32_t maxBucket_ = 0;
    std::vector<Entry> entries_;
    std::vector<KeyByte> keyBytes_;         // per table, the bytes its key reads
    int keyBytesStart_[Tables + 1] = {};    // table -> first entry in keyBytes_
    std::vector<uint32_t> offsets_[Tables]; // bucket -> first slot in ids_
    std::vector<uint32_t> ids_[Tables];
};

} // namespace device
