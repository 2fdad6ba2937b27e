// Resource numbers of the program itself: its icon (the views' own numbers are in their headers).
#pragma once

#define IDI_VANEMARK 1
