// Prints question-bank figures of corvane-server on loopback: my_analytics latency for a light
// user (100 answers) and a heavy one (50,000 answers over a year) side by side with their ratio,
// practice set latency per filter for the heavy user, and answer throughput with concurrent
// users. Figures only. Builds its own synthetic bank (10,000 questions) in a temporary data
// folder; --database-url runs it on PostgreSQL (tables in a fresh schema, dropped at the end).
//
//   bench-bank [--questions N] [--answers N] [--light N] [--users N] [--seconds S] [--rounds N]
//              [--database-url URL]
#include <httplib.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/db.h"
#include "core/server.h"
#include "core/settings.h"
#include "qbank/bank_store.h"
#include "qbank/config.h"
#include "qbank/limits.h"
#include "qbank/recording.h"
#include "test_server.h"

using namespace corvane::backend;
namespace qb = corvane::backend::qbank;
using Steady = std::chrono::steady_clock;

namespace {

// Collected latencies in milliseconds. pct is not const because it sorts the samples in place, and
// both pct and mean give 0 when there are no samples.
struct Stats {
  std::vector<double> ms;
  double pct(double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    // Nearest rank with rounding: the index is p·(n−1)+0.5, truncated, and capped at the last
    // sample. With 20 samples, p95 gives 0.95·19+0.5 = 18.55, so index 18, the 19th smallest; p50
    // gives 10.
    return ms[std::min(ms.size() - 1, std::size_t(p * double(ms.size() - 1) + 0.5))];
  }
  double mean() const {
    return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
  }
};

// Milliseconds since t on the steady clock, so changes to the wall clock do not affect the
// figures.
double since(Steady::time_point t) {
  return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

// Eight categories, each with four subcategories, and each subcategory with two subjects.
// Questions are dealt round-robin over them.
qb::Bank syntheticBank(int questions) {
  qb::Bank bank;
  bank.name = QStringLiteral("Synthetic bank");
  bank.formats = {{QStringLiteral("full"), QStringLiteral("Full paper"), QString(), 120, 120}};
  for (int c = 0; c < 8; ++c) {
    qb::BankCategory cat{QStringLiteral("cat-%1").arg(c), QStringLiteral("Topic %1").arg(c), {}};
    for (int s = 0; s < 4; ++s)
      cat.subcategories.append({QStringLiteral("sub-%1-%2").arg(c).arg(s),
                                cat.id,
                                QStringLiteral("Subtopic %1.%2").arg(c).arg(s),
                                {QStringLiteral("Subject A"), QStringLiteral("Subject B")}});
    bank.categories.append(cat);
  }
  for (int i = 0; i < questions; ++i) {
    // Question i goes to category i%8 and subcategory (i/8)%4. For i = 13 that is cat-5 and
    // sub-5-1, with subject index 13%2 = 1, "Subject B".
    const auto& cat = bank.categories[i % 8];
    const auto& sub = cat.subcategories[(i / 8) % 4];
    qb::BankQuestion q;
    // Ids are zero-padded to five digits (7 → "q-00007"). playHistory, the served list and the
    // answer loop build ids with the same format, so they name the same rows.
    q.id = QStringLiteral("q-%1").arg(i, 5, 10, QLatin1Char('0'));
    q.ref = 10000 + i;
    q.category_id = cat.id;
    q.subcategory_id = sub.id;
    q.subject = sub.subjects[i % 2];
    q.stem =
        QStringLiteral("A %1-year-old patient presents with finding number %2 after an operation.")
            .arg(20 + i % 60)
            .arg(i);
    q.question = QStringLiteral("Which is the most appropriate next step?");
    q.options = {QStringLiteral("Observe"), QStringLiteral("Operate"), QStringLiteral("Scan"),
                 QStringLiteral("Refer"), QStringLiteral("Discharge")};
    // The right option is i%5, which playHistory reproduces as qi%5 for correct answers.
    q.answer = i % 5;
    q.explanation = QStringLiteral("Explanation of question %1.").arg(i);
    q.option_notes = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                      QStringLiteral("d"), QStringLiteral("e")};
    q.learning_points = {QStringLiteral("A point worth remembering.")};
    q.references = nlohmann::json::array({{{"citation", "A textbook, chapter 1."}}});
    // Every fourth question has talmere set. The practice reads ask for talmere false.
    q.talmere = i % 4 == 0;
    bank.questions.append(q);
  }
  return bank;
}

// One simulated user: an HTTP client on loopback, the publishable key sent as "apikey", and the
// bearer token once signUp has stored one. Each concurrent thread uses its own Client.
struct Client {
  httplib::Client http;
  std::string apiKey;
  std::string token;
  Client(int port, std::string key) : http("127.0.0.1", port), apiKey(std::move(key)) {
    // A 60-second read timeout keeps slow analytics on the heavy user from counting as failures.
    http.set_read_timeout(60);
  }
  httplib::Result post(const std::string& path, const nlohmann::json& body) {
    httplib::Headers h = {{"apikey", apiKey}};
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    return http.Post(path, h, body.dump(), "application/json");
  }
  // Signs up (main turns email confirmation off), keeps access_token, which is empty if absent,
  // and then opens a question-service session. Returns false on a missing reply or any non-200
  // status.
  bool signUp(const std::string& email) {
    auto r = post("/auth/v1/signup", {{"email", email}, {"password", "benchmark password"}});
    if (!r || r->status != 200) return false;
    token = nlohmann::json::parse(r->body).value("access_token", "");
    auto s = post("/functions/v1/qbank", {{"action", "session"}});
    return s && s->status == 200;
  }
  // Reads the "sub" claim from the token's middle segment without checking the signature.
  std::string userId() const {
    const auto dot1 = token.find('.'), dot2 = token.find('.', dot1 + 1);
    const auto claims = crypto::fromBase64Url(token.substr(dot1 + 1, dot2 - dot1 - 1));
    return nlohmann::json::parse(*claims).value("sub", "");
  }
};

// Answers spread over the year before now: most questions answered once or twice, a core of
// them many times, about 70 % right, in practice, review and mock modes.
void playHistory(Server& server, const std::string& userId, int from, int to, int total,
                 int questions) {
  const qb::QbankConfig cfg = qb::QbankConfig::from(server);
  // The seed depends on from, so runs repeat. Both calls in main pass from = 0, so the light and
  // heavy users draw the same sequence of questions.
  std::mt19937 rng(42 + from);
  const std::int64_t now = server.clock().nowMs();
  const std::int64_t year = 365LL * 24 * 3600 * 1000;
  Db& db = server.db();
  // Writes in transactions of up to 1000 answers. The inner loop advances i, which is why the
  // outer loop has no increment.
  for (int i = from; i < to;) {
    db.write([&] {
      for (int k = 0; k < 1000 && i < to; ++k, ++i) {
        qb::AnswerInput a;
        a.userId = QString::fromStdString(userId);
        // One draw in three picks from the first 500 questions, the core answered many times. The
        // rest are uniform over the bank.
        const int qi = (rng() % 3 == 0) ? int(rng() % 500) : int(rng() % unsigned(questions));
        a.questionId = QStringLiteral("q-%1").arg(qi, 5, 10, QLatin1Char('0'));
        a.correct = rng() % 10 < 7;
        // A wrong answer is the next option mod 5, so it always differs from the right one.
        a.chosen = a.correct ? qi % 5 : (qi + 1) % 5;
        a.ms = 5000 + std::int64_t(rng() % 60000);
        // i%10 == 0 gives mock (10 %). Otherwise i%4 == 0 gives review, and the rest are practice.
        // So i = 20 is mock, and i = 12 and i = 4 are review.
        a.mode = (i % 10 == 0) ? "mock" : (i % 4 == 0 ? "review" : "practice");
        // Times rise linearly from a year ago. With total 100, answer 50 is half a year back, and
        // the last one falls just short of now.
        const std::int64_t at = now - year + std::int64_t(double(year) * double(i) / double(total));
        qb::recordAnswer(db, a, at, cfg.zone, cfg.rule);
      }
    });
  }
  // 300 random picks are bookmarked and flagged for revision. ON CONFLICT absorbs repeats, so
  // there may be fewer than 300 distinct rows.
  db.write([&] {
    for (int i = 0; i < 300; ++i) {
      const QString q =
          QStringLiteral("q-%1").arg(int(rng() % unsigned(questions)), 5, 10, QLatin1Char('0'));
      db.exec("INSERT INTO bookmarks (user_id, question_id) VALUES (?, ?) ON CONFLICT DO NOTHING",
              {qv(userId), q});
      db.exec(
          "INSERT INTO revision_schedule (user_id, question_id, flagged) VALUES (?, ?, 1)"
          " ON CONFLICT (user_id, question_id) DO UPDATE SET flagged = 1",
          {qv(userId), q});
    }
  });
}

// One timed my_analytics call. A failure is printed, but its time is still recorded.
Stats timeAnalytics(Client& c) {
  Stats an;
  const auto t = Steady::now();
  auto r = c.post("/rest/v1/rpc/my_analytics", nlohmann::json::object());
  an.ms.push_back(since(t));
  if (!r || r->status != 200) std::printf("  my_analytics failed\n");
  return an;
}

// my_analytics for both users, interleaved so that both see the same machine load.
void compareAnalytics(Client& light, int lightAnswers, Client& heavy, int heavyAnswers,
                      int rounds) {
  Stats l, h;
  // The warm-up results are discarded.
  for (int i = 0; i < 3; ++i) {  // warm caches on both
    timeAnalytics(light);
    timeAnalytics(heavy);
  }
  // Light and heavy calls alternate, so a burst of load hits both series alike.
  for (int i = 0; i < rounds; ++i) {
    l.ms.push_back(timeAnalytics(light).ms[0]);
    h.ms.push_back(timeAnalytics(heavy).ms[0]);
  }
  std::printf("my_analytics (%d rounds each):\n", rounds);
  std::printf("  %6d answers          mean %7.2f ms  p50 %7.2f ms  p95 %7.2f ms\n", lightAnswers,
              l.mean(), l.pct(0.5), l.pct(0.95));
  std::printf("  %6d answers          mean %7.2f ms  p50 %7.2f ms  p95 %7.2f ms\n", heavyAnswers,
              h.mean(), h.pct(0.5), h.pct(0.95));
  std::printf("  ratio heavy/light     mean %7.2f     p50 %7.2f\n", h.mean() / l.mean(),
              h.pct(0.5) / l.pct(0.5));
}

// Each filter is timed over rounds requests for 20 questions, with talmere questions left out.
void measureReads(Client& c, int rounds) {
  for (const char* filter :
       {"all", "unseen", "wrong", "bookmarked", "flagged", "review", "revision"}) {
    Stats s;
    for (int i = 0; i < rounds; ++i) {
      const auto t = Steady::now();
      auto r =
          c.post("/functions/v1/qbank",
                 {{"action", "practice"}, {"filter", filter}, {"limit", 20}, {"talmere", false}});
      s.ms.push_back(since(t));
      if (!r || r->status != 200) std::printf("  practice %s failed\n", filter);
    }
    std::printf("  practice %-13s mean %7.2f ms  p50 %7.2f ms  p95 %7.2f ms\n", filter, s.mean(),
                s.pct(0.5), s.pct(0.95));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int questions = 10000, answers = 50000, lightAnswers = 100, users = 8, rounds = 20;
  double seconds = 5;
  std::string databaseUrl;
  // Arguments are read as key-value pairs. A trailing lone argument and unknown keys are ignored.
  // atof yields 0 for text, which the minimums then raise; for example, --answers 10 becomes 1000.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i];
    const double v = std::atof(argv[i + 1]);
    if (k == "--database-url")
      databaseUrl = argv[i + 1];
    else if (k == "--questions")
      questions = std::max(10, int(v));
    else if (k == "--light")
      lightAnswers = std::max(1, int(v));
    else if (k == "--answers")
      answers = std::max(1000, int(v));
    else if (k == "--users")
      users = std::max(1, int(v));
    else if (k == "--seconds")
      seconds = std::max(1.0, v);
    else if (k == "--rounds")
      rounds = std::max(1, int(v));
  }
  // The temporary data folder is removed when main returns.
  QTemporaryDir dir;
  Settings s = Settings::defaults();
  // Port 0 lets the server pick a free port, which bind() returns.
  s.raw["port"] = "0";
  s.raw["data"] = dir.path().toStdString();
  s.raw["confirm_email"] = "false";
  s.raw["log_level"] = "warn";
  // Cheap hashing, since every simulated user signs up before being measured.
  s.raw["argon2_memory_kib"] = "64";  // sign-up cost is not what is measured here
  s.raw["argon2_iterations"] = "1";
  // At least 8 server threads, or two per concurrent user.
  s.raw["threads"] = std::to_string(std::max(8, users * 2));
  // The limits are set high enough that the throughput run is not cut short by rate limiting.
  s.raw["qbank_hourly_limit"] = "100000000";
  s.raw["qbank_daily_limit"] = "100000000";
  // Declared before server so that it outlives it: the server is destroyed first, then the schema
  // is dropped.
  std::unique_ptr<testing::PostgresSchema> schema;
  if (!databaseUrl.empty()) {
    schema = std::make_unique<testing::PostgresSchema>(databaseUrl);
    s.raw["database_url"] = schema->url();
  }
  // Raw settings must be applied before the Server is built from them.
  s.applyRaw();
  Server server(std::move(s));

  auto t = Steady::now();
  // The bank is stored directly in the database before the server listens, and only this load is
  // timed.
  const auto report =
      qb::storeBank(server.db(), syntheticBank(questions), qb::QbankConfig::from(server).imagesDir,
                    server.clock().nowMs());
  std::printf("bank: %d questions loaded in %.0f ms\n", report.questions, since(t));

  const int port = server.bind();
  // listen blocks, so it runs on its own thread, and the loop below waits until it accepts
  // requests.
  std::thread serving([&] { server.listen(); });
  while (!server.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  Client heavy(port, server.publishableKey());
  // On failure the server is stopped and its thread joined before returning, because destroying a
  // joinable std::thread terminates the process.
  if (!heavy.signUp("heavy@bench.local")) {
    std::fprintf(stderr, "bench-bank: sign-up failed\n");
    server.stop();
    serving.join();
    return 1;
  }
  Client light(port, server.publishableKey());
  if (!light.signUp("light@bench.local")) {
    std::fprintf(stderr, "bench-bank: sign-up failed\n");
    server.stop();
    serving.join();
    return 1;
  }
  t = Steady::now();
  // History goes straight into the database rather than through HTTP, so only the reads afterwards
  // are measured.
  playHistory(server, light.userId(), 0, lightAnswers, lightAnswers, questions);
  playHistory(server, heavy.userId(), 0, answers, answers, questions);
  std::printf("history: %d and %d answers recorded in %.0f ms\n", lightAnswers, answers, since(t));
  compareAnalytics(light, lightAnswers, heavy, answers, rounds);
  std::printf("practice sets after %d answers (%d rounds each):\n", answers, rounds);
  measureReads(heavy, rounds);

  // Concurrent users answering through the function, each with its own session.
  std::vector<std::unique_ptr<Client>> clients;
  // Sign-up results are ignored here. A user that failed shows up later as errors.
  for (int u = 0; u < users; ++u) {
    clients.push_back(std::make_unique<Client>(port, server.publishableKey()));
    clients.back()->signUp("user" + std::to_string(u) + "@bench.local");
  }
  // Answers are taken only for questions served: each user has been served the whole bank.
  {
    // Marks the whole bank as served to every concurrent user, so any randomly drawn question is
    // accepted as an answer.
    std::vector<QString> all;
    for (int i = 0; i < questions; ++i)
      all.push_back(QStringLiteral("q-%1").arg(i, 5, 10, QLatin1Char('0')));
    server.db().write([&] {
      for (const auto& c : clients)
        qb::recordServed(server.db(), QString::fromStdString(c->userId()), all,
                         server.clock().nowMs());
    });
  }
  // go releases all threads together, and stop ends their loops. done and errors are shared
  // counters.
  std::atomic<bool> go{false}, stop{false};
  std::atomic<long> done{0}, errors{0};
  // Each thread fills only its own Stats, so no lock is needed. They are merged after the join.
  std::vector<Stats> perThread{std::size_t(users)};
  std::vector<std::thread> threads;
  for (int u = 0; u < users; ++u)
    threads.emplace_back([&, u] {
      // Seeded by the user index, so each thread's questions repeat from run to run.
      std::mt19937 rng{unsigned(u)};
      while (!go) std::this_thread::yield();
      while (!stop) {
        const int qi = int(rng() % unsigned(questions));
        const auto t0 = Steady::now();
        // chosen is drawn from 0–4, so about one answer in five is right.
        auto r = clients[std::size_t(u)]->post(
            "/functions/v1/qbank",
            {{"action", "answer"},
             {"question", QStringLiteral("q-%1").arg(qi, 5, 10, QLatin1Char('0')).toStdString()},
             {"chosen", int(rng() % 5)},
             {"mode", "practice"},
             {"ms", 12000}});
        // Failed requests still add their time to the latency figures.
        perThread[std::size_t(u)].ms.push_back(since(t0));
        if (r && r->status == 200)
          ++done;
        else
          ++errors;
      }
    });
  // elapsed also includes the time spent joining, so it is slightly longer than the requested
  // seconds.
  t = Steady::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& th : threads) th.join();
  const double elapsed = since(t) / 1000.0;
  Stats all;
  for (auto& p : perThread) all.ms.insert(all.ms.end(), p.ms.begin(), p.ms.end());
  std::printf("answers with %d concurrent users for %.1f s:\n", users, elapsed);
  std::printf(
      "  %-22s %8ld answers  %8.1f answers/s  mean %7.2f ms  p50 %7.2f ms  p95 %7.2f ms  errors "
      "%ld\n",
      "answer", long(done), double(done) / elapsed, all.mean(), all.pct(0.5), all.pct(0.95),
      long(errors));

  // Stop the server before joining its thread, or listen never returns.
  server.stop();
  serving.join();
  return 0;
}
