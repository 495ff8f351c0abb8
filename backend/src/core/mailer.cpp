#include "core/mailer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QTimeZone>
#include <cstring>
#include <fstream>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/log.h"
#include "core/mask.h"
#include "core/settings.h"
#include "core/time_util.h"

namespace corvane::backend {

std::string mailAddress(const std::string& from) {
  const auto lt = from.find('<');
  const auto gt = from.find('>', lt == std::string::npos ? 0 : lt);
  if (lt != std::string::npos && gt != std::string::npos) return from.substr(lt + 1, gt - lt - 1);
  return from;
}

namespace {

// Header values must not carry line breaks (they would start new headers).
std::string headerSafe(std::string v) {
  for (char& c : v)
    if (c == '\r' || c == '\n') c = ' ';
  return v;
}

std::string buildMessage(const Settings& s, const Mail& m, std::int64_t nowMs) {
  const QString date = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc())
                           .toString(QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000"));
  std::string text = m.text;
  // SMTP wants CRLF line ends and dot-stuffing is done by libcurl.
  std::string body;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      body += "\r\n";
    else
      body += text[i];
  }
  std::string msg;
  msg += "Date: " + date.toStdString() + "\r\n";
  msg += "From: " + headerSafe(s.smtpFrom) + "\r\n";
  msg += "To: " + headerSafe(m.to) + "\r\n";
  msg += "Subject: " + headerSafe(m.subject) + "\r\n";
  msg += "Message-ID: <" + crypto::uuid4() + "@corvane.local>\r\n";
  msg += "MIME-Version: 1.0\r\n";
  msg += "Content-Type: text/plain; charset=utf-8\r\n";
  msg += "Content-Transfer-Encoding: 8bit\r\n\r\n";
  msg += body;
  if (msg.size() < 2 || msg.substr(msg.size() - 2) != "\r\n") msg += "\r\n";
  return msg;
}

struct Upload {
  const std::string* data;
  std::size_t pos = 0;
};

size_t readChunk(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  const std::size_t room = size * count;
  const std::size_t n = std::min(room, u->data->size() - u->pos);
  std::memcpy(buffer, u->data->data() + u->pos, n);
  u->pos += n;
  return n;
}

}  // namespace

Mailer::Mailer(const Settings& settings, std::filesystem::path outbox, const Clock& clock)
    : _settings(settings), _outbox(std::move(outbox)), _clock(clock) {
  if (_settings.smtpUrl.empty()) std::filesystem::create_directories(_outbox);
}

void Mailer::send(const Mail& mail) {
  const std::string message = buildMessage(_settings, mail, _clock.nowMs());
  if (_settings.smtpUrl.empty())
    writeOutbox(mail, message);
  else
    sendSmtp(mail, message);
}

void Mailer::writeOutbox(const Mail& mail, const std::string& message) {
  std::string name;
  {
    std::lock_guard lock(_mutex);
    // Sortable by time, unique within this process, and unguessable across processes.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(_clock.nowMs(), QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    char seq[16];
    std::snprintf(seq, sizeof seq, "%06u", ++_counter % 1000000);
    name = stamp.toStdString() + "-" + seq + "-" + crypto::hex(crypto::randomBytes(4)) + ".eml";
  }
  const std::filesystem::path file = _outbox / name;
  // Readable by the owner only: the messages carry sign-in codes.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw MailError("cannot write " + file.string());
  std::size_t off = 0;
  while (off < message.size()) {
    const ssize_t n = ::write(fd, message.data() + off, message.size() - off);
    if (n <= 0) {
      ::close(fd);
      throw MailError("cannot write " + file.string());
    }
    off += static_cast<std::size_t>(n);
  }
  ::close(fd);
  log::info("mail: \"" + mail.subject + "\" for " + log::maskEmail(mail.to) + " written to " +
            file.string());
}

void Mailer::sendSmtp(const Mail& mail, const std::string& message) {
  CURL* curl = curl_easy_init();
  if (!curl) throw MailError("cannot start SMTP client");
  Upload upload{&message};
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + mailAddress(mail.to) + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, _settings.smtpUrl.c_str());
  if (!_settings.smtpUser.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, _settings.smtpUser.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, _settings.smtpPassword.c_str());
  }
  // smtp:// must upgrade to TLS: a downgrade would expose the password and every code. Only a
  // relay explicitly allowed to be plain (a loopback test relay) may stay unencrypted.
  const bool allowPlain = _settings.getBool("smtp_allow_plain", false);
  curl_easy_setopt(curl, CURLOPT_USE_SSL,
                   static_cast<long>(allowPlain ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  const std::string from = "<" + mailAddress(_settings.smtpFrom) + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readChunk);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK)
    throw MailError(std::string("SMTP delivery failed: ") + curl_easy_strerror(rc));
  log::info("mail: \"" + mail.subject + "\" for " + log::maskEmail(mail.to) + " sent by SMTP");
}

}  // namespace corvane::backend
