#include "window/internal/barrier.h"

#include <exception>
#include <string>

#include "toolkit/window/application.h"
#include "window/internal/application_state.h"

namespace toolkit {

namespace {
// For what is no std::exception and so has no text of its own.
constexpr const char* kUnknownError = "予期しないエラーが発生しました。";

// Counts the handlers running, one inside the other, for as long as one runs.
class Running {
  public:
    explicit Running(int& count) : count_(count) { ++count_; }
    ~Running() { --count_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

  private:
    int& count_;
};

}  // namespace

bool HandlerRunning() { return State().handlersRunning > 0; }

void CallHandler(const std::function<void()>& call) noexcept {
    // The outer catch is for the rare box that cannot be shown (no memory left even for its
    // text): the error goes unseen, and still no further.
    try {
        std::string text;
        try {
            const Running running(State().handlersRunning);
            call();
            return;
        } catch (const std::exception& error) {
            text = error.what();
        } catch (...) {
            text = kUnknownError;
        }
        // Shown once the exception is gone, so that what it held is free again.
        MsgBox(text, MessageIcon::Critical);
    } catch (...) {
    }
}

}  // namespace toolkit
