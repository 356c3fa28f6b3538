#pragma once
// The one failure of a split: a refused access, which more rights would cure, or anything else,
// with a short description the user sees.
#include <exception>
#include <stdexcept>
#include <string>

namespace ostrand {

class SplitError : public std::runtime_error {
  public:
    enum class Kind { AccessRefused, Other };
    SplitError(Kind kind, const std::string& description)
        : std::runtime_error(description), kind_(kind) {}
    Kind kind() const { return kind_; }
    bool access_refused() const { return kind_ == Kind::AccessRefused; }

  private:
    Kind kind_;
};

[[noreturn]] inline void Fail(const std::string& description) {
    throw SplitError(SplitError::Kind::Other, description);
}

// Throws the failure that stopped the writing of the pieces, its description telling how many
// pieces were written and stay.
[[noreturn]] inline void FailAfterPieces(const std::exception_ptr& failure, size_t written) {
    try {
        std::rethrow_exception(failure);
    } catch (const SplitError& e) {
        throw SplitError(e.kind(),
                         std::string(e.what()) + "; pieces written: " + std::to_string(written));
    }
}

// A failed system call on a file: errno decides whether access was refused.
[[noreturn]] void FailOnFile(int error_number, const std::string& path);

}  // namespace ostrand
