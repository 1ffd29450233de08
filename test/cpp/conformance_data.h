#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

/// Skips the current test when the shared conformance data is missing, saying why; on CI (the
/// environment variable CI set) a missing data set is a failure instead, so it cannot pass unseen.
#define ZPD_SKIP_WITHOUT_CONFORMANCE_DATA(what)                           \
  do {                                                                    \
    if (std::getenv("CI") != nullptr) FAIL() << "CI is set but " << what; \
    GTEST_SKIP() << what;                                                 \
  } while (false)
