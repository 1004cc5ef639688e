/*
 * Asks a live context whether a GL entry point is missing, then creates a program object to see
 * one work.
 */
#include <gtest/gtest.h>

#include "platform/GlEntryPoints.h"
#include "support/GlTestContext.h"

TEST(GlEntryPoints, EveryCalledEntryPointExistsOnTheDriver) {
  requireGl();
  EXPECT_EQ(missingGlEntryPoint(), "");
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  GLuint program = glCreateProgram();
  EXPECT_NE(program, 0u);
  glDeleteProgram(program);
}
