// The generated version header: its numbers and its string tell the version
// the project was configured with, and the numbers work in #if.
#include <gtest/gtest.h>

#include <string>

#include "qen/version.h"

#if !(QEN_VERSION_MAJOR >= 0 && QEN_VERSION_MINOR >= 0 && QEN_VERSION_PATCH >= 0)
#error "the version numbers must be usable in preprocessor conditions"
#endif

namespace {

TEST(Version, TellsTheProjectVersion) {
    EXPECT_STREQ(QEN_VERSION_STRING, QEN_PROJECT_VERSION);
    const std::string from_numbers = std::to_string(QEN_VERSION_MAJOR) + "." + std::to_string(QEN_VERSION_MINOR) + "." +
                                     std::to_string(QEN_VERSION_PATCH);
    EXPECT_EQ(from_numbers, QEN_VERSION_STRING);
}

}  // namespace
