#include "shell/app_start.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>

#include "core/theme.h"
#include "features/common/rounded_image.h"

namespace app_start {

void prepare() {
  RoundedImage::preload(RoundedImage::brandPictures());
  theme::preloadFonts();
  QGuiApplication::setApplicationName(QStringLiteral("CORVANE"));
  QQuickStyle::setStyle(QStringLiteral("Material"));
  // Text is drawn with the platform's hinted glyphs, as desktop apps' text is. The default
  // (distance-field glyphs, for text that is scaled or rotated; the app's is neither) takes a
  // few milliseconds more CPU before the sign-in page's first frame (measured with
  // `./dev bench app`; the home shell's is the same either way).
  QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
}

}  // namespace app_start
