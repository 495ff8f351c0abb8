#pragma once
#include <httplib.h>

#include "core/http.h"

namespace corvane::backend {

class Server;

// POST /functions/v1/<name>; `name` is the part after /functions/v1/.
Reply handleFunction(Server& server, const httplib::Request& req, const std::string& name);

}  // namespace corvane::backend
