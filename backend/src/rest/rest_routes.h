#pragma once
#include <httplib.h>

#include "core/http.h"

namespace corvane::backend {

class Server;

// Everything under /rest/v1; `path` is the part after it ("/notes", "/rpc/flag_question").
Reply handleRest(Server& server, const httplib::Request& req, const std::string& path);

}  // namespace corvane::backend
