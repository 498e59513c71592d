// The worker thread's waits and the locks around shared records.
#include "vek_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<bool> sGateOpen{false};
std::atomic<int> sJobsRun{0};
std::atomic<bool> sJobStarted{false};

// Holds the thread inside its job until the test opens the gate.
void GatedJob(VEK_Thread*)
{
    sJobStarted = true;
    while (!sGateOpen.load())
        std::this_thread::yield();
    ++sJobsRun;
}

TEST(WorkerThread, WaitReportsARunningThreadAndKillsNothing)
{
    sGateOpen = false;
    sJobsRun = 0;
    sJobStarted = false;
    VEK_Thread thread;
    EXPECT_TRUE(VEK_WaitForThread(&thread, 0));  // never started

    VEK_StartThread(&thread, GatedJob, 0);
    VEK_RequestThreadJob(&thread);
    while (!sJobStarted.load())
        std::this_thread::yield();
    thread.stop = 1;  // the loop ends once the job returns
    // The job cannot return while the gate is shut: the wait gives up and
    // the thread goes on.
    EXPECT_FALSE(VEK_WaitForThread(&thread, 3));
    EXPECT_TRUE(VEK_IsThreadRunning(&thread));

    sGateOpen = true;
    EXPECT_TRUE(VEK_WaitForThread(&thread, 60000));
    EXPECT_FALSE(VEK_IsThreadRunning(&thread));
    EXPECT_EQ(sJobsRun.load(), 1);  // the job ran to its end
    VEK_StopThread(&thread);       // stopping an ended thread is harmless
}

TEST(WorkerThread, LockKeepsTwoWritersApart)
{
    VEK_Lock lock;
    VEK_LockEnter(&lock);  // never made: nothing happens
    VEK_LockLeave(&lock);
    VEK_LockInit(&lock);
    ASSERT_NE(lock.mutex, nullptr);

    // A read-modify-write split by a yield loses updates without the lock.
    int64_t counter = 0;
    auto writer = [&] {
        for (int i = 0; i < 20000; ++i) {
            VEK_LockEnter(&lock);
            const int64_t v = counter;
            if ((i & 255) == 0)
                std::this_thread::yield();
            counter = v + 1;
            VEK_LockLeave(&lock);
        }
    };
    std::thread a(writer), b(writer);
    a.join();
    b.join();
    EXPECT_EQ(counter, 40000);

    VEK_LockDelete(&lock);
    EXPECT_EQ(lock.mutex, nullptr);
    VEK_LockDelete(&lock);  // twice is harmless
}

}  // namespace
