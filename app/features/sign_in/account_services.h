#pragma once
// The port every account action goes through: the same one the data layer uses, so the account
// pages run against the scripted port in tests as well as against the real client.

class BackendPort;

namespace accounts {

BackendPort& authPort();

}  // namespace accounts
