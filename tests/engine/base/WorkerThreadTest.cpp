/*
 * Hands jobs to a worker thread whose Run blocks until the job has finished. The tests check that
 * jobs share one thread other than the caller's, that an exception crosses back to the caller, and
 * that a job may call Run on its own worker.
 */
#include "engine/base/WorkerThread.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(WorkerThread, RunsEachJobOnItsThreadAndReturnsWhenDone) {
    engine::WorkerThread worker;
    std::thread::id first, second;
    int done = 0;
    worker.Run([&] {
        first = std::this_thread::get_id();
        ++done;
    });
    EXPECT_EQ(done, 1) << "the job is finished when Run returns";
    worker.Run([&] {
        second = std::this_thread::get_id();
        ++done;
    });
    EXPECT_EQ(done, 2);
    EXPECT_NE(first, std::this_thread::get_id());
    EXPECT_EQ(first, second) << "one thread for every job";
}

TEST(WorkerThread, AJobsExceptionIsThrownToTheCaller) {
    engine::WorkerThread worker;
    EXPECT_THROW(worker.Run([] { throw std::runtime_error("broken"); }), std::runtime_error);
    int after = 0;
    worker.Run([&] { after = 1; });
    EXPECT_EQ(after, 1) << "the worker keeps working after a failed job";
}

TEST(WorkerThread, AJobHandingWorkToItsOwnWorkerRunsItInline) {
    engine::WorkerThread worker;
    bool inner = false;
    // Queuing the inner job and waiting would deadlock, as the only thread able to run it would be
    // the one waiting.
    worker.Run([&] { worker.Run([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

} // namespace
