/*
 * Tests PendingCall, a one-shot holder for an IPC answer, and PendingCalls, the set of calls still
 * open. make_resolver gives an ipc::Resolver tied to a call. The first value or error passed to
 * any copy of that resolver is the answer, and later ones are ignored. Destroying every copy
 * unanswered ends the call as kDropped, while abandon_all ends open calls, and any opened after
 * it, as kAbandoned. A when_ended callback registered after the call has ended runs at once.
 */
#include "shell/web/pending_call.h"

#include <chrono>
#include <future>
#include <memory>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell::web {
namespace {

// The call's outcome, once it ends.
std::future<PendingCall::Outcome> outcome_of(PendingCall& call) {
  // Held through shared_ptr so the capturing lambda stays copyable, since std::promise can only be
  // moved.
  auto promise = std::make_shared<std::promise<PendingCall::Outcome>>();
  std::future<PendingCall::Outcome> outcome = promise->get_future();
  call.when_ended([promise](PendingCall::Outcome ended) { promise->set_value(ended); });
  return outcome;
}

TEST(PendingCallTest, AnswerGivenBeforeTheWaitCounts) {
  auto call = std::make_shared<PendingCall>();
  ipc::Resolver resolver = PendingCall::make_resolver(call);
  resolver(std::string("true"));
  resolver(Err("late"));  // only the first answer counts
  // Ended before anyone asked: told at once.
  auto outcome = outcome_of(*call);
  ASSERT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  ASSERT_EQ(outcome.get(), PendingCall::Outcome::kAnswered);
  Result<std::string> answer = call->take_answer();
  ASSERT_OK(answer);
  EXPECT_EQ(*answer, "true");
}

TEST(PendingCallTest, AnswerFromAnotherThreadEndsTheWait) {
  auto call = std::make_shared<PendingCall>();
  std::latch waiting(1);
  // The worker waits on the latch until the test has registered its when_ended callback, so the
  // answer arrives while the call is being waited on.
  std::thread worker([&, resolver = PendingCall::make_resolver(call)] {
    waiting.wait();
    resolver(Err("Drive not found"));
  });
  auto outcome = outcome_of(*call);
  waiting.count_down();
  EXPECT_EQ(outcome.get(), PendingCall::Outcome::kAnswered);
  EXPECT_ERR(call->take_answer(), "Drive not found");
  worker.join();
}

TEST(PendingCallTest, ResolverLostUnansweredEndsTheCall) {
  auto dropped = std::make_shared<PendingCall>();
  {
    ipc::Resolver resolver = PendingCall::make_resolver(dropped);
    // Two copies, both destroyed unanswered at the end of this block: that is what makes the call
    // kDropped.
    ipc::Resolver copy = resolver;
  }
  EXPECT_EQ(outcome_of(*dropped).get(), PendingCall::Outcome::kDropped);

  // Losing one copy while another remains is not the end.
  auto answered = std::make_shared<PendingCall>();
  ipc::Resolver resolver = PendingCall::make_resolver(answered);
  ipc::Resolver copy = resolver;
  auto outcome = outcome_of(*answered);
  // Dropping one copy does not end the call; the remaining copy can still answer it.
  resolver = nullptr;
  copy(std::string("null"));
  EXPECT_EQ(outcome.get(), PendingCall::Outcome::kAnswered);
}

TEST(PendingCallTest, AbandonAllReleasesOpenAndLaterCalls) {
  PendingCalls calls;
  auto open = calls.open();
  auto finished = calls.open();
  ipc::Resolver resolver = PendingCall::make_resolver(open);
  PendingCall::make_resolver(finished)(std::string("1"));
  // This call was answered and finished before abandon_all, so it keeps kAnswered afterwards.
  calls.finish(finished);

  auto outcome = outcome_of(*open);
  calls.abandon_all();
  EXPECT_EQ(outcome.get(), PendingCall::Outcome::kAbandoned);
  EXPECT_EQ(outcome_of(*finished).get(), PendingCall::Outcome::kAnswered);
  // A call opened after abandon_all is abandoned from the start.
  EXPECT_EQ(outcome_of(*calls.open()).get(), PendingCall::Outcome::kAbandoned);

  resolver(std::string("too late"));  // harmless after the call was abandoned
  EXPECT_EQ(outcome_of(*open).get(), PendingCall::Outcome::kAbandoned);
}

}  // namespace
}  // namespace velmaris::shell::web
