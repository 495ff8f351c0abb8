#include "features/sign_in/account_services.h"

#include "data/app_state.h"
#include "data/backend_port.h"

namespace accounts {

BackendPort& authPort() { return AppState::instance()->bank()->port(); }

}  // namespace accounts
