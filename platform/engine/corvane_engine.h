#pragma once
// The UI engine's embedding library: a small C interface that a host program uses to run the app
// inside a window of its own. The host builds a project (where the app and its data are, and the
// app's arguments), creates an engine from it, creates a view controller that runs the app in a
// view, registers the native plug-ins through the engine's registrars and hands the controller
// the messages of its top-level window. Everything the user sees is drawn by the engine.
//
// Every function is called on the host's main thread (the thread that created the engine). Texts
// are UTF-8 and paths may be relative to the program's folder.

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(CORVANE_ENGINE_BUILDING)
#define CORVANE_ENGINE_API __declspec(dllexport)
#else
#define CORVANE_ENGINE_API __declspec(dllimport)
#endif
#else
#define CORVANE_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct CorvaneEngine* CorvaneEngineRef;
typedef struct CorvaneViewController* CorvaneViewControllerRef;
typedef struct CorvaneView* CorvaneViewRef;
typedef struct CorvanePluginRegistrar* CorvanePluginRegistrarRef;

// Where the app and its data are. Options the host does not need stay zero.
typedef struct {
  // The engine's asset directory ("data/assets").
  const char* assetsPath;
  // The ICU data file ("data/icudtl.dat"); optional where the toolkit brings its own.
  const char* icuDataPath;
  // The compiled app ("data/app.so").
  const char* appLibraryPath;
  // The app's arguments (without the program path), UTF-8.
  int argumentCount;
  const char* const* arguments;
  // The app's entry point; none runs the default one.
  const char* entryPoint;
} CorvaneProject;

// Creates an engine for `project`; none when the app library cannot be loaded or has no such
// entry point. The app starts running when its view controller is created.
CORVANE_ENGINE_API CorvaneEngineRef corvane_engine_create(const CorvaneProject* project);

// Shuts the engine down: the app, its view and the toolkit. False for none. An engine owned by a
// view controller is destroyed with the controller instead.
CORVANE_ENGINE_API bool corvane_engine_destroy(CorvaneEngineRef engine);

// The registrar through which the plug-in called `pluginName` registers with this engine.
CORVANE_ENGINE_API CorvanePluginRegistrarRef corvane_engine_registrar(CorvaneEngineRef engine,
                                                                      const char* pluginName);

// Re-reads the system's fonts (after one was installed or removed) and redraws.
CORVANE_ENGINE_API void corvane_engine_reload_system_fonts(CorvaneEngineRef engine);

// Runs `callback(userData)` once, after the engine has drawn its next frame.
typedef void (*CorvaneFrameCallback)(void* userData);
CORVANE_ENGINE_API void corvane_engine_on_next_frame(CorvaneEngineRef engine,
                                                     CorvaneFrameCallback callback, void* userData);

// Creates the view controller: runs the app in a view of width × height physical pixels. The
// controller takes the engine over (destroying the controller destroys the engine). None when the
// app could not start; the engine is then destroyed.
CORVANE_ENGINE_API CorvaneViewControllerRef corvane_view_controller_create(int width, int height,
                                                                           CorvaneEngineRef engine);
CORVANE_ENGINE_API void corvane_view_controller_destroy(CorvaneViewControllerRef controller);
CORVANE_ENGINE_API CorvaneEngineRef
corvane_view_controller_engine(CorvaneViewControllerRef controller);
CORVANE_ENGINE_API CorvaneViewRef corvane_view_controller_view(CorvaneViewControllerRef controller);
// Draws the view again now, even while it is hidden (the drawing then counts as the next frame).
CORVANE_ENGINE_API void corvane_view_controller_force_redraw(CorvaneViewControllerRef controller);

// Gives the controller the first chance at a message of the host's top-level window (Windows:
// HWND, UINT, WPARAM, LPARAM). True when the controller handled it; `*result` is then the
// message's result and the host must not handle it further.
CORVANE_ENGINE_API bool corvane_view_controller_handle_top_level_message(
    CorvaneViewControllerRef controller, void* window, unsigned message, uintptr_t wparam,
    intptr_t lparam, intptr_t* result);

// The view's native window (Windows: its HWND, to be made a child of the host's window).
CORVANE_ENGINE_API void* corvane_view_native_window(CorvaneViewRef view);

// The DPI of a monitor (Windows: HMONITOR; none: the primary screen). 96 when unknown.
CORVANE_ENGINE_API unsigned corvane_monitor_dpi(void* monitor);

// Re-attaches the engine's output streams (standard output and error) after the host attached a
// console to the process.
CORVANE_ENGINE_API void corvane_resync_output_streams(void);

// For hosts without a native window of their own (Linux): shows the view as the top-level window
// and runs the toolkit's event loop until it closes or the app quits; returns the app's exit code.
CORVANE_ENGINE_API void corvane_view_show(CorvaneViewRef view);
CORVANE_ENGINE_API int corvane_engine_run(CorvaneEngineRef engine);

// --- For plug-ins -------------------------------------------------------------------------------

// The app's arguments as the project gave them; `*count` receives their number.
CORVANE_ENGINE_API const char* const* corvane_registrar_arguments(
    CorvanePluginRegistrarRef registrar, int* count);
// The plug-in's name, as the host asked for its registrar.
CORVANE_ENGINE_API const char* corvane_registrar_plugin_name(CorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
