/*
 * Numbers by which the folder page's view finds its dialog and edit field.
 */
#pragma once
#define IDD_SETUP_FOLDER 110
#define IDC_FOLDER_EDIT 111
