#pragma once
// The named factories the application fills as it starts, and the registries
// it empties as it exits. They live in libraries that link the application
// core, so the shell hands them to the application object.

#include <cstddef>

namespace Tessarine {

struct StartupRegistration {
    const char* name;
    void (*run)();
};

// The registrations in the order the start-up runs them.
const StartupRegistration* GetStartupRegistrations(size_t* count);

// Runs every registration in order; observer, when given, hears each name
// just before its registration runs. Each registry ignores a kind it has
// already, so a second start-up in the same process changes nothing.
void RunStartupRegistrations(void (*observer)(const char* name) = nullptr);

// The exit's registry steps: the subject factories, then the layout manager
// and the toast panel.
void RunExitRegistrations();

// The data tables load on detached threads that read through the file
// utilities, which the director's end takes down. The shell hands the
// application a counted loader (around the tables library's own body) and
// closes the gate before the end: it waits for the loaders under way, and a
// loader that only starts afterwards skips its load.
void* TrackedTableLoader(void* arg);
int RunningTableLoaders();
// Loaders that found the gate closed.
int SkippedTableLoaders();
// Opens the gate (at each launch).
void OpenTableLoaders();
// Closes the gate and waits until no loader runs; false when some still run
// after timeoutSeconds.
bool CloseTableLoaders(double timeoutSeconds);
// The body the counted loader runs; returns the previous one. Null puts back
// the tables library's.
void* (*SetTableLoaderBody(void* (*body)(void*)))(void*);

// The handlers of the game connection's packets that live in the libraries
// above the dispatch (the hero's, its units' and the subjects').
void RegisterGamePacketHandlers();

// Gives the application object its hooks into the libraries above it: the
// registrations above, the counted table loader, the hero's teardown at exit,
// the player's notices on the screens, the device facts and the platform bridge. Process-wide; setting
// them again changes nothing.
void InstallApplicationHooks();

}  // namespace Tessarine
