#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorx::test {

// EXPECT_TRUE(Mentions(output, {"this", "that"})). Any run of spaces in the text counts as one, so
// that a tool's columns do not matter.
inline testing::AssertionResult Mentions(const std::string& text,
                                         const std::vector<std::string>& parts) {
  std::string squeezed;
  for (char c : text) {
    if (c != ' ' || !squeezed.ends_with(' ')) squeezed += c;
  }
  for (const std::string& part : parts) {
    if (squeezed.find(part) == std::string::npos) {
      return testing::AssertionFailure() << '"' << part << "\" is missing from:\n" << text;
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace vorx::test
