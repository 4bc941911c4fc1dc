/*
 * Checks the queue that hands decoded pictures from one thread to another. The producer loops over
 * TakeSpare, which waits for room, and Push, then calls Finish once; the consumer loops over Pop
 * and GiveBack, which returns the buffer for reuse. Pop tells a picture, the end, a failure and a
 * timeout apart.
 */
#include "engine/video/FrameQueue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using engine::FilmPicture;
using engine::FrameQueue;
using Next = FrameQueue::Next;
using namespace std::chrono_literals;

TEST(FrameQueueTest, PicturesComeInOrderAndTheirBuffersAreFilledAgain) {
    FrameQueue queue(3);
    constexpr int Count = 40;
    std::thread decoder([&queue] {
        for (int i = 0; i < Count; ++i) {
            FilmPicture p;
            ASSERT_TRUE(queue.TakeSpare(p));
            // This thread is the only one that pushes, so the room TakeSpare found stays free
            // until its own Push.
            EXPECT_LE(queue.Waiting(), queue.Capacity() - 1);
            // A spare without pixels has not been used yet; one that was given back keeps its
            // buffer.
            if (p.picture.pixels.empty()) {
                p.picture = engine::Texture(4, 4, engine::PixelFormat::RGB24);
            }
            p.time = i;
            queue.Push(std::move(p));
        }
        queue.Finish(engine::Status::Success());
    });
    std::set<const uint8_t*> buffers;
    for (int i = 0;; ++i) {
        FilmPicture p;
        Next next = queue.Pop(p, 10s);
        if (next == Next::End) {
            EXPECT_EQ(i, Count);
            break;
        }
        ASSERT_EQ(next, Next::Picture);
        EXPECT_EQ(p.time, i);
        buffers.insert(p.picture.pixels.data());
        queue.GiveBack(std::move(p));
    }
    decoder.join();
    // The queue's worth, the one being decoded and the one just taken.
    EXPECT_LE(buffers.size(), queue.Capacity() + 2);
    EXPECT_TRUE(queue.EndStatus().Ok());
}

TEST(FrameQueueTest, ClosingReleasesADecoderWaitingForRoom) {
    FrameQueue queue(2);
    bool lastTake = true;
    std::thread decoder([&] {
        for (;;) {
            FilmPicture p;
            // False means the queue was closed, and is the only way out of this loop.
            if (!queue.TakeSpare(p)) {
                lastTake = false;
                return;
            }
            queue.Push(std::move(p));
        }
    });
    FilmPicture first;
    ASSERT_EQ(queue.Pop(first, 10s), Next::Picture);
    queue.Close();
    // If Close did not wake the waiting thread, this join would hang. It also makes reading
    // lastTake without a lock correct.
    decoder.join();
    EXPECT_FALSE(lastTake);
    EXPECT_TRUE(queue.Closed());
}

TEST(FrameQueueTest, AFailureComesAfterThePicturesBeforeIt) {
    FrameQueue queue(4);
    for (int i = 0; i < 2; ++i) {
        FilmPicture p;
        ASSERT_TRUE(queue.TakeSpare(p));
        queue.Push(std::move(p));
    }
    queue.Finish(engine::Error{"film x.mp4 breaks off"});
    FilmPicture p;
    EXPECT_EQ(queue.Pop(p, 0ms), Next::Picture);
    EXPECT_EQ(queue.Pop(p, 0ms), Next::Picture);
    // The failure must not overtake the two pictures pushed before it.
    EXPECT_EQ(queue.Pop(p, 0ms), Next::Failed);
    EXPECT_EQ(queue.EndStatus().ErrorText(), "film x.mp4 breaks off");
}

TEST(FrameQueueTest, AWaitForASilentDecoderEndsLate) {
    FrameQueue queue(4);
    FilmPicture p;
    EXPECT_EQ(queue.Pop(p, 1ms), Next::Late);
}

} // namespace
