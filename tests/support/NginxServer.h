#pragma once
// A real HTTP server for tests: nginx serving a folder on a free loopback
// port (scripts/update-server.sh), stopped when the object goes.

#include <sys/types.h>

#include <string>

namespace testsupport {

class NginxServer {
public:
    // Serves root; the server's own files go to work (made when missing).
    NginxServer(const std::string& root, const std::string& work);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Waits up to 20 s for the server to listen; false with a reason.
    bool Start(std::string* error);
    void Stop();

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string url() const;
    // nginx's access log so far (one line per request, with status and bytes).
    std::string accessLog() const;

private:
    std::string m_root;
    std::string m_work;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace testsupport
