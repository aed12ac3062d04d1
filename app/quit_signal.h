// POSIX termination signals (a session logoff, a service manager) end the console like
// "Sair". The handler only writes a byte; the event loop does the rest.
#pragma once

#include <functional>

void onTerminationSignal(std::function<void()> action);
