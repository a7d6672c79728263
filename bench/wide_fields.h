// The fields of zelbench.Wide (bench/wide.proto) one by one, for code that
// names each: WIDE_ALL applies a macro F, defined by the user, to each index
// f000 .. f499 as three digits; WIDE_INDEX(n) is that index as a number.
#pragma once

#define WIDE_T(p) F(p##0) F(p##1) F(p##2) F(p##3) F(p##4) F(p##5) F(p##6) F(p##7) F(p##8) F(p##9)
#define WIDE_C(p)                                                                            \
  WIDE_T(p##0) WIDE_T(p##1) WIDE_T(p##2) WIDE_T(p##3) WIDE_T(p##4) WIDE_T(p##5) WIDE_T(p##6) \
  WIDE_T(p##7) WIDE_T(p##8) WIDE_T(p##9)
#define WIDE_ALL WIDE_C(0) WIDE_C(1) WIDE_C(2) WIDE_C(3) WIDE_C(4)
// The index of field f<n> (1##n is 1000 + n in decimal, whatever leading zeros n has).
#define WIDE_INDEX(n) (1##n - 1000)

