#pragma once
// Outgoing e-mail: SMTP through libcurl when an SMTP URL is set, otherwise one file per message
// in DATA/outbox plus a log line naming the file (the log never holds the message itself).
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

namespace corvane::backend {

struct Settings;
class Clock;

class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Mail {
  std::string to;
  std::string subject;
  std::string text;
};

class Mailer {
 public:
  Mailer(const Settings& settings, std::filesystem::path outbox, const Clock& clock);
  // Throws MailError when the message could not be handed over.
  void send(const Mail& mail);
  const std::filesystem::path& outbox() const { return _outbox; }

 private:
  void sendSmtp(const Mail& mail, const std::string& message);
  void writeOutbox(const Mail& mail, const std::string& message);

  const Settings& _settings;
  std::filesystem::path _outbox;
  const Clock& _clock;
  std::mutex _mutex;
  unsigned _counter = 0;
};

// The address part of "Name <addr>" (or the text itself).
std::string mailAddress(const std::string& from);

}  // namespace corvane::backend
