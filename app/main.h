#pragma once

#include <QtGlobal>

#include "corvane_app.h"

// Entry point of the app library. The engine loads "app.so", creates the toolkit and calls this
// when the host creates its view; the app builds its state and hands its root to the runner.
extern "C" Q_DECL_EXPORT bool corvane_app_main(engine::AppRunner& runner);
