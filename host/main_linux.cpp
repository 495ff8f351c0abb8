// corvane for Linux: runs the app ("data/app.so" beside this program) through the engine's
// embedding library, in the same order as the Windows host: engine and view first, then the
// plug-ins, and the window shown once the engine has drawn its first frame.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "corvane_engine.h"
#include "deep_link_plugin.h"
#include "url_launcher_plugin.h"

namespace {

std::string programDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

void registerPlugins(CorvaneEngineRef engine) {
  corvane_deep_link_register(corvane_engine_registrar(engine, "DeepLinkPlugin"));
  corvane_url_launcher_register(corvane_engine_registrar(engine, "UrlLauncherPlugin"));
}

void showView(void* view) { corvane_view_show(static_cast<CorvaneViewRef>(view)); }

}  // namespace

int main(int argc, char** argv) {
  const std::vector<const char*> arguments(argv + 1, argv + argc);
  // A development build may keep the app beside the program instead of in "data".
  const bool besideProgram = access((programDir() + "/data/app.so").c_str(), R_OK) != 0 &&
                             access((programDir() + "/app.so").c_str(), R_OK) == 0;
  CorvaneProject project{};
  project.assetsPath = besideProgram ? "assets" : "data/assets";
  project.icuDataPath = besideProgram ? "icudtl.dat" : "data/icudtl.dat";
  project.appLibraryPath = besideProgram ? "app.so" : "data/app.so";
  project.argumentCount = static_cast<int>(arguments.size());
  project.arguments = arguments.data();

  CorvaneEngineRef engine = corvane_engine_create(&project);
  CorvaneViewControllerRef controller =
      engine ? corvane_view_controller_create(1280, 720, engine) : nullptr;
  CorvaneViewRef view = corvane_view_controller_view(controller);
  if (!controller || !view) {
    std::fputs("Failed to create view controller.\n", stderr);
    corvane_view_controller_destroy(controller);
    return 1;
  }
  engine = corvane_view_controller_engine(controller);
  registerPlugins(engine);
  corvane_engine_on_next_frame(engine, showView, view);
  corvane_view_controller_force_redraw(controller);
  const int code = corvane_engine_run(engine);
  corvane_view_controller_destroy(controller);
  return code;
}
