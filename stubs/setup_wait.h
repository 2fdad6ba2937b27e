// Running the self-installer's setup program and waiting for the end of the setup procedure:
// the setup and every process it starts (they share a job object), or the named program, found
// by its image name, whichever ends first.
#pragma once

#include <windows.h>

// Starts program in folder. Waits until the setup procedure has ended: every process of the
// setup's job has ended and, when waitName is given, no process of that image name runs; or
// waitName was seen running and has ended. pump keeps a window alive while waiting (may be null).
// Returns false with the reason set when the setup cannot be started; exitCode is the setup's.
bool runSetupAndWait(const char* program, const char* folder, const char* waitName,
                     void (*pump)(void*), void* pumpContext, DWORD& exitCode);

// Deletes folder (ending with a backslash) and everything below it; links are removed, never
// followed.
void deleteTree(const char* folder);
