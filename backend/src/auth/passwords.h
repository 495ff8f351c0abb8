#pragma once
// Password hashing with Argon2id (encoded PHC strings, salt and parameters included).
#include <cstdint>
#include <string>

namespace corvane::backend {

std::string hashPassword(const std::string& password, std::uint32_t memoryKib,
                         std::uint32_t iterations);
bool verifyPassword(const std::string& password, const std::string& encoded);
// Spends about the time of one verification, so that an unknown address answers as slowly as a
// wrong password.
void burnPasswordCheck(std::uint32_t memoryKib, std::uint32_t iterations);

}  // namespace corvane::backend
