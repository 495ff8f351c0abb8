// Units of the server that need no running server: encodings, tokens, times, settings, the
// registry's checks and route matching.
#include <QtTest>
#include <nlohmann/json.hpp>

#include "core/crypto.h"
#include "core/jwt.h"
#include "core/mask.h"
#include "core/registry.h"
#include "core/settings.h"
#include "core/time_util.h"
#include "modules.h"
#include "qbank/config.h"

using namespace corvane::backend;

// Qt Test runs each private slot as a test. A slot ending in _data fills a table of named rows,
// and the slot of the same name without that suffix runs once per row, reading the columns with
// QFETCH.
class TestBackendUnits : public QObject {
  Q_OBJECT
 private slots:
  void base64RoundTrip_data();
  void base64RoundTrip();
  void base64RejectsMalformed_data();
  void base64RejectsMalformed();
  void tokenVerification_data();
  void tokenVerification();
  void rfc3339Parsing_data();
  void rfc3339Parsing();
  void calendarDates_data();
  void calendarDates();
  void settingsPrecedence();
  void settingsRejectBadValues_data();
  void settingsRejectBadValues();
  void mockFormatsSettingIsChecked_data();
  void mockFormatsSettingIsChecked();
  void qbankNumbersAreChecked_data();
  void qbankNumbersAreChecked();
  void settingsFileErrorQuotesNothing();
  void upsertKeysNeedTheOwner_data();
  void upsertKeysNeedTheOwner();
  void routeMatching_data();
  void routeMatching();
  void everyAreaIsInstalled();
  void maskedAddresses_data();
  void maskedAddresses();
};

// Lengths of zero to three bytes cover every padding case of standard Base64: two '=' signs, one,
// or none. A longer row of mixed byte values is added to these.
void TestBackendUnits::base64RoundTrip_data() {
  QTest::addColumn<QByteArray>("raw");
  QTest::addRow("empty") << QByteArray();
  QTest::addRow("one") << QByteArray("\xff", 1);
  QTest::addRow("two") << QByteArray("\xfb\xff", 2);
  QTest::addRow("three") << QByteArray("abc");
  QTest::addRow("binary") << QByteArray("\x00\x01\xfe\xff\x80\x7f\x3e\x3f", 8);
}

// Qt's own encoders serve as the reference. Each encoding must equal QByteArray::toBase64 output,
// and decoding it must give back the input. The std::string is built with an explicit length so
// that embedded zero bytes are kept.
void TestBackendUnits::base64RoundTrip() {
  QFETCH(QByteArray, raw);
  const std::string s(raw.constData(), static_cast<std::size_t>(raw.size()));
  QCOMPARE(crypto::base64(s), raw.toBase64().toStdString());
  QCOMPARE(crypto::fromBase64(crypto::base64(s)).value(), s);
  // The URL form is checked against Qt's Base64UrlEncoding with OmitTrailingEquals, so it uses '-'
  // and '_' and carries no '=' padding.
  const std::string url = crypto::base64Url(s);
  QCOMPARE(
      url,
      raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString());
  QCOMPARE(crypto::fromBase64Url(url).value(), s);
}

// Each row is text that the chosen decoder must refuse. The url column picks between fromBase64Url
// and fromBase64, so each alphabet is also tested against the other alphabet's two extra
// characters.
void TestBackendUnits::base64RejectsMalformed_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("url");
  // Five characters cannot make a whole number of four-character groups in padded standard Base64.
  QTest::addRow("bad length") << "abcde" << false;
  QTest::addRow("bad char") << "ab!d" << false;
  QTest::addRow("url char in std") << "ab-_" << false;
  QTest::addRow("std char in url") << "ab+/" << true;
  QTest::addRow("non-zero tail bits") << "ab" << true;  // "ab" leaves 4 stray bits set
  // One character carries only six bits, which is less than a single byte.
  QTest::addRow("single char") << "a" << true;
}

// A refusal is an empty optional; no row expects an exception.
void TestBackendUnits::base64RejectsMalformed() {
  QFETCH(QString, text);
  QFETCH(bool, url);
  const std::string t = text.toStdString();
  QVERIFY(!(url ? crypto::fromBase64Url(t) : crypto::fromBase64(t)).has_value());
}

