/*
 * Runs nginx through a bash script in a child process and learns its port from what the script
 * prints. Start spawns the script and reads its output through a pipe; Stop ends the process group
 * and reaps the script. Both work on m_pid and m_port, so url() gives a usable address only
 * between a successful Start and the next Stop, which the destructor also calls.
 */
#include "support/NginxServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "support/ZipBuilder.h"

extern char** environ;

namespace testsupport {

NginxServer::NginxServer(const std::string& root, const std::string& work) : m_root(root), m_work(work) {}

NginxServer::~NginxServer() { Stop(); }

std::string NginxServer::url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string NginxServer::accessLog() const { return ReadFileBytes(m_work + "/access.log"); }

bool NginxServer::Start(std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (m_pid > 0) return true;
    int out[2];
    // Both pipe ends close when the child execs; only the copy that dup2 puts on descriptor 1
    // stays open, as dup2 does not carry the flag over.
    if (::pipe2(out, O_CLOEXEC) != 0) return fail("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that Stop reaches nginx even if the script is gone.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is why Stop can signal
    // -m_pid.
    posix_spawnattr_setpgroup(&attr, 0);
    const std::string script = UPDATE_SERVER_SCRIPT;
    const char* argv[] = {"/bin/bash", script.c_str(), m_root.c_str(), m_work.c_str(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/bin/bash", &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return fail(std::string("cannot start ") + script + ": " + std::strerror(rc));
    }
    m_pid = pid;

    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p = {out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof(buffer));
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        const size_t at = text.find("listening port=");
        // The newline must have arrived too: a read may end inside the number, and "80" of "8081"
        // would parse as a port.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
            m_port = std::atoi(text.c_str() + at + std::strlen("listening port="));
            break;
        }
    }
    ::close(out[0]);
    // Still 0 after a timeout, an early end of output or a text that is no number.
    if (m_port <= 0) {
        Stop();
        return fail("nginx did not start: " + text + ReadFileBytes(m_work + "/error.log"));
    }
    return true;
}

void NginxServer::Stop() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    // nginx itself may outlive the script by a moment.
    ::kill(-m_pid, SIGKILL);
    // Makes a second Stop return at once and lets Start spawn again.
    m_pid = -1;
    m_port = 0;
}

}  // namespace testsupport
