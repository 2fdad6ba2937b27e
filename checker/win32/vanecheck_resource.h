// The verifier program's own resource numbers.
#pragma once

#define IDI_VANECHECK 1
