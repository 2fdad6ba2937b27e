// Resource and control numbers of the summary dialog of signature generation.
#pragma once

#define IDD_GENERATION_SUMMARY 1400
#define IDC_SUMMARY_TEXT 14001
#define IDC_SUMMARY_PRIVATE 14002
#define IDC_SUMMARY_PUBLIC 14003
#define IDC_SUMMARY_CONTINUE 14004
#define IDC_SUMMARY_EXIT 14005
