#pragma once
// Offscreen GL context for tests: one per test process, made on first use.
// Tests that need GL call requireGl() at their start; without a context the test fails.

#include <gtest/gtest.h>

// Creates (once) the offscreen context with the entry points loaded; false when none can be had.
bool ensureGlContext();

#define requireGl() ASSERT_TRUE(ensureGlContext()) << "no offscreen GL context"
