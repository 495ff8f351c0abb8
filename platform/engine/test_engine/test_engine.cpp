// A test engine with the embedding library's interface: its view is a plain child window that
// "draws" into a memory bitmap when asked to redraw, and every request of the host is recorded.
#include "test_engine.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Stored by value in the engine's map; map nodes do not move, so the pointer handed out stays
// valid while the engine lives.
struct CorvanePluginRegistrar {
  std::string name;
};

struct CorvaneView {
  HWND window = nullptr;
};

// Holds no toolkit or app: only what the host asked for, so it can be recorded and replayed.
struct CorvaneEngine {
  std::vector<std::pair<CorvaneFrameCallback, void*>> nextFrame;
  std::map<std::string, CorvanePluginRegistrar> registrars;
  std::vector<std::string> arguments;
  // Pointers into `arguments`, built after that vector is complete; plug-ins are still given no
  // arguments.
  std::vector<const char*> argumentTexts;
};

// Unlike the real engine, the controller owns its view directly.
struct CorvaneViewController {
  CorvaneEngine* engine = nullptr;
  CorvaneView view;
};

namespace {

// Private message posted to the view to draw one frame.
constexpr UINT kDrawMessage = WM_APP + 1;
constexpr wchar_t kViewClass[] = L"CORVANE_TEST_VIEW";

// Every recorded line since the last clear, returned by corvane_test_engine_record.
std::string gRecord;
// Zero means not set, so the environment or 96 decides the DPI.
unsigned gDpi = 0;
// Zero means no message is claimed.
UINT gClaimedMessage = 0;
intptr_t gClaimedResult = 0;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// When the log variable is set, the file is opened, appended to and closed for each line.
void record(const std::string& line) {
  gRecord += line;
  gRecord += '\n';
  const std::string file = env("CORVANE_TEST_ENGINE_LOG");
  if (file.empty()) return;
  if (FILE* f = std::fopen(file.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Arguments are recorded byte for byte, in hex, so that any UTF-8 survives the record.
std::string hex(const std::string& text) {
  // Two digits per byte, high nibble first: "é" (bytes 0xc3 0xa9) gives "c3a9".
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Checks the root ancestor, so a view inside a hidden host window counts as hidden.
bool visible(HWND view) { return IsWindowVisible(GetAncestor(view, GA_ROOT)) != FALSE; }

// The controller pointer is stored after the window is created; until then the draw message falls
// through to DefWindowProcW.
LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* controller =
      reinterpret_cast<CorvaneViewController*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kDrawMessage && controller) {
    // Draw one frame off screen, then run what waited for it.
    RECT frame{};
    GetClientRect(window, &frame);
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    // At least 1×1, so a view with an empty client area still gets a bitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, frame.right > 0 ? frame.right : 1,
                                            frame.bottom > 0 ? frame.bottom : 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    FillRect(memory, &frame, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    record(std::string("frame drawn, window ") + (visible(window) ? "visible" : "hidden"));
    // As in the real engine: callbacks added while these run wait for the next frame.
    auto due = std::exchange(controller->engine->nextFrame, {});
    for (auto& [callback, data] : due) callback(data);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

extern "C" {

// Loads nothing; unlike the real engine, a null app library path is accepted.
CorvaneEngineRef corvane_engine_create(const CorvaneProject* project) {
  if (!project) return nullptr;
  record(std::string("engine created: assets ") + (project->assetsPath ? project->assetsPath : "") +
         ", icu " + (project->icuDataPath ? project->icuDataPath : "") + ", app " +
         (project->appLibraryPath ? project->appLibraryPath : "") + ", entry " +
         (project->entryPoint ? project->entryPoint : "(default)"));
  auto* engine = new CorvaneEngine;
  for (int i = 0; i < project->argumentCount; ++i) {
    // The arguments array is read whenever argumentCount is positive; a null entry becomes an
    // empty string.
    engine->arguments.emplace_back(project->arguments[i] ? project->arguments[i] : "");
    record("argument " + hex(engine->arguments.back()));
  }
  for (const std::string& a : engine->arguments) engine->argumentTexts.push_back(a.c_str());
  // Setting CORVANE_TEST_ENGINE_FAIL to "engine" makes creation fail, and "view" makes the view
  // controller fail.
  if (env("CORVANE_TEST_ENGINE_FAIL") == "engine") {
    record("engine refused");
    delete engine;
    return nullptr;
  }
  return engine;
}

bool corvane_engine_destroy(CorvaneEngineRef engine) {
  if (!engine) return false;
  record("engine destroyed");
  delete engine;
  return true;
}

CorvanePluginRegistrarRef corvane_engine_registrar(CorvaneEngineRef engine,
                                                   const char* pluginName) {
  if (!engine || !pluginName) return nullptr;
  record(std::string("registrar ") + pluginName);
  // Each request is recorded, but a name asked for again returns the same registrar.
  auto& registrar = engine->registrars[pluginName];
  registrar.name = pluginName;
  return &registrar;
}

void corvane_engine_reload_system_fonts(CorvaneEngineRef engine) {
  if (engine) record("fonts reloaded");
}

void corvane_engine_on_next_frame(CorvaneEngineRef engine, CorvaneFrameCallback callback,
                                  void* userData) {
  if (!engine || !callback) return;
  record("next frame callback");
  engine->nextFrame.emplace_back(callback, userData);
}

CorvaneViewControllerRef corvane_view_controller_create(int width, int height,
                                                        CorvaneEngineRef engine) {
  if (!engine) return nullptr;
  // The size is recorded but not checked.
  record("view controller " + std::to_string(width) + "x" + std::to_string(height));
  if (env("CORVANE_TEST_ENGINE_FAIL") == "view") {
    record("view refused");
    corvane_engine_destroy(engine);
    return nullptr;
  }
  WNDCLASSW viewClass{};
  viewClass.lpfnWndProc = viewProcedure;
  viewClass.hInstance = GetModuleHandleW(nullptr);
  viewClass.lpszClassName = kViewClass;
  RegisterClassW(&viewClass);  // fails harmlessly once registered

  auto* controller = new CorvaneViewController{engine, {}};
  // A child-to-be: visible within whatever window the host puts it in.
  HWND view = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!view) {
    corvane_engine_destroy(engine);
    delete controller;
    return nullptr;
  }
  SetWindowLongPtrW(view, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
  // From here the window procedure can reach the controller and draw frames.
  SetWindowLongPtrW(view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller));
  controller->view.window = view;
  return controller;
}

void corvane_view_controller_destroy(CorvaneViewControllerRef controller) {
  if (!controller) return;
  record("view controller destroyed");
  // The window may already be gone, for example destroyed along with the host's window.
  if (IsWindow(controller->view.window)) DestroyWindow(controller->view.window);
  corvane_engine_destroy(controller->engine);
  delete controller;
}

CorvaneEngineRef corvane_view_controller_engine(CorvaneViewControllerRef controller) {
  return controller ? controller->engine : nullptr;
}

CorvaneViewRef corvane_view_controller_view(CorvaneViewControllerRef controller) {
  return controller ? &controller->view : nullptr;
}

void corvane_view_controller_force_redraw(CorvaneViewControllerRef controller) {
  if (!controller) return;
  record("redraw forced");
  // Posted, so the frame and its callbacks happen later on the message loop, not inside this call.
  PostMessageW(controller->view.window, kDrawMessage, 0, 0);
}

bool corvane_view_controller_handle_top_level_message(CorvaneViewControllerRef controller,
                                                      void* window, unsigned message,
                                                      uintptr_t wparam, intptr_t,
                                                      intptr_t* result) {
  if (!controller) return false;
  // A nonzero wparam means the host window is being shown; with CORVANE_TEST_ENGINE_CLOSE set to
  // "1" the host window is then asked to close.
  if (message == WM_SHOWWINDOW && wparam) {
    record("window shown");
    if (env("CORVANE_TEST_ENGINE_CLOSE") == "1")
      PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
  }
  // Only the message set by corvane_test_engine_claim_message is claimed, with its stored result.
  if (gClaimedMessage != 0 && message == gClaimedMessage) {
    record("message claimed");
    if (result) *result = gClaimedResult;
    return true;
  }
  return false;
}

void* corvane_view_native_window(CorvaneViewRef view) { return view ? view->window : nullptr; }

// The DPI set by the test wins, then CORVANE_TEST_ENGINE_DPI when positive, then 96.
unsigned corvane_monitor_dpi(void* monitor) {
  record(monitor ? "monitor dpi" : "monitor dpi (no monitor)");
  if (gDpi) return gDpi;
  const int fromEnv = std::atoi(env("CORVANE_TEST_ENGINE_DPI").c_str());
  return fromEnv > 0 ? static_cast<unsigned>(fromEnv) : 96;
}

void corvane_resync_output_streams(void) { record("output streams resynchronised"); }

void corvane_view_show(CorvaneViewRef view) {
  if (view) ShowWindow(view->window, SW_SHOW);
}

int corvane_engine_run(CorvaneEngineRef engine) {
  if (!engine) return 1;
  MSG message;
  // A plain message loop until WM_QUIT or an error; it always returns 0.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// Plug-ins get no arguments from this engine.
const char* const* corvane_registrar_arguments(CorvanePluginRegistrarRef, int* count) {
  if (count) *count = 0;
  return nullptr;
}

const char* corvane_registrar_plugin_name(CorvanePluginRegistrarRef registrar) {
  return registrar ? registrar->name.c_str() : nullptr;
}

const char* corvane_test_engine_record(void) { return gRecord.c_str(); }
void corvane_test_engine_clear(void) { gRecord.clear(); }
// Lets a test write its own line into the same record, keeping the order with the engine's lines.
void corvane_test_engine_note(const char* line) { record(line ? line : ""); }
void corvane_test_engine_set_dpi(unsigned dpi) { gDpi = dpi; }
// A message of zero turns claiming off.
void corvane_test_engine_claim_message(unsigned message, intptr_t result) {
  gClaimedMessage = message;
  gClaimedResult = result;
}

}  // extern "C"
