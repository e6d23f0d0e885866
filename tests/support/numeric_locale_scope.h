// Runs a block under a locale whose decimal separator is ",":
//
//   {
//     numeric_locale_scope german;
//     if (!german.active()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
//     EXPECT_EQ(format_float(1.5f), "1.500000");
//   }
//
// Puts the previous locale back at the end of the scope. A missing locale
// fails the test under CI=true (CI must test it) and only skips elsewhere.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

class numeric_locale_scope {
 public:
  explicit numeric_locale_scope(const char* name = "de_DE.UTF-8") {
    const char* old = std::setlocale(LC_ALL, nullptr);
    previous_ = old ? old : "C";
    active_ = std::setlocale(LC_ALL, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    if (!active_) {
      std::setlocale(LC_ALL, previous_.c_str());
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true") ADD_FAILURE() << "locale " << name << " is not installed";
    }
  }
  ~numeric_locale_scope() { std::setlocale(LC_ALL, previous_.c_str()); }
  numeric_locale_scope(const numeric_locale_scope&) = delete;
  numeric_locale_scope& operator=(const numeric_locale_scope&) = delete;

  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};
