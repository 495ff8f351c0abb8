#pragma once
// Resource ids of corvane.exe.

#define IDI_APP_ICON 101
