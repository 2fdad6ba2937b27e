// Resource and control numbers of the summary dialog of signature generation.
#pragma once

#define IDD_GENERATION_SUMMARY 1734
#define IDC_SUMMARY_TEXT 17341
#define IDC_SUMMARY_PRIVATE 17342
#define IDC_SUMMARY_PUBLIC 17343
#define IDC_SUMMARY_CONTINUE 17344
#define IDC_SUMMARY_EXIT 17345
