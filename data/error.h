#pragma once
// The one run-time failure type: a short description that a user or the log sees.
#include <stdexcept>
#include <string>

namespace tv {

class RuntimeError : public std::runtime_error {
  public:
    explicit RuntimeError(const std::string& description) : std::runtime_error(description) {}
    std::string Description() const { return what(); }
};

[[noreturn]] inline void Fail(const std::string& description) {
    throw RuntimeError(description);
}

}  // namespace tv
