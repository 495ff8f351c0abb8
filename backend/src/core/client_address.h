#pragma once
// The client's address, for attempt limits.
#include <httplib.h>

#include <string>

#include "core/settings.h"

namespace corvane::backend {

// The socket's peer, unless the peer is listed in the trusted_proxies setting (comma-separated
// addresses): then the right-most address of its X-Forwarded-For header that is not itself a
// trusted proxy. Nobody else's header is believed.
std::string clientAddress(const Settings& settings, const httplib::Request& req);

}  // namespace corvane::backend
