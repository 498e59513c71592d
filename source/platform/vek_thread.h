#pragma once
// A worker thread that runs one job at a time, optionally with the window's
// second OpenGL context current on it. The flags below are shared with the
// thread and are atomic; nothing is ever killed: stopping waits for the thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

struct VEK_Thread;
typedef void (*VEK_ThreadJob)(VEK_Thread* thread);

enum : uint32_t { VEK_THREAD_SHARED_CONTEXT = 1 };

struct VEK_Thread {
    std::atomic<uint8_t> stop{0};
    std::atomic<uint32_t> flags{0};
    std::atomic<uint8_t> request{0};  // free for the job (the loading screen's stop request)
    std::atomic<uint8_t> pending{0};  // a job is waiting
    std::atomic<uint32_t> sleepMs{0};
    std::thread handle;
    std::atomic<VEK_ThreadJob> job{nullptr};
    std::atomic<uint8_t> ended{0};  // the thread has left its loop
    void* user = nullptr;
};

// Taking and giving back the shared second context on the calling thread. The
// window layer installs these; without them a thread runs without a context.
// take returns false when the context is held by another thread.
struct VEK_ThreadContextHooks {
    bool (*take)();
    void (*release)();
};
void VEK_SetThreadContextHooks(VEK_ThreadContextHooks hooks);

void VEK_StartThread(VEK_Thread* thread, VEK_ThreadJob job, uint32_t flags);
void VEK_SetThreadSleep(VEK_Thread* thread, uint32_t ms);
// Queues the job for the thread's next check.
void VEK_RequestThreadJob(VEK_Thread* thread);
// True as soon as no job is pending; checks ms + 1 times, 1 ms apart.
bool VEK_WaitForThreadJob(VEK_Thread* thread, uint32_t ms);
// Sets stop and joins the thread. A job that never returns would block here:
// jobs poll stop between their steps.
void VEK_StopThread(VEK_Thread* thread);
VEK_Thread* VEK_SetThreadJob(VEK_Thread* thread, VEK_ThreadJob job);
// True when the thread has ended within ms (checked ms + 1 times, 1 ms
// apart); it is then joined. False leaves a running thread running: nothing
// is killed. A thread never started counts as ended.
bool VEK_WaitForThread(VEK_Thread* thread, uint32_t ms);
bool VEK_IsThreadRunning(const VEK_Thread* thread);

// A lock around shared text and records: a mutex made by VEK_LockInit and
// destroyed by VEK_LockDelete. Entering or leaving a lock that was never made
// does nothing.
struct VEK_Lock {
    std::mutex* mutex = nullptr;
};
void VEK_LockInit(VEK_Lock* lock);
void VEK_LockDelete(VEK_Lock* lock);
void VEK_LockEnter(VEK_Lock* lock);
void VEK_LockLeave(VEK_Lock* lock);
