#include "shell/router.h"

static const Router::Registration pages{{Router::Home, "shell/HomeShell.qml"}};