// The kind column names how tokenVerification damages a freshly signed token. expected holds the
// TokenSigner::Result as an int so that the table stores a plain type.
void TestBackendUnits::tokenVerification_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("expected");
  QTest::addRow("valid") << "valid" << int(TokenSigner::Result::Ok);
  QTest::addRow("expired") << "expired" << int(TokenSigner::Result::Expired);
  QTest::addRow("other secret") << "other-secret" << int(TokenSigner::Result::Invalid);
  QTest::addRow("payload changed") << "tampered" << int(TokenSigner::Result::Invalid);
  QTest::addRow("alg none") << "none" << int(TokenSigner::Result::Invalid);
  QTest::addRow("two parts") << "short" << int(TokenSigner::Result::Invalid);
  QTest::addRow("garbage") << "garbage" << int(TokenSigner::Result::Invalid);
}

// Every row starts from one token signed with a 40-character secret. Its claims are issued at 1000
// and expire at 4600, and it is checked at time 2000 unless the row changes that.
void TestBackendUnits::tokenVerification() {
  QFETCH(QString, kind);
  QFETCH(int, expected);
  const std::string secret(40, 's');
  TokenSigner signer(secret, "http://x/auth/v1");
  TokenClaims c;
  c.sub = "user-1";
  c.sessionId = "session-1";
  c.email = "a@example.com";
  c.iat = 1000;
  c.exp = 4600;
  std::string token = signer.sign(c);
  std::int64_t now = 2000;
  // With now equal to exp (4600) the row expects Expired, so a token stops being accepted at the
  // exp second itself.
  if (kind == "expired")
    now = 4600;
  else if (kind == "other-secret")
    token = TokenSigner(std::string(40, 't'), "x").sign(c);
  else if (kind == "tampered") {
    // The token is split at its first and last dot. The payload is decoded, its sub changed to
    // user-2 and re-encoded, while the original header and signature stay, so the signature no
    // longer covers the payload.
    const auto d1 = token.find('.'), d2 = token.rfind('.');
    auto payload = nlohmann::json::parse(*crypto::fromBase64Url(token.substr(d1 + 1, d2 - d1 - 1)));
    payload["sub"] = "user-2";
    token = token.substr(0, d1 + 1) + crypto::base64Url(payload.dump()) + token.substr(d2);
  } else if (kind == "none") {
    const auto d1 = token.find('.'), d2 = token.rfind('.');
    // The header is swapped for one declaring alg none and the payload segment is kept with its
    // leading dot. The signature is left empty after a trailing dot, and the signer must still
    // refuse the token.
    token = crypto::base64Url(R"({"alg":"none","typ":"JWT"})") + token.substr(d1, d2 - d1) + ".";
  } else if (kind == "short")
    token = token.substr(0, token.rfind('.'));
  else if (kind == "garbage")
    token = "not a token";
  TokenClaims out;
  QCOMPARE(int(signer.verify(token, now, out)), expected);
  // Claims are compared only when verification succeeds; for other results, out is not checked.
  if (expected == int(TokenSigner::Result::Ok)) {
    QCOMPARE(out.sub, c.sub);
    QCOMPARE(out.sessionId, c.sessionId);
    QCOMPARE(out.exp, c.exp);
  }
}

// Each row gives a text and the expected milliseconds since the epoch. The offset row must equal
// the Z row without its millis, since 11:00 at +01:00 is 10:00 UTC.
void TestBackendUnits::rfc3339Parsing_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<qlonglong>("ms");  // -1: refused
  QTest::addRow("zulu millis") << "2026-12-15T10:00:00.123Z" << 1797328800123LL;
  QTest::addRow("offset") << "2026-12-15T11:00:00+01:00" << 1797328800000LL;
  // Digits beyond milliseconds are dropped, so .123456 gives the same value as .123.
  QTest::addRow("micros cut") << "2026-12-15T10:00:00.123456Z" << 1797328800123LL;
  QTest::addRow("no zone is utc") << "2026-12-15T10:00:00" << 1797328800000LL;
  QTest::addRow("date only") << "2026-12-15" << -1LL;
  QTest::addRow("nonsense") << "yesterday" << -1LL;
  QTest::addRow("bad month") << "2026-13-15T10:00:00Z" << -1LL;
}

