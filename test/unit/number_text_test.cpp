// Reals as text: the shortest form that reads back, and reading a decimal
// text, both independent of the process's locale.
#include "number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

static std::string double_text(double v) {
  char text[32];
  const int32_t n = _zelN_format_double(text, v);
  return std::string(text, static_cast<size_t>(n));
}

static std::string float_text(float v) {
  char text[32];
  const int32_t n = _zelN_format_float(text, v);
  return std::string(text, static_cast<size_t>(n));
}

// The rows are what protoc and libprotobuf print for the same values.
TEST(NumberText, PrintsTheShorterFormThatReadsBack) {
  struct row {
    double value;
    const char *text;
  };
  constexpr row doubles[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {0.30000000000000004, "0.30000000000000004"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
  };
  for (const row &r : doubles) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(double_text(r.value), r.text);
    EXPECT_EQ(_zelN_read_double(r.text, nullptr), r.value);
  }
  struct frow {
    float value;
    const char *text;
  };
  constexpr frow floats[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.333333343"},
      {16777217.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.40282347e+38"},
      {std::numeric_limits<float>::denorm_min(), "1.40129846e-45"},
  };
  for (const frow &r : floats) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(float_text(r.value), r.text);
  }
}

TEST(NumberText, ReadsWhereTheNumberStopsAndFloatRangeErrors) {
  const char *end = nullptr;
  const char *text = "2.5e3,next";
  EXPECT_EQ(_zelN_read_double(text, &end), 2500.0);
  EXPECT_EQ(end, text + 5);
  bool range = false;
  EXPECT_EQ(_zelN_read_float("1.5", nullptr, &range), 1.5f);
  EXPECT_FALSE(range);
  EXPECT_TRUE(std::isinf(_zelN_read_float("1e39", nullptr, &range)));
  EXPECT_TRUE(range);
  EXPECT_EQ(_zelN_read_float("1e-40", nullptr, &range), 1e-40f);
  EXPECT_TRUE(range);
}

// Under a locale whose decimal point is a comma, reals still print and read
// with a point. Skipped when no such locale can be had: the build makes
// de_DE.UTF-8 under ZEL_TEST_BINARY_DATA/locale when it can.
TEST(NumberText, IgnoresTheProcessLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  bool comma = false;
  for (int attempt = 0; attempt < 2 && !comma; ++attempt) {
    if (attempt == 1) setenv("LOCPATH", ZEL_TEST_BINARY_DATA "/locale", 1);
    for (const char *name : names) {
      if (std::setlocale(LC_ALL, name) != nullptr &&
          std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
        comma = true;
        break;
      }
    }
  }
  if (!comma) {
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const std::string printed = double_text(2.5);
  const std::string printed_float = float_text(0.25f);
  const double read = _zelN_read_double("2.5", nullptr);
  // The locale was in force for the library's calls and is still in force.
  const bool still_comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
  std::setlocale(LC_ALL, saved.c_str());
  unsetenv("LOCPATH");
  EXPECT_EQ(printed, "2.5");
  EXPECT_EQ(printed_float, "0.25");
  EXPECT_EQ(read, 2.5);
  EXPECT_TRUE(still_comma);
}
