#include "host_functions.h"

#include <dwmapi.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>

#include "deep_link_plugin.h"
#include "url_launcher_plugin.h"

#ifndef DWMWA_USE_IMMERSIVE_DARK_MODE
#define DWMWA_USE_IMMERSIVE_DARK_MODE 20
#endif

SetWindowAttributeFn setWindowAttribute = DwmSetWindowAttribute;

namespace {

// The longest text Windows keeps in one counted string.
constexpr size_t kMaxUnits = 32767;

}  // namespace

void attachConsole() {
  if (!AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  corvane_resync_output_streams();
}

std::vector<std::string> commandLineArguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return {};
  std::vector<std::string> arguments;
  // The first is the program's path.
  for (int i = 1; i < count; ++i) arguments.push_back(toUtf8(argv[i]));
  LocalFree(argv);
  return arguments;
}

std::string toUtf8(const wchar_t* text) {
  if (!text) return {};
  const int units = static_cast<int>(wcsnlen(text, kMaxUnits));
  const int length =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, out.data(), length, nullptr,
                          nullptr) == 0)
    return {};
  return out;
}

void registerPlugins(CorvaneEngineRef engine) {
  corvane_deep_link_register(corvane_engine_registrar(engine, "DeepLinkPlugin"));
  corvane_url_launcher_register(corvane_engine_registrar(engine, "UrlLauncherPlugin"));
}

void applyTheme(HWND window) {
  DWORD light = 0;
  DWORD size = sizeof light;
  if (RegGetValueW(HKEY_CURRENT_USER,
                   L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size) != ERROR_SUCCESS)
    return;
  const BOOL dark = light == 0;
  setWindowAttribute(window, DWMWA_USE_IMMERSIVE_DARK_MODE, &dark, sizeof dark);
}
