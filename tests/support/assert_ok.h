/*
 * Test checks for results that hold either a value or an error text. Each macro evaluates its
 * expression once, binds it to a reference, and on failure reports the expression's source text;
 * the error text is streamed only when the check fails.
 */
#pragma once

#include <gtest/gtest.h>

// ASSERT_OK(result): fails with the result's error text.
#define ASSERT_OK(expr)                                        \
  do {                                                         \
    const auto& velmaris_result_ = (expr);                     \
    ASSERT_TRUE(velmaris_result_.has_value())                  \
        << #expr << " failed: " << velmaris_result_.error();   \
  } while (0)

// Like ASSERT_OK but non-fatal: the failure is recorded and the test goes on, so later checks
// still run.
#define EXPECT_OK(expr)                                        \
  do {                                                         \
    const auto& velmaris_result_ = (expr);                     \
    EXPECT_TRUE(velmaris_result_.has_value())                  \
        << #expr << " failed: " << velmaris_result_.error();   \
  } while (0)

// EXPECT_ERR(result, text): the result failed with exactly this text.
#define EXPECT_ERR(expr, text)                                 \
  do {                                                         \
    const auto& velmaris_result_ = (expr);                     \
    ASSERT_FALSE(velmaris_result_.has_value()) << #expr;       \
    EXPECT_EQ(velmaris_result_.error(), (text));               \
  } while (0)
