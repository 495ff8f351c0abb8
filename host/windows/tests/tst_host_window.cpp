// The host window against the test engine, in this process: created hidden and shown after the
// first frame, DPI-scaled placement, the title bar's light or dark mode, and the messages that
// the window answers itself.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "check.h"
#include "host_functions.h"
#include "host_window.h"
#include "test_engine.h"

namespace {

struct AttributeCall {
  HWND window;
  DWORD attribute;
  BOOL value;
};
std::vector<AttributeCall> gAttributeCalls;

HRESULT WINAPI watchAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  gAttributeCalls.push_back(
      {window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
  return S_OK;
}

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void setLightTheme(std::optional<DWORD> value) {
  if (value) {
    const DWORD v = *value;
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &v, sizeof v);
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
  }
}

EngineProject project() { return EngineProject::inDirectory("data", {"one"}); }

std::string record() { return corvane_test_engine_record(); }

// Where `line` stands in the record (npos when absent).
size_t at(const std::string& line) {
  const std::string text = "\n" + record();
  const size_t found = text.find("\n" + line + "\n");
  return found;
}

bool has(const std::string& line) { return at(line) != std::string::npos; }

// Both lines were recorded, the first before the second.
bool before(const std::string& first, const std::string& second) {
  return has(first) && has(second) && at(first) < at(second);
}

// Runs this thread's messages until `done` holds or five seconds pass.
template <class Done>
bool pumpUntil(Done done) {
  const ULONGLONG until = GetTickCount64() + 5000;
  while (!done()) {
    if (GetTickCount64() > until) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return done();
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(2);
  }
  return true;
}

RECT windowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

std::unique_ptr<HostWindow> created(unsigned dpi = 96) {
  corvane_test_engine_set_dpi(dpi);
  corvane_test_engine_clear();
  auto window = std::make_unique<HostWindow>(project());
  CHECK(window->createWindow(L"CORVANE", {10, 10}, {1280, 720}));
  return window;
}

}  // namespace

TEST_CASE(shownOnlyAfterTheFirstFrame) {
  auto window = created();
  const HWND handle = window->handle();
  CHECK(handle != nullptr);
  CHECK(!IsWindowVisible(handle));
  // The engine, the plug-ins in order, the content, then the frame request.
  CHECK(before("registrar DeepLinkPlugin", "deep link plug-in registered with DeepLinkPlugin"));
  CHECK(before("deep link plug-in registered with DeepLinkPlugin", "registrar UrlLauncherPlugin"));
  CHECK(before("registrar UrlLauncherPlugin",
               "URL launcher plug-in registered with UrlLauncherPlugin"));
  CHECK(before("URL launcher plug-in registered with UrlLauncherPlugin", "next frame callback"));
  CHECK(before("next frame callback", "redraw forced"));
  CHECK(!has("frame drawn, window hidden"));

  CHECK(pumpUntil([&] { return IsWindowVisible(handle) != FALSE; }));
  CHECK(has("frame drawn, window hidden"));
  CHECK(before("frame drawn, window hidden", "window shown"));

  // The view is the window's content and fills its client area.
  const HWND content = GetWindow(handle, GW_CHILD);
  CHECK(content != nullptr);
  CHECK(GetParent(content) == handle);
  RECT client{}, view{};
  GetClientRect(handle, &client);
  GetClientRect(content, &view);
  CHECK_EQ(view.right, client.right);
  CHECK_EQ(view.bottom, client.bottom);
  CHECK(
      has("view controller " + std::to_string(client.right) + "x" + std::to_string(client.bottom)));
}

TEST_CASE(placedAndSizedForTheMonitorsDpi) {
  struct Row {
    unsigned dpi;
    LONG x, y, width, height;
  };
  for (const Row& row :
       {Row{96, 10, 10, 1280, 720}, Row{120, 12, 12, 1600, 900}, Row{144, 15, 15, 1920, 1080}}) {
    auto window = created(row.dpi);
    const RECT r = windowRect(window->handle());
    std::printf("  at %u dpi: (%ld, %ld) %ld x %ld\n", row.dpi, r.left, r.top, r.right - r.left,
                r.bottom - r.top);
    CHECK_EQ(r.left, row.x);
    CHECK_EQ(r.top, row.y);
    CHECK_EQ(r.right - r.left, row.width);
    CHECK_EQ(r.bottom - r.top, row.height);
  }
  corvane_test_engine_set_dpi(96);
}

TEST_CASE(titleBarFollowsTheAppsLightOrDarkSetting) {
  struct Row {
    std::optional<DWORD> appsUseLightTheme;
    std::optional<BOOL> dark;
  };
  for (const Row& row : {Row{0u, TRUE}, Row{1u, FALSE}, Row{std::nullopt, std::nullopt}}) {
    setLightTheme(row.appsUseLightTheme);
    gAttributeCalls.clear();
    auto window = created();
    if (!row.dark) {
      CHECK(gAttributeCalls.empty());
      continue;
    }
    CHECK_EQ(gAttributeCalls.size(), size_t{1});
    if (gAttributeCalls.empty()) continue;
    CHECK(gAttributeCalls[0].window == window->handle());
    CHECK_EQ(gAttributeCalls[0].attribute, DWORD{20});
    CHECK_EQ(gAttributeCalls[0].value, *row.dark);
  }

  // Switching the system to dark apps while the window is open.
  setLightTheme(1u);
  auto window = created();
  setLightTheme(0u);
  gAttributeCalls.clear();
  CHECK_EQ(SendMessageW(window->handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0), LRESULT{0});
  // (The system may announce the change itself as well: every call made is the dark one.)
  CHECK(!gAttributeCalls.empty());
  for (const AttributeCall& call : gAttributeCalls) CHECK_EQ(call.value, TRUE);
  setLightTheme(std::nullopt);
}

