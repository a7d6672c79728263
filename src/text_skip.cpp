// The values of reserved fields, skipped. A message type may reserve field
// names that it no longer declares; a text may still give them, and they are
// read for their shape alone: ":" and a value (a number, optionally negative,
// a name, adjacent strings, or a list of values and messages), or a message
// whose fields are skipped in the same way whatever their names. Tokens are
// read by the parser's own lexer, so they fail as they fail elsewhere, and
// nesting counts towards ZEL_TEXT_MAX_DEPTH.
#include "text_lex.h"
#include "text_parse.h"

static bool skip_message(text_parser *P, int depth);
static bool skip_value(text_parser *P, int depth);

// Fails at `at` when a reserved field's nesting would go past the limit.
static bool deeper(text_parser *P, const char *at, int depth) {
  if (depth < ZEL_TEXT_MAX_DEPTH) return true;
  return _zelL_fail(P, "text_parse too deep", at, "messages nested over %d deep",
                    ZEL_TEXT_MAX_DEPTH);
}

// A list after its "[": values and messages joined by commas, up to "]".
static bool skip_list(text_parser *P, int depth) {
  if (!deeper(P, P->p - 1, depth)) return false;
  if (_zelL_take(P, ']')) return true;
  for (;;) {
    const char c = _zelL_peek(P);
    // A message in a list is as deep as one after the field's name.
    if (!(c == '{' || c == '<' ? skip_message(P, depth) : skip_value(P, depth + 1))) return false;
    if (_zelL_take(P, ']')) return true;
    if (!_zelL_take(P, ',')) return _zelL_expected(P, P->p, "',' or ']'");
  }
}

// One value that is no message: adjacent strings, a list, or an optional
// minus sign and a number or a name (after a minus, inf, infinity or nan).
static bool skip_value(text_parser *P, int depth) {
  const char c = _zelL_peek(P);
  if (c == '"' || c == '\'') {
    // The strings' bytes are decoded (a bad escape fails) and dropped.
    const size_t size = P->size;
    do {
      if (!_zelL_string_token(P)) return false;
      P->size = size;
    } while (_zelL_peek(P) == '"' || _zelL_peek(P) == '\'');
    return true;
  }
  if (_zelL_take(P, '[')) return skip_list(P, depth);
  const bool negative = _zelL_take(P, '-');
  _zelL_skip(P);
  if (_zelL_at_number(P)) {
    number_token token;
    return _zelL_number(P, &token);
  }
  const char *at = P->p;
  const char *s;
  size_t n;
  if (!_zelL_identifier(P, &s, &n)) return _zelL_expected(P, P->p, "a value");
  if (negative && !_zelL_same_word(s, n, "inf") && !_zelL_same_word(s, n, "infinity") &&
      !_zelL_same_word(s, n, "nan")) {
    return _zelL_fail(P, BAD_VALUE, at, "'-%.*s' is no number", static_cast<int>(n < 60 ? n : 60),
                      s);
  }
  return true;
}

// What follows a field's name: ":" and a value, or an optional ":" and a
// message.
static bool skip_values(text_parser *P, int depth) {
  if (_zelL_take(P, ':')) {
    const char c = _zelL_peek(P);
    if (c != '{' && c != '<') return skip_value(P, depth);
  }
  return skip_message(P, depth);
}

// One field inside a skipped message: a name, or "[" a name or type URL
// (names joined by "." or "/") "]", its values, and an optional ";" or ",".
static bool skip_field(text_parser *P, int depth) {
  const char *s;
  size_t n;
  if (_zelL_take(P, '[')) {
    do {
      if (!_zelL_identifier(P, &s, &n)) return _zelL_expected(P, P->p, "a name");
    } while (_zelL_take(P, '.') || _zelL_take(P, '/'));
    if (!_zelL_take(P, ']')) return _zelL_expected(P, P->p, "']'");
  } else if (!_zelL_identifier(P, &s, &n)) {
    return _zelL_expected(P, P->p, "a field name");
  }
  if (!skip_values(P, depth)) return false;
  (void)(_zelL_take(P, ';') || _zelL_take(P, ','));
  return true;
}

// A message: "{" fields "}" or "<" fields ">".
static bool skip_message(text_parser *P, int depth) {
  const char open = _zelL_peek(P);
  if (open != '{' && open != '<') return _zelL_expected(P, P->p, "'{' or '<'");
  ++P->p;
  if (!deeper(P, P->p - 1, depth)) return false;
  const char close = open == '{' ? '}' : '>';
  for (;;) {
    const char c = _zelL_peek(P);
    if (P->p >= P->end)
      return _zelL_fail(P, SYNTAX, P->p, "the text ends inside a reserved field's message");
    if (c == close) {
      ++P->p;
      return true;
    }
    if (!skip_field(P, depth + 1)) return false;
  }
}

bool _zelL_skip_reserved(text_parser *P, int depth) { return skip_values(P, depth); }
