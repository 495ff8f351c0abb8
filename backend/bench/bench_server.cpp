// Prints sign-in latency and table-read throughput of corvane-server on loopback with concurrent
// clients. Figures only. Starts its own server in a temporary data folder with the production
// password-hashing cost, unless --url points at a running one.
//
//   bench-server [--clients N] [--seconds S] [--sign-ins N]
#include <httplib.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "core/db.h"
#include "core/server.h"
#include "core/settings.h"
#include "modules.h"

using namespace corvane::backend;
using Steady = std::chrono::steady_clock;

namespace {

struct Stats {
  std::vector<double> ms;
  void add(double v) { ms.push_back(v); }
  double pct(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * (ms.size() - 1) + 0.5))];
  }
  double mean() const {
    return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size();
  }
};

double since(Steady::time_point t) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

void printRow(const char* what, Stats& s, double seconds, int errors) {
  std::printf(
      "  %-34s %8zu req  %9.1f req/s  mean %7.2f ms  p50 %7.2f ms  p95 %7.2f ms  p99 %7.2f ms  "
      "errors %d\n",
      what, s.ms.size(), s.ms.size() / seconds, s.mean(), s.pct(0.5), s.pct(0.95), s.pct(0.99),
      errors);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int clients = 8;
  double seconds = 5;
  int signIns = 64;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--clients")
      clients = std::max(1, std::atoi(argv[i + 1]));
    else if (a == "--seconds")
      seconds = std::max(0.5, std::atof(argv[i + 1]));
    else if (a == "--sign-ins")
      signIns = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::fprintf(stderr, "usage: bench-server [--clients N] [--seconds S] [--sign-ins N]\n");
      return 2;
    }
  }

  QTemporaryDir dir;
  Settings s = Settings::defaults();
  s.raw = {{"port", "0"},
           {"data", dir.path().toStdString()},
           {"confirm_email", "false"},
           {"sign_in_limit", "100000000"},
           {"log_level", "warn"},
           {"threads", std::to_string(std::max(8, clients))}};
  s.applyRaw();
  Server server(std::move(s));
  server.db().write([&] {
    server.db().exec(
        "INSERT INTO categories (id, name, sort) VALUES ('c1', 'One', 3), ('c2', 'Two', 2), ('c3', "
        "'Three', 1)");
    for (int i = 0; i < 30; ++i)
      server.db().exec(
          "INSERT INTO subcategories (id, category_id, name, sort, subjects) VALUES (?, 'c1', ?, "
          "?, '[\"A\",\"B\"]')",
          {QStringLiteral("s%1").arg(i), QStringLiteral("Sub %1").arg(i), i});
  });
  const int port = server.bind();
  std::thread serving([&] { server.listen(); });
  while (!server.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string key = server.publishableKey();
  const httplib::Headers apikey = {{"apikey", key}};

  std::printf(
      "corvane-server benchmark: loopback port %d, %d concurrent clients, %u hardware threads\n",
      port, clients, std::thread::hardware_concurrency());
  std::printf("  password hashing: Argon2id, %u KiB, %u iterations\n",
              server.settings().argon2MemoryKib, server.settings().argon2Iterations);

  // Users, one per client.
  std::vector<std::string> tokens(clients);
  std::vector<std::string> emails(clients);
  for (int c = 0; c < clients; ++c) {
    emails[c] = "bench" + std::to_string(c) + "@example.com";
    httplib::Client cl("127.0.0.1", port);
    auto r = cl.Post("/auth/v1/signup", apikey,
                     json{{"email", emails[c]}, {"password", "benchmark password"}}.dump(),
                     "application/json");
    if (!r || r->status != 200) {
      std::fprintf(stderr, "sign-up failed\n");
      return 1;
    }
    tokens[c] = json::parse(r->body)["access_token"].get<std::string>();
    for (int b = 0; b < 50; ++b) {
      httplib::Headers h = apikey;
      h.emplace("Authorization", "Bearer " + tokens[c]);
      cl.Post("/rest/v1/bookmarks", h, json{{"question_id", "q" + std::to_string(b)}}.dump(),
              "application/json");
    }
  }

  // Sign-in latency.
  {
    Stats stats;
    std::mutex m;
    std::atomic<int> next{0}, errors{0};
    const auto start = Steady::now();
    std::vector<std::thread> ts;
    for (int c = 0; c < clients; ++c) {
      ts.emplace_back([&, c] {
        httplib::Client cl("127.0.0.1", port);
        cl.set_tcp_nodelay(true);
        cl.set_keep_alive(true);
        while (next++ < signIns) {
          const auto t = Steady::now();
          auto r = cl.Post("/auth/v1/token?grant_type=password", apikey,
                           json{{"email", emails[c]}, {"password", "benchmark password"}}.dump(),
                           "application/json");
          const double ms = since(t);
          if (!r || r->status != 200) ++errors;
          std::lock_guard lock(m);
          stats.add(ms);
        }
      });
    }
    for (auto& t : ts) t.join();
    const double total = since(start) / 1000.0;
    std::printf("\nsign-in (POST /auth/v1/token?grant_type=password):\n");
    printRow("password sign-in", stats, total, errors);
  }

  // Table reads over keep-alive connections.
  auto readLoad = [&](const char* label, const std::string& path) {
    Stats stats;
    std::mutex m;
    std::atomic<int> errors{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> ts;
    const auto start = Steady::now();
    for (int c = 0; c < clients; ++c) {
      ts.emplace_back([&, c] {
        httplib::Client cl("127.0.0.1", port);
        cl.set_tcp_nodelay(true);
        cl.set_keep_alive(true);
        httplib::Headers h = apikey;
        h.emplace("Authorization", "Bearer " + tokens[c]);
        std::vector<double> local;
        while (!stop.load()) {
          const auto t = Steady::now();
          auto r = cl.Get(path.c_str(), h);
          local.push_back(since(t));
          if (!r || r->status != 200) ++errors;
        }
        std::lock_guard lock(m);
        for (double v : local) stats.add(v);
      });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : ts) t.join();
    printRow(label, stats, since(start) / 1000.0, errors);
  };
  std::printf("\ntable reads (%g s each, keep-alive):\n", seconds);
  readLoad("categories (3 rows)",
           "/rest/v1/categories?select=id,name,sort&order=sort.desc.nullslast");
  readLoad(
      "subcategories (30 rows)",
      "/rest/v1/subcategories?select=id,category_id,name,sort,subjects&order=sort.desc.nullslast");
  readLoad("bookmarks (50 own rows)", "/rest/v1/bookmarks?select=question_id");

  server.stop();
  serving.join();
  return 0;
}
