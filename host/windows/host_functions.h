#pragma once
// The host's start-up helpers and what it does for the engine and the window.

#include <windows.h>

#include <string>
#include <vector>

#include "corvane_engine.h"

// Gives the process a console of its own (when started under a debugger without one) and points
// the standard streams, the host's and the engine's, at it.
void attachConsole();

// The program's arguments after its path, in UTF-8; one that cannot be converted is "".
std::vector<std::string> commandLineArguments();

// UTF-16 to UTF-8; "" for none, an empty text or invalid UTF-16 (such as a lone surrogate).
std::string toUtf8(const wchar_t* text);

// Registers the native plug-ins with the engine: deep links, then the URL launcher.
void registerPlugins(CorvaneEngineRef engine);

// A dark title bar when the user's apps use the dark mode; unchanged when the setting is missing.
void applyTheme(HWND window);

// How applyTheme sets the title bar's attribute (DwmSetWindowAttribute; a test may watch it).
using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
extern SetWindowAttributeFn setWindowAttribute;
