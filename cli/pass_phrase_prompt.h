// Reading a pass phrase on the console without showing it.
#pragma once

#include <cstdio>
#include <string>

enum class PromptResult { Entered, Escaped };

// Interactive console: no echo, "*" per accepted character, Enter ends, ESC gives Escaped, other
// keys are ignored; characters beyond the longest pass phrase are ignored and not echoed.
// Standard input that is a pipe or a file: one line is read as it is, without echo; the end of the
// input gives Escaped.
// The echo goes to echo.
PromptResult readPassPhrase(std::string& passPhrase, FILE* echo = stdout);
