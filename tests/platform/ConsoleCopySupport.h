#pragma once
// What the program writes to its console (stdout and stderr) while a copy
// lives, read back by the test. Every byte still reaches the real console as
// it is written, so a sanitizer's report or a failure's output is never lost
// to the copy.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace console_copy_support {

class ConsoleCopy {
public:
    ConsoleCopy() {
        std::fflush(stdout);
        std::fflush(stderr);
        if (::pipe2(m_pipe, O_CLOEXEC) != 0) return;
        // Only the reader's end: a writer waits for room rather than lose a line.
        ::fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
        for (int i = 0; i < 2; ++i) {
            m_saved[i] = ::dup(kStreams[i]);
            ::dup2(m_pipe[1], kStreams[i]);
        }
        m_reader = std::thread([this] { Forward(); });
    }
    ~ConsoleCopy() { Stop(); }
    ConsoleCopy(const ConsoleCopy&) = delete;
    ConsoleCopy& operator=(const ConsoleCopy&) = delete;

    // Everything written so far (stdout's and stderr's bytes interleaved as
    // they came); the copy ends here.
    std::string Take() {
        Stop();
        std::lock_guard<std::mutex> lock(m_lock);
        return m_text;
    }

private:
    static constexpr int kStreams[2] = {1, 2};

    // Until asked to stop, then what is left in the pipe. Processes started
    // meanwhile (nginx) hold the pipe too, so its end never comes.
    void Forward() {
        char chunk[4096];
        for (;;) {
            const bool stopping = m_stop.load();
            pollfd ready = {m_pipe[0], POLLIN, 0};
            if (!stopping && ::poll(&ready, 1, 20) <= 0) continue;
            const ssize_t n = ::read(m_pipe[0], chunk, sizeof(chunk));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (stopping) return;
                continue;
            }
            if (::write(m_saved[1] >= 0 ? m_saved[1] : 2, chunk, static_cast<size_t>(n)) < 0) {
                // The real console is gone; the copy still keeps the text.
            }
            std::lock_guard<std::mutex> lock(m_lock);
            m_text.append(chunk, static_cast<size_t>(n));
        }
    }

    void Stop() {
        if (!m_reader.joinable()) return;
        std::fflush(stdout);
        std::fflush(stderr);
        // The streams back on the console, then the reader takes what is left.
        for (int i = 0; i < 2; ++i) ::dup2(m_saved[i], kStreams[i]);
        m_stop = true;
        m_reader.join();
        for (int i = 0; i < 2; ++i) ::close(m_saved[i]);
        ::close(m_pipe[1]);
        ::close(m_pipe[0]);
    }

    int m_pipe[2] = {-1, -1};
    int m_saved[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::mutex m_lock;
    std::string m_text;
};

}  // namespace console_copy_support
