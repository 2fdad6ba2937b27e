// The user's request to stop a console program: Ctrl-C, Ctrl-Break, a closed console or terminal.
#pragma once

namespace platform {

// From now on such a request no longer ends the process at once; interruptRequested reports it
// and the program winds down by itself. On Windows a closed console still ends the process a few
// seconds after the request, which the program should use to clean up.
void catchInterrupts();
bool interruptRequested();

}  // namespace platform
