#pragma once
// The URL launcher plug-in's registration, for hosts (plain C: no toolkit needed to call it).

#include "corvane_engine.h"

#if defined(_WIN32)
#if defined(CORVANE_URL_LAUNCHER_BUILDING)
#define CORVANE_URL_LAUNCHER_API __declspec(dllexport)
#else
#define CORVANE_URL_LAUNCHER_API __declspec(dllimport)
#endif
#else
#define CORVANE_URL_LAUNCHER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Installs the desktop's opener for web and mail links.
CORVANE_URL_LAUNCHER_API void corvane_url_launcher_register(CorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
