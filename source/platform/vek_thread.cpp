/*
 * Runs a polling worker on a std::thread and offers a small mutex wrapper. VEK_StartThread resets
 * the shared atomic fields and launches VEK_ThreadMain. That loop checks stop, runs the job while
 * pending is set, then sleeps or yields. Callers work only through these fields: they request a
 * job, poll pending and set stop. Context hooks live in one process-wide variable, and the lock
 * guards it.
 */
#include "vek_thread.h"

#include "vek_utils.h"

#include <mutex>

static std::mutex sHooksLock;
static VEK_ThreadContextHooks sHooks = {nullptr, nullptr};

void VEK_SetThreadContextHooks(VEK_ThreadContextHooks hooks)
{
    std::lock_guard<std::mutex> lock(sHooksLock);
    sHooks = hooks;
}

static VEK_ThreadContextHooks CurrentHooks()
{
    std::lock_guard<std::mutex> lock(sHooksLock);
    return sHooks;
}

static void VEK_ThreadMain(VEK_Thread* thread)
{
    // This snapshot is taken once per thread. Hooks installed later never reach a thread that is
    // already running, and the release below pairs with the take made here.
    const VEK_ThreadContextHooks hooks = CurrentHooks();
    if (thread->flags.load() & VEK_THREAD_SHARED_CONTEXT) {
        // Another thread holding the context: run without one.
        if (!hooks.take || !hooks.take())
            thread->flags.fetch_and(~VEK_THREAD_SHARED_CONTEXT);
    }
    while (!thread->stop.load()) {
        if (thread->pending.load()) {
            if (VEK_ThreadJob job = thread->job.load())
                job(thread);
            // Pending is cleared only after the job returns, so VEK_WaitForThreadJob reports a
            // finished job, not one that has merely started.
            thread->pending = 0;
            thread->request = 0;
        }
        const uint32_t ms = thread->sleepMs.load();
        if (ms)
            VEK_SleepMs(ms);
        else
            std::this_thread::yield();
    }
    // The flag was cleared above when take failed or was missing, so release runs only on a thread
    // that actually took the context.
    if ((thread->flags.load() & VEK_THREAD_SHARED_CONTEXT) && hooks.release)
        hooks.release();
    // This is set last, after the release, so VEK_WaitForThread joins only once the context has
    // been given back.
    thread->ended = 1;
}

void VEK_StartThread(VEK_Thread* thread, VEK_ThreadJob job, uint32_t flags)
{
    thread->stop = 0;
    thread->request = 0;
    thread->pending = 0;
    thread->sleepMs = 0;
    thread->flags = flags;
    thread->job = job;
    thread->ended = 0;
    // The handle must not be joinable here, because assigning over a running std::thread calls
    // std::terminate.
    thread->handle = std::thread(VEK_ThreadMain, thread);
}

void VEK_SetThreadSleep(VEK_Thread* thread, uint32_t ms) { thread->sleepMs = ms; }

void VEK_RequestThreadJob(VEK_Thread* thread) { thread->pending = 1; }

bool VEK_WaitForThreadJob(VEK_Thread* thread, uint32_t ms)
{
    for (uint32_t i = 0; i <= ms; ++i) {
        if (!thread->pending.load())
            return true;
        VEK_SleepMs(1);
    }
    return false;
}

void VEK_StopThread(VEK_Thread* thread)
{
    thread->stop = 1;
    thread->pending = 0;
    if (thread->handle.joinable())
        thread->handle.join();
}

VEK_Thread* VEK_SetThreadJob(VEK_Thread* thread, VEK_ThreadJob job)
{
    thread->job = job;
    return thread;
}

bool VEK_IsThreadRunning(const VEK_Thread* thread) { return thread->handle.joinable(); }

bool VEK_WaitForThread(VEK_Thread* thread, uint32_t ms)
{
    if (!thread->handle.joinable())
        return true;
    for (uint32_t i = 0; i <= ms; ++i) {
        if (thread->ended.load()) {
            thread->handle.join();
            return true;
        }
        VEK_SleepMs(1);
    }
    return false;
}

void VEK_LockInit(VEK_Lock* lock)
{
    if (lock && !lock->mutex)
        lock->mutex = new std::mutex;
}

void VEK_LockDelete(VEK_Lock* lock)
{
    if (!lock)
        return;
    delete lock->mutex;
    lock->mutex = nullptr;
}

void VEK_LockEnter(VEK_Lock* lock)
{
    if (lock && lock->mutex)
        lock->mutex->lock();
}

void VEK_LockLeave(VEK_Lock* lock)
{
    if (lock && lock->mutex)
        lock->mutex->unlock();
}
