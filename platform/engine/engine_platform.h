#pragma once
// What the engine does differently per operating system.

#include <cstdint>
#include <string>

class QQuickWindow;

namespace engine_platform {

// The running program's path and folder (relative project paths are resolved against the folder).
std::string programPath();
std::string programDir();

// Makes the view's native window fit to be a child of the host's window (Windows); nothing where
// the view is itself the top-level window.
void prepareChildView(QQuickWindow* view);

// The top-level window's messages, first: true when handled (with *result).
bool handleTopLevelMessage(QQuickWindow* view, void* window, unsigned message, uintptr_t wparam,
                           intptr_t lparam, intptr_t* result);

unsigned monitorDpi(void* monitor);

// Has the system's font configuration re-read before Qt reads the font list again.
void refreshSystemFonts();

// Re-opens standard output and error on a newly attached console.
void reopenConsoleStreams();

}  // namespace engine_platform
