// Question pictures, served without credentials the way a public storage bucket is:
// GET /storage/v1/object/public/question-images/<file>. Only plain file names inside the data
// folder's question-images/ are served; anything that could step outside it is refused.
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "core/server.h"
#include "qbank/bank.h"
#include "qbank/config.h"
#include "qbank/install.h"

namespace corvane::backend::qbank {

namespace {

const char* kPrefix = "/storage/v1/object/public/question-images/";

std::string mimeType(const QString& name) {
  const QString ext = QFileInfo(name).suffix().toLower();
  if (ext == QLatin1String("png")) return "image/png";
  if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return "image/jpeg";
  if (ext == QLatin1String("svg")) return "image/svg+xml";
  if (ext == QLatin1String("webp")) return "image/webp";
  if (ext == QLatin1String("gif")) return "image/gif";
  return "application/octet-stream";
}

Reply notFound() {
  return Reply::json(
      404, {{"statusCode", "404"}, {"error", "not_found"}, {"message", "Object not found"}});
}

}  // namespace

void installImages(Registry& registry) {
  registry.addRawRoute({"GET", kPrefix, false, [](RawCall& call) -> Reply {
                          // The router hands over the rest of the path; decode it once and insist
                          // on a plain name.
                          const QString name =
                              QUrl::fromPercentEncoding(QByteArray::fromStdString(call.rest));
                          if (!isSafeFileName(name)) return notFound();
                          const QbankConfig cfg = QbankConfig::from(call.server);
                          const QString dir = QString::fromStdString(cfg.imagesDir.string());
                          const QFileInfo info(dir + QLatin1Char('/') + name);
                          // Refuse links that lead elsewhere, even with a harmless-looking name.
                          if (!info.isFile() || info.isSymLink() ||
                              !info.canonicalFilePath().startsWith(
                                  QFileInfo(dir).canonicalFilePath() + QLatin1Char('/')))
                            return notFound();
                          QFile f(info.filePath());
                          if (!f.open(QIODevice::ReadOnly)) return notFound();
                          Reply r;
                          r.status = 200;
                          r.body = f.readAll().toStdString();
                          r.contentType = mimeType(name);
                          r.header("Cache-Control", "public, max-age=3600");
                          r.header("X-Content-Type-Options", "nosniff");
                          return r;
                        }});
}

}  // namespace corvane::backend::qbank
