// The devserver program: parses the options (and the switches' variables),
// starts the server and prints the listening line once both ports listen;
// SIGINT or SIGTERM stop it.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devserver/DevServer.h"

namespace devserver_main {

std::atomic<devserver::DevServer*> g_running{nullptr};

void OnStopSignal(int) {
    devserver::DevServer* server = g_running.load();
    if (server) server->Stop();
}

}  // namespace devserver_main

int main(int argc, char** argv) {
    devserver::DevServerOptions options;
    std::string error;
    bool help = false;
    // DEVSERVER_SILENT_AFTER, DEVSERVER_NOTICE_AFTER and
    // DEVSERVER_PRIVATE_AFTER stand for the switches the command line does
    // not give.
    std::vector<const char*> args(argv, argv + argc);
    const char* const switches[][2] = {{"DEVSERVER_SILENT_AFTER", "--silent-after"},
                                       {"DEVSERVER_NOTICE_AFTER", "--notice-after"},
                                       {"DEVSERVER_PRIVATE_AFTER", "--private-after"}};
    for (const auto& s : switches) {
        const char* value = std::getenv(s[0]);
        bool given = false;
        for (int i = 1; i < argc; ++i) given = given || (argv[i] && std::string(argv[i]) == s[1]);
        if (value && *value && argc > 0 && !given) {
            args.insert(args.begin() + 1, value);
            args.insert(args.begin() + 1, s[1]);
        }
    }
    if (!devserver::ParseDevServerOptions(static_cast<int>(args.size()), args.data(), &options, &error,
                                          &help)) {
        std::fprintf(stderr, "devserver: %s\n%s", error.c_str(), devserver::DevServerUsage());
        return 2;
    }
    if (help) {
        std::fputs(devserver::DevServerUsage(), stdout);
        return 0;
    }
    // Every player is a descriptor: take as many as the system allows.
    struct rlimit files;
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    devserver::DevServer server(options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    devserver_main::g_running.store(&server);
    struct sigaction sa = {};
    sa.sa_handler = &devserver_main::OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", server.ListeningLine().c_str());
    std::fflush(stdout);
    server.Run();
    devserver_main::g_running.store(nullptr);
    return 0;
}