// A refused text gives an empty optional. An accepted one must also survive formatting with
// rfc3339 and parsing back to the same milliseconds.
void TestBackendUnits::rfc3339Parsing() {
  QFETCH(QString, text);
  QFETCH(qlonglong, ms);
  const auto got = parseRfc3339(text.toStdString());
  if (ms < 0) {
    QVERIFY(!got);
    return;
  }
  QVERIFY(got);
  QCOMPARE(*got, ms);
  QCOMPARE(parseRfc3339(rfc3339(*got)).value(), ms);
}

// Only a bare YYYY-MM-DD that names a real day passes. 2028 is a leap year, so its 29 February
// passes, while 2027's does not.
void TestBackendUnits::calendarDates_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addRow("plain") << "2027-03-01" << true;
  QTest::addRow("leap day") << "2028-02-29" << true;
  QTest::addRow("not leap") << "2027-02-29" << false;
  QTest::addRow("with time") << "2027-03-01T00:00:00Z" << false;
  // A single-digit month and day are refused, so both fields need two digits.
  QTest::addRow("short") << "2027-3-1" << false;
}

void TestBackendUnits::calendarDates() {
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QCOMPARE(isCalendarDate(text.toStdString()), ok);
}

// Port is set in all three sources to show the order: file 1111, environment 2222, flag 3333, and
// the flag wins. The SMTP address comes only from the file and the environment, so the environment
// wins there. code_ttl comes only from the file.
void TestBackendUnits::settingsPrecedence() {
  QTemporaryDir dir;
  const QString file = dir.filePath("s.json");
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(R"({"port": 1111, "code_ttl": 300, "smtp": {"url": "smtp://file"}, "time_zone": "UTC"})");
  f.close();
  std::map<std::string, std::string> env = {{"CORVANE_PORT", "2222"},
                                            {"CORVANE_SMTP_URL", "smtp://env"}};
  // Environment lookups go through this lambda rather than the process environment. The test
  // therefore sees only the two variables in env, and null for any other name.
  auto getenv = [&](const char* n) -> const char* {
    auto it = env.find(n);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  // The loader reads both --config with its path as the next argument and the --name=value form.
  // --no-confirm-email sets confirm_email to false.
  Settings s = Settings::load({"--config", file.toStdString(), "--port=3333", "--no-confirm-email"},
                              coreSettingKeys(), getenv);
  QCOMPARE(s.port, 3333);                          // flag over env over file
  QCOMPARE(s.smtpUrl, std::string("smtp://env"));  // env over file
  QCOMPARE(s.codeTtlS, 300);                       // file over default
  QCOMPARE(s.timeZone, std::string("UTC"));
  QCOMPARE(s.confirmEmail, false);
  QCOMPARE(s.tokenTtlS, 3600);  // default
}

void TestBackendUnits::settingsRejectBadValues_data() {
  QTest::addColumn<QStringList>("args");
  // Every row must make Settings::load throw SettingsError. The rows cover an unknown or misspelt
  // flag, a non-number, a value out of range, a boolean that is not an accepted word, a secret
  // that is too short, and a bare word that is not a flag.
  QTest::addRow("unknown flag") << QStringList{"--prot", "1"};
  QTest::addRow("not a number") << QStringList{"--port", "abc"};
  QTest::addRow("out of range") << QStringList{"--port", "70000"};
  QTest::addRow("bad bool") << QStringList{"--confirm-email", "maybe"};
  QTest::addRow("short secret") << QStringList{"--jwt-secret", "short"};
  QTest::addRow("stray word") << QStringList{"serve"};
  // Settings read only later, at a request or in passing, stop the start too.
  QTest::addRow("quota not a number") << QStringList{"--notes-per-user=5k"};
  QTest::addRow("unknown time zone") << QStringList{"--time-zone=Europe/Londn"};
  QTest::addRow("unknown log level") << QStringList{"--log-level=verbose"};
}

// notes_per_user is appended to the core keys, so --notes-per-user is known to the loader. Without
// that key the flag would fail as unknown, as --prot does, instead of failing on its value.
void TestBackendUnits::settingsRejectBadValues() {
  QFETCH(QStringList, args);
  std::vector<std::string> a;
  for (const auto& x : args) a.push_back(x.toStdString());
  std::vector<SettingKey> keys = coreSettingKeys();
  keys.push_back({"notes_per_user", "notes one user may keep"});
  const auto noEnv = [](const char*) -> const char* { return nullptr; };
  QVERIFY_THROWS_EXCEPTION(SettingsError, Settings::load(a, keys, noEnv));
  // The same settings with good values are taken.
  const Settings good =
      Settings::load({"--notes-per-user=7", "--time-zone=UTC", "--log-level=debug"}, keys, noEnv);
  // The flag --notes-per-user is read back under notes_per_user, so dashes in flag names map to
  // underscores in keys. The 0 is only the fallback.
  QCOMPARE(good.getInt("notes_per_user", 0), 7);
}

// problem is a fragment the error text must contain; an empty problem means the list must be
// taken.
void TestBackendUnits::mockFormatsSettingIsChecked_data() {
  QTest::addColumn<QString>("formats");
  QTest::addColumn<QString>("problem");  // empty: taken
  const QString good = R"({"code":"full","name":"Full paper","questions":100,"minutes":180})";
  QTest::addRow("good") << "[" + good + "]"
                        << "";
  QTest::addRow("not an array") << good << "must be a JSON array";
  QTest::addRow("empty") << "[]"
                         << "at least one format";
  QTest::addRow("numbers as text")
      << R"([{"code":"full","name":"Full paper","questions":"100","minutes":180}])"
      << "mock_formats[0].questions";
  QTest::addRow("no name") << R"([{"code":"full","questions":100,"minutes":180}])"
                           << "mock_formats[0].name: missing";
  QTest::addRow("no time") << R"([{"code":"full","name":"Full","questions":100,"minutes":0}])"
                           << "mock_formats[0].minutes";
  // Two copies of the good entry share the code full, which must be refused as a duplicate.
  QTest::addRow("code twice") << "[" + good + "," + good + "]"
                              << "used twice";
}

// Every session hands these formats to the app, which cannot open a session whose formats it
// cannot read: a bad one must stop the server's start, naming the setting.
void TestBackendUnits::mockFormatsSettingIsChecked() {
  // No file or flags are involved. The raw text is placed straight into the settings, and applyRaw
  // turns it into values before QbankConfig::from reads them. An error message must begin with the
  // setting name and contain the row's problem.
  QFETCH(QString, formats);
  QFETCH(QString, problem);
  Settings s;
  s.raw["qbank_mock_formats"] = formats.toStdString();
  s.applyRaw();
  try {
    const auto cfg = qbank::QbankConfig::from(s, "http://127.0.0.1");
    QVERIFY2(problem.isEmpty(), "a bad list was taken");
    QVERIFY(cfg.mockFormats.has_value());
  } catch (const SettingsError& e) {
    const QString message = QString::fromStdString(e.what());
    QVERIFY2(!problem.isEmpty(), qPrintable(message));
    QVERIFY2(message.startsWith("qbank_mock_formats"), qPrintable(message));
    QVERIFY2(message.contains(problem), qPrintable(message));
  }
}

// Each key pairs a taken value with a refused one. 500 sets are taken and 1000 are not; a key life
// of 60 seconds is taken and 30 is not; an hourly limit of zero is taken while negative limits are
// refused.
void TestBackendUnits::qbankNumbersAreChecked_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");
  QTest::addColumn<bool>("taken");
  QTest::addRow("largest set") << "qbank_max_set"
                               << "500" << true;
  QTest::addRow("set too large") << "qbank_max_set"
                                 << "1000" << false;
  QTest::addRow("empty sets") << "qbank_max_set"
                              << "0" << false;
  QTest::addRow("shortest key life") << "qbank_session_ttl_s"
                                     << "60" << true;
  QTest::addRow("key life too short") << "qbank_session_ttl_s"
                                      << "30" << false;
  QTest::addRow("nothing served an hour") << "qbank_hourly_limit"
                                          << "0" << true;
  QTest::addRow("negative hour") << "qbank_hourly_limit"
                                 << "-1" << false;
  QTest::addRow("negative day") << "qbank_daily_limit"
                                << "-5" << false;
}

// An out-of-range number stops the start with the setting's name; none is quietly changed.
void TestBackendUnits::qbankNumbersAreChecked() {
  QFETCH(QString, key);
  QFETCH(QString, value);
  QFETCH(bool, taken);
  Settings s;
  s.raw[key.toStdString()] = value.toStdString();
  s.applyRaw();
  try {
    const auto cfg = qbank::QbankConfig::from(s, "http://127.0.0.1");
    QVERIFY2(taken, "an out-of-range value was taken");
    // The daily-limit row is only ever refused, so the hourlyLimit fallback is reached by a taken
    // row only for qbank_hourly_limit.
    const int got = key == "qbank_max_set"         ? cfg.maxSet
                    : key == "qbank_session_ttl_s" ? cfg.sessionTtlS
                                                   : cfg.hourlyLimit;
    QCOMPARE(got, value.toInt());
  } catch (const SettingsError& e) {
    QVERIFY2(!taken, e.what());
    QVERIFY2(QString::fromStdString(e.what()).startsWith(key), e.what());
  }
}

// A settings file that is not JSON is refused without quoting it: the text read so far may be a
// password.
void TestBackendUnits::settingsFileErrorQuotesNothing() {
  // The backslash before & is not a valid JSON escape, so parsing fails only after the password
  // text has already been read.
  QTemporaryDir dir;
  const QString file = dir.filePath("s.json");
  QFile f(file);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(R"({"smtp_password": "Tr0ub4dor\&3"})");
  f.close();
  try {
    Settings::load({"--config", file.toStdString()}, coreSettingKeys(),
                   [](const char*) -> const char* { return nullptr; });
    QFAIL("the file was taken");
  } catch (const SettingsError& e) {
    const std::string message = e.what();
    // The message must name the problem yet contain no part of the value that was read.
    QVERIFY2(message.find("Tr0ub4dor") == std::string::npos, message.c_str());
    QVERIFY2(message.find("not valid JSON") != std::string::npos, message.c_str());
  }
}

// owner is the table's owner column, empty for a table without one. key is one conflict key, and
// accepted says whether addTable must take the table.
void TestBackendUnits::upsertKeysNeedTheOwner_data() {
  QTest::addColumn<QString>("owner");
  QTest::addColumn<QStringList>("key");
  QTest::addColumn<bool>("accepted");
  QTest::addRow("owner and question") << "user_id" << QStringList{"user_id", "question_id"} << true;
  QTest::addRow("owner alone") << "user_id" << QStringList{"user_id"} << true;
  QTest::addRow("without the owner") << "user_id" << QStringList{"question_id"} << false;
  QTest::addRow("unknown column") << "user_id" << QStringList{"user_id", "nope"} << false;
  QTest::addRow("catalogue table") << "" << QStringList{"question_id"} << true;
}

// Each row builds a bookmarks table with the columns user_id and question_id. When an owner column
// is set, a conflict key lacking it or naming an unknown column makes addTable throw
// std::logic_error. A table without an owner may key on question_id alone.
void TestBackendUnits::upsertKeysNeedTheOwner() {
  QFETCH(QString, owner);
  QFETCH(QStringList, key);
  QFETCH(bool, accepted);
  TableSpec t;
  t.name = "bookmarks";
  t.ownerColumn = owner.toStdString();
  t.columns = {ColumnSpec{"user_id"}, ColumnSpec{"question_id"}};
  t.canInsert = true;
  std::vector<std::string> k;
  for (const auto& c : key) k.push_back(c.toStdString());
  t.conflictKeys = {k};
  Registry registry;
  if (accepted)
    registry.addTable(t);
  else
    QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.addTable(t));
  // A refused table is not registered: table() returns null for it afterwards.
  QCOMPARE(registry.table("bookmarks") != nullptr, accepted);
}

