#pragma once

// Figures shared by the start-up benchmark's programs: time since the kernel started this process
// (so library loading counts too) and resident memory, reported at the first frame that shows
// what the program waits for.

#include <unistd.h>

#include <QFile>
#include <QQuickWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace bench {

// Milliseconds since this process was started by the kernel.
inline double sinceProcessStart() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray text = stat.readAll();
  // Field 22 (starttime, clock ticks since boot) comes after the ")" that closes the name.
  const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 20) return -1;
  const double startTicks = fields[19].toDouble();
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

inline double residentMb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return -1;
  return fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Prints "first <ms> shown <ms> resident <MB>": the window's first frame, the first frame that
// was drawn from a scene in which `shown()` held, and the resident memory then; then ends the
// process at once (its teardown is not part of any figure).
//
// `shown()` is asked when the frame's scene is synchronised (the GUI thread is held still then),
// and the figures are taken when that frame has been swapped onto the screen: a page created
// after a frame was synchronised does not count until a frame showing it is on the screen.
inline void reportFirstFrame(QQuickWindow* window, std::function<bool()> shown) {
  struct Frames {
    std::function<bool()> shown;
    double first = -1;
    bool synced = false;  // the frame being drawn shows the page
  };
  auto frames = std::make_shared<Frames>();
  frames->shown = std::move(shown);
  QObject::connect(
      window, &QQuickWindow::beforeSynchronizing, window,
      [frames] { frames->synced = frames->shown(); }, Qt::DirectConnection);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [frames] {
        const double now = sinceProcessStart();
        if (frames->first < 0) frames->first = now;
        if (!frames->synced) return;
        std::printf("first %.1f shown %.1f resident %.1f\n", frames->first, now, residentMb());
        std::fflush(stdout);
        std::_Exit(0);
      },
      Qt::DirectConnection);
}

}  // namespace bench
