// Reals as text, whatever the process's locale: the fewest digits that read
// back as the value, and the correctly rounded value of a decimal text. The
// printers and the text and JSON parsers share these, so a real reads and
// prints by one rule everywhere.
#pragma once

#include <cstdint>

// The shortest of two tries, 15 then 17 significant digits for a double (6
// then 9 for a float), that reads back as `value`, in "%g" form with a "."
// decimal point. `value` must be finite. Returns the length written to `text`
// (zero-terminated).
int32_t _zelN_format_double(char (&text)[32], double value);
int32_t _zelN_format_float(char (&text)[32], float value);

// The double (or float) nearest to the zero-terminated decimal text `text`,
// read as strtod reads it in the "C" locale; `*end` (optional) receives where
// the number stopped. A float whose text is out of its range or rounds to a
// subnormal sets *range_error (optional) as strtof's ERANGE does.
double _zelN_read_double(const char *text, const char **end);
float _zelN_read_float(const char *text, const char **end, bool *range_error);
