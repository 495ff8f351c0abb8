#pragma once
// The deep-link plug-in's registration, for hosts (plain C: no toolkit needed to call it).

#include "corvane_engine.h"

#if defined(_WIN32)
#if defined(CORVANE_DEEP_LINK_BUILDING)
#define CORVANE_DEEP_LINK_API __declspec(dllexport)
#else
#define CORVANE_DEEP_LINK_API __declspec(dllimport)
#endif
#else
#define CORVANE_DEEP_LINK_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Queues the links among the app's arguments for the app.
CORVANE_DEEP_LINK_API void corvane_deep_link_register(CorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
