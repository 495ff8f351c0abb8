// Test plug-ins with the real plug-ins' registration functions: each records that it was
// registered, and under which registrar name.
#include <string>

#include "test_engine.h"

#if defined(CORVANE_DEEP_LINK_BUILDING)
#include "deep_link_plugin.h"
void corvane_deep_link_register(CorvanePluginRegistrarRef registrar) {
  const char* name = corvane_registrar_plugin_name(registrar);
  corvane_test_engine_note(
      ("deep link plug-in registered with " + std::string(name ? name : "none")).c_str());
}
#else
#include "url_launcher_plugin.h"
void corvane_url_launcher_register(CorvanePluginRegistrarRef registrar) {
  const char* name = corvane_registrar_plugin_name(registrar);
  corvane_test_engine_note(
      ("URL launcher plug-in registered with " + std::string(name ? name : "none")).c_str());
}
#endif
