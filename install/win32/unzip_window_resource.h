/*
 * Numbers of the unzipping window's dialog, its two text lines and its progress bar.
 */
#pragma once
#define IDD_UNZIP 140
#define IDC_UNZIP_PAYLOAD 141
#define IDC_UNZIP_MEMBER 142
#define IDC_UNZIP_BAR 143