// The any-method route has an empty method, so its expected text begins with a space, as in "
// /auth/v1/".
void TestBackendUnits::routeMatching_data() {
  QTest::addColumn<QString>("method");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("expected");  // "<method> <path>" of the matched route; empty: none
  QTest::addRow("exact") << "POST"
                         << "/auth/v1/signup"
                         << "POST /auth/v1/signup";
  QTest::addRow("exact beats prefix") << "GET"
                                      << "/auth/v1/user"
                                      << "GET /auth/v1/user";
  // DELETE has no exact route at /auth/v1/user, so matching falls back to the prefix route that
  // takes any method.
  QTest::addRow("wrong method falls to the any-method prefix") << "DELETE"
                                                               << "/auth/v1/user"
                                                               << " /auth/v1/";
  QTest::addRow("longest prefix") << "GET"
                                  << "/storage/v1/object/public/x.png"
                                  << "GET /storage/v1/object/public/";
  // Both storage prefixes are GET only, so a POST under them finds no route at all.
  QTest::addRow("prefix of another method") << "POST"
                                            << "/storage/v1/object/public/x.png"
                                            << "";
  QTest::addRow("unknown") << "GET"
                           << "/elsewhere"
                           << "";
}

// The handler only returns an empty 204 reply, since the test checks matching alone. The third
// route field differs between routes but is not examined here.
void TestBackendUnits::routeMatching() {
  QFETCH(QString, method);
  QFETCH(QString, path);
  QFETCH(QString, expected);
  Registry registry;
  auto none = [](RouteCall&) { return Reply::empty(204); };
  registry.addRoute({"", "/auth/v1/", true, none});
  registry.addRoute({"POST", "/auth/v1/signup", true, none, Route::Match::Exact});
  registry.addRoute({"GET", "/auth/v1/user", true, none, Route::Match::Exact});
  registry.addRoute({"GET", "/storage/v1/", true, none});
  registry.addRoute({"GET", "/storage/v1/object/public/", false, none});
  // Adding the same method and path twice throws std::logic_error. The matching below still finds
  // the five routes added first.
  QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.addRoute({"", "/auth/v1/", true, none}));
  const Route* r = registry.route(method.toStdString(), path.toStdString());
  QCOMPARE(r ? QString::fromStdString(r->method + " " + r->path) : QString(), expected);
  // knowsPath ignores the method. The POST to the public storage path matches no route, yet its
  // path is known, so only /elsewhere is unknown.
  QCOMPARE(registry.knowsPath(path.toStdString()), path != "/elsewhere");
}

