// corvane-server: parses settings and serves until SIGINT/SIGTERM.
#include <pthread.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "core/log.h"
#include "core/server.h"
#include "core/settings.h"
#include "modules.h"
#include "qbank/install.h"

using namespace corvane::backend;

int main(int argc, char** argv) {
  // Qt SQL finds its drivers through the application object.
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "import")
    return runImportCommand({args.begin() + 1, args.end()});
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::cout << usageText(allSettingKeys());
      return 0;
    }
  }

  // Signals are taken by one thread with sigwait, so no handler runs inside server code.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    Settings settings =
        Settings::load(args, allSettingKeys(), [](const char* n) { return std::getenv(n); });
    Server server(std::move(settings));
    loadBankOnFirstStart(server);
    server.bind();
    std::thread waiter([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      log::info("stopping");
      server.stop();
    });
    const bool ok = server.listen();
    // listen() also returns when the socket fails; wake the waiter either way.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return ok ? 0 : 1;
  } catch (const SettingsError& e) {
    std::fprintf(stderr, "corvane-server: %s\n(see --help)\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corvane-server: %s\n", e.what());
    return 1;
  }
}
