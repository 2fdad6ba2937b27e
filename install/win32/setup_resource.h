// Resources of setup.exe that belong to no single view.
#pragma once

#define IDI_SETUP 1
#define IDB_SETUP_PICTURE 2
