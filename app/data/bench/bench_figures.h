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

// Prints "first <ms> shown <ms> resident <MB>": the window's first frame, the first frame after
// which `shown()` holds, and the resident memory then; then ends the process at once (its
// teardown is not part of any figure).
inline void reportFirstFrame(QQuickWindow* window, std::function<bool()> shown) {
  auto first = std::make_shared<double>(-1);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [shown = std::move(shown), first] {
        const double now = sinceProcessStart();
        if (*first < 0) *first = now;
        // A page that appears changes the scene, so another frame follows.
        if (!shown()) return;
        std::printf("first %.1f shown %.1f resident %.1f\n", *first, now, residentMb());
        std::fflush(stdout);
        std::_Exit(0);
      },
      Qt::QueuedConnection);
}

}  // namespace bench
