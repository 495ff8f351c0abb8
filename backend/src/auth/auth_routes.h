#pragma once
#include <httplib.h>

#include "core/http.h"

namespace corvane::backend {

class Server;

// Everything under /auth/v1; `path` is the part after it ("/signup", "/token", …).
Reply handleAuth(Server& server, const httplib::Request& req, const std::string& path);

}  // namespace corvane::backend
