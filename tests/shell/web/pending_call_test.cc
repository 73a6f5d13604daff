#include "shell/web/pending_call.h"

#include <future>
#include <latch>
#include <thread>

#include <gtest/gtest.h>

#include "support/assert_ok.h"

namespace velmaris::shell::web {
namespace {

TEST(PendingCallTest, AnswerGivenBeforeTheWaitCounts) {
  auto call = std::make_shared<PendingCall>();
  ipc::Resolver resolver = PendingCall::make_resolver(call);
  resolver(std::string("true"));
  resolver(Err("late"));  // only the first answer counts
  ASSERT_EQ(call->wait(), PendingCall::Outcome::kAnswered);
  Result<std::string> answer = call->take_answer();
  ASSERT_OK(answer);
  EXPECT_EQ(*answer, "true");
}

TEST(PendingCallTest, AnswerFromAnotherThreadEndsTheWait) {
  auto call = std::make_shared<PendingCall>();
  std::latch waiting(1);
  std::thread worker([&, resolver = PendingCall::make_resolver(call)] {
    waiting.wait();
    resolver(Err("Drive not found"));
  });
  auto outcome = std::async(std::launch::async, [&] { return call->wait(); });
  waiting.count_down();
  EXPECT_EQ(outcome.get(), PendingCall::Outcome::kAnswered);
  EXPECT_ERR(call->take_answer(), "Drive not found");
  worker.join();
}

TEST(PendingCallTest, ResolverLostUnansweredEndsTheCall) {
  auto dropped = std::make_shared<PendingCall>();
  {
    ipc::Resolver resolver = PendingCall::make_resolver(dropped);
    ipc::Resolver copy = resolver;
  }
  EXPECT_EQ(dropped->wait(), PendingCall::Outcome::kDropped);

  // Losing one copy while another remains is not the end.
  auto answered = std::make_shared<PendingCall>();
  ipc::Resolver resolver = PendingCall::make_resolver(answered);
  ipc::Resolver copy = resolver;
  resolver = nullptr;
  copy(std::string("null"));
  EXPECT_EQ(answered->wait(), PendingCall::Outcome::kAnswered);
}

TEST(PendingCallTest, AbandonAllReleasesOpenAndLaterCalls) {
  PendingCalls calls;
  auto open = calls.open();
  auto finished = calls.open();
  ipc::Resolver resolver = PendingCall::make_resolver(open);
  PendingCall::make_resolver(finished)(std::string("1"));
  calls.finish(finished);

  auto outcome = std::async(std::launch::async, [&] { return open->wait(); });
  calls.abandon_all();
  EXPECT_EQ(outcome.get(), PendingCall::Outcome::kAbandoned);
  EXPECT_EQ(finished->wait(), PendingCall::Outcome::kAnswered);
  EXPECT_EQ(calls.open()->wait(), PendingCall::Outcome::kAbandoned);

  resolver(std::string("too late"));  // harmless after the call was abandoned
  EXPECT_EQ(open->wait(), PendingCall::Outcome::kAbandoned);
}

}  // namespace
}  // namespace velmaris::shell::web
