/*
 * Ties one waiting request to its resolver. A PendingCall ends at most once: by an answer, by the
 * last resolver copy being destroyed, or by abandonment. The first of these sets the outcome and
 * runs the callback outside the lock. PendingCalls keeps the open calls so that a stopping server
 * can abandon them and refuse later ones.
 */
#include "shell/web/pending_call.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace velmaris::shell::web {

// Shared by every copy of one resolver: its destruction means no copy is left.
class PendingCall::ResolverState {
 public:
  explicit ResolverState(std::shared_ptr<PendingCall> call) : call_(std::move(call)) {}
  ResolverState(const ResolverState&) = delete;
  ResolverState& operator=(const ResolverState&) = delete;
  // Runs when the last resolver copy goes; after an answer the outcome is already set, so this
  // finish does nothing.
  ~ResolverState() { call_->finish(Outcome::kDropped, std::nullopt); }

  void resolve(Result<std::string> answer) { call_->finish(Outcome::kAnswered, std::move(answer)); }

 private:
  std::shared_ptr<PendingCall> call_;
};

ipc::Resolver PendingCall::make_resolver(const std::shared_ptr<PendingCall>& call) {
  auto state = std::make_shared<ResolverState>(call);
  // Every copy of the lambda shares `state`, which keeps the call alive for as long as any copy
  // exists.
  return [state](Result<std::string> answer) { state->resolve(std::move(answer)); };
}

void PendingCall::when_ended(std::function<void(Outcome)> ended) {
  Outcome outcome;
  {
    std::lock_guard lock(mutex_);
    if (!outcome_) {
      ended_ = std::move(ended);
      return;
    }
    outcome = *outcome_;
  }
  // Called after unlocking: take_answer locks the same non-recursive mutex, so a callback that
  // uses it would deadlock here.
  ended(outcome);
}

Result<std::string> PendingCall::take_answer() {
  std::lock_guard lock(mutex_);
  assert(answer_.has_value());
  return std::move(*answer_);
}

void PendingCall::abandon() { finish(Outcome::kAbandoned, std::nullopt); }

void PendingCall::finish(Outcome outcome, std::optional<Result<std::string>> answer) {
  std::function<void(Outcome)> ended;
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;  // the first ending counts
    outcome_ = outcome;
    answer_ = std::move(answer);
    ended = std::move(ended_);
  }
  if (ended) ended(outcome);
}

std::shared_ptr<PendingCall> PendingCalls::open() {
  auto call = std::make_shared<PendingCall>();
  std::lock_guard lock(mutex_);
  if (abandoned_) {
    call->abandon();
  } else {
    calls_.push_back(call);
  }
  return call;
}

void PendingCalls::finish(const std::shared_ptr<PendingCall>& call) {
  std::lock_guard lock(mutex_);
  std::erase(calls_, call);
}

void PendingCalls::abandon_all() {
  std::vector<std::shared_ptr<PendingCall>> calls;
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    calls.swap(calls_);
  }
  // Abandoned after unlocking, so an ended callback may call finish() without deadlocking on
  // mutex_.
  for (const auto& call : calls) call->abandon();
}

}  // namespace velmaris::shell::web