// installModules on an empty registry must register each area's routes, functions and tables; one
// sample of each is looked up.
void TestBackendUnits::everyAreaIsInstalled() {
  // The server's own list: every area's setting keys are known to --help and to the loader.
  const auto keys = allSettingKeys();
  auto known = [&](const char* name) {
    return std::any_of(keys.begin(), keys.end(),
                       [&](const SettingKey& k) { return k.name == name; });
  };
  QVERIFY(known("port"));
  QVERIFY(known("qbank_max_set"));
  Registry registry;
  installModules(registry);
  QVERIFY(registry.route("POST", "/auth/v1/token"));
  QVERIFY(registry.route("PATCH", "/rest/v1/notes"));
  QVERIFY(registry.route("POST", "/functions/v1/qbank"));
  QVERIFY(registry.function("delete-account"));
  QVERIFY(registry.table("notes"));
}

// The masked form keeps the first character of the local part and of the domain, replaces the rest
// with ***, and keeps the last dot-separated label, so mail.hospital.nhs.uk becomes m***.uk. Text
// without an @ keeps only its first character, and an empty address stays empty.
void TestBackendUnits::maskedAddresses_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("logged");
  QTest::addRow("plain") << "alice@example.com"
                         << "a***@e***.com";
  QTest::addRow("sub-domain") << "bob.smith@mail.hospital.nhs.uk"
                              << "b***@m***.uk";
  QTest::addRow("no dot in the domain") << "root@localhost"
                                        << "r***@l***";
  QTest::addRow("not an address") << "nobody"
                                  << "n***";
  QTest::addRow("empty") << ""
                         << "";
}

void TestBackendUnits::maskedAddresses() {
  QFETCH(QString, address);
  QFETCH(QString, logged);
  QCOMPARE(QString::fromStdString(log::maskEmail(address.toStdString())), logged);
}

QTEST_MAIN(TestBackendUnits)
#include "tst_backend_units.moc"