TEST_CASE(dpiChangeMovesToTheSuggestedRectangle) {
  auto window = created();
  RECT suggested{100, 50, 100 + 1600, 50 + 900};
  CHECK_EQ(SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                        reinterpret_cast<LPARAM>(&suggested)),
           LRESULT{0});
  const RECT r = windowRect(window->handle());
  CHECK_EQ(r.left, suggested.left);
  CHECK_EQ(r.top, suggested.top);
  CHECK_EQ(r.right, suggested.right);
  CHECK_EQ(r.bottom, suggested.bottom);
}

TEST_CASE(resizingKeepsTheContentFillingTheClientArea) {
  auto window = created();
  const HWND handle = window->handle();
  SetWindowPos(handle, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const HWND content = GetWindow(handle, GW_CHILD);
  RECT client{}, view{};
  GetClientRect(handle, &client);
  GetWindowRect(content, &view);
  MapWindowPoints(HWND_DESKTOP, handle, reinterpret_cast<POINT*>(&view), 2);
  CHECK_EQ(view.left, LONG{0});
  CHECK_EQ(view.top, LONG{0});
  CHECK_EQ(view.right, client.right);
  CHECK_EQ(view.bottom, client.bottom);
}

TEST_CASE(fontChangeReloadsTheSystemFonts) {
  auto window = created();
  CHECK(!has("fonts reloaded"));
  SendMessageW(window->handle(), WM_FONTCHANGE, 0, 0);
  CHECK(has("fonts reloaded"));
}

TEST_CASE(theControllerAnswersMessagesFirst) {
  auto window = created();
  corvane_test_engine_claim_message(WM_APP + 7, 42);
  CHECK_EQ(SendMessageW(window->handle(), WM_APP + 7, 0, 0), LRESULT{42});
  CHECK(has("message claimed"));
  corvane_test_engine_claim_message(0, 0);
}

TEST_CASE(closingEndsTheLoopAndShutsTheEngineDown) {
  auto window = created();
  window->setQuitOnClose(true);
  const HWND handle = window->handle();
  CHECK(pumpUntil([&] { return IsWindowVisible(handle) != FALSE; }));
  PostMessageW(handle, WM_CLOSE, 0, 0);
  bool quit = false;
  const ULONGLONG until = GetTickCount64() + 5000;
  MSG message;
  while (!quit && GetTickCount64() < until) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        CHECK_EQ(message.wParam, WPARAM{0});
        break;
      }
      DispatchMessageW(&message);
    }
    Sleep(2);
  }
  CHECK(quit);
  CHECK(!IsWindow(handle));
  CHECK(window->handle() == nullptr);
  CHECK(before("view controller destroyed", "engine destroyed"));

  // The class goes with the last window object.
  WNDCLASSW info{};
  CHECK(GetClassInfoW(GetModuleHandleW(nullptr), L"CORVANE_HOST_WINDOW", &info));
  window.reset();
  CHECK_EQ(Win32Window::windowCount(), 0);
  CHECK(!GetClassInfoW(GetModuleHandleW(nullptr), L"CORVANE_HOST_WINDOW", &info));
}

// The window object dropped while its window is open (the loop ended on a quit of its own):
// the engine's view goes while the window still stands, and the notice of that reaches a window
// whose controller is already gone, not one half destroyed.
TEST_CASE(droppedWhileOpenAsksNothingOfAGoingController) {
  auto window = created();
  const HWND handle = window->handle();
  corvane_test_engine_claim_message(WM_PARENTNOTIFY, 0);
  window.reset();
  corvane_test_engine_claim_message(0, 0);
  CHECK(!IsWindow(handle));
  CHECK(before("view controller destroyed", "engine destroyed"));
  const std::string text = "\n" + record();
  const size_t gone = text.find("\nview controller destroyed\n");
  CHECK(gone != std::string::npos);
  CHECK(text.find("\nmessage claimed\n", gone) == std::string::npos);
}

TEST_CASE(aFailedViewLeavesNoWindowToShow) {
  _putenv("CORVANE_TEST_ENGINE_FAIL=view");
  corvane_test_engine_clear();
  auto window = std::make_unique<HostWindow>(project());
  CHECK(!window->createWindow(L"CORVANE", {10, 10}, {1280, 720}));
  _putenv("CORVANE_TEST_ENGINE_FAIL=");
  CHECK(has("view refused"));
  CHECK(!has("next frame callback"));
  window.reset();
  CHECK_EQ(Win32Window::windowCount(), 0);
}

TEST_CASE(textsBecomeUtf8) {
  struct Row {
    const wchar_t* text;
    std::string utf8;
  };
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  const wchar_t trailing[] = {L'a', static_cast<wchar_t>(0xDC00), 0};
  for (const Row& row :
       {Row{L"plain", "plain"}, Row{L"caf\u00e9 \u20ac", "caf\xc3\xa9 \xe2\x82\xac"},
        Row{L"\U0001F600", "\xf0\x9f\x98\x80"}, Row{lone, ""}, Row{trailing, ""}, Row{L"", ""},
        Row{nullptr, ""}}) {
    CHECK_TEXT(toUtf8(row.text), row.utf8);
  }
  // At most 32,767 units are taken.
  const std::wstring longText(40000, L'x');
  CHECK_EQ(toUtf8(longText.c_str()).size(), size_t{32767});
}

int main() {
  setWindowAttribute = watchAttribute;
  return check::runAll();
}
