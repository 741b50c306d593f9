// Helpers shared by the unit tests: capturing what the library prints, and
// reading files of the source tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qen/text.h"

namespace qen::testing {

// Runs the action and gives everything it wrote to standard output.
template <typename Action>
std::string capture_stdout(Action&& action) {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

// A file of the source tree, by its path relative to the project folder.
inline std::string source_file(const char* relative_path) {
    return load_file((std::string(QEN_SOURCE_DIR) + "/" + relative_path).c_str());
}

}  // namespace qen::testing
