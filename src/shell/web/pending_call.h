#pragma once

// One /ipc request waiting for its command's answer. Nothing waits on a
// thread: the call's end is handed to a callback. The resolver may answer on
// any thread, before or after dispatch returns, and may outlive the server
// (it holds no reference to it).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "ipc/ipc_call.h"

namespace velmaris::shell::web {

class PendingCall {
 public:
  enum class Outcome {
    kAnswered,   // the resolver was called; answer() holds what it gave
    kDropped,    // every copy of the resolver was destroyed without a call
    kAbandoned,  // the server is stopping and no longer waits
  };

  PendingCall() = default;
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;

  // A resolver for this call. Its first call gives the answer; later calls
  // are ignored. When its last copy is destroyed without having been called,
  // the call ends as kDropped, so a lost resolver never holds a request
  // thread for good.
  static ipc::Resolver make_resolver(const std::shared_ptr<PendingCall>& call);

  // Calls `ended` once with the outcome: at once, on this thread, when the
  // call has ended already; otherwise on the thread that ends it (the
  // resolver's, or the one that abandons it), outside any lock of the call.
  // Replaces a callback given before that has not been called.
  void when_ended(std::function<void(Outcome)> ended);

  // The resolver's answer. REQUIRES: the outcome was kAnswered.
  Result<std::string> take_answer();

  // Ends the wait with kAbandoned unless the call has ended already.
  void abandon();

 private:
  class ResolverState;

  void finish(Outcome outcome, std::optional<Result<std::string>> answer);

  std::mutex mutex_;
  std::function<void(Outcome)> ended_;
  std::optional<Outcome> outcome_;
  std::optional<Result<std::string>> answer_;
};

// The calls a server is waiting for, so that stopping it releases them all.
class PendingCalls {
 public:
  // A new call, registered until finish(). Once abandon_all() has run, the
  // new call is abandoned from the start.
  std::shared_ptr<PendingCall> open();
  void finish(const std::shared_ptr<PendingCall>& call);
  // Abandons every registered call and every later one.
  void abandon_all();

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<PendingCall>> calls_;
  bool abandoned_ = false;
};

}  // namespace velmaris::shell::web
