#pragma once
// A read that must not wait on a named pipe, run on a thread of its own so
// that a reader that does wait fails its test instead of hanging it: after
// the time is up the pipe gets a writer and a reader that come and go, which
// ends the waiting open or read, and the thread is joined.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace vektest {

// True when fn returned within the time.
inline bool ReturnsWithoutWaitingOn(const std::vector<std::string>& pipes, const std::function<void()>& fn,
                                    int seconds = 10)
{
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread reader([&] {
        fn();
        done.set_value();
    });
    const bool inTime = finished.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
    if (!inTime)
        signal(SIGPIPE, SIG_IGN);  // a writer let through may find the reader gone
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const std::string& pipe : pipes)
            for (int end : {O_WRONLY, O_RDONLY}) {  // for a waiting reader, then for a waiting writer
                const int fd = open(pipe.c_str(), end | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
            }
    reader.join();
    return inTime;
}

}  // namespace vektest
