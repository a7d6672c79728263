// The pieces the JSON printer and parser share (json.h): which messages are
// well-known types, map entries, civil dates.
#include "json.h"

#include <cstring>

// Recognition goes by names alone: a type's full name picks its well-known kind, and a map field
// is told by how its entry type's name derives from the outer type and the field. The date pair
// are inverses that count years from 1 March in 400-year eras. Nothing here keeps state between
// calls.
static constexpr char WKT_PREFIX[] = "google.protobuf.";
static constexpr size_t WKT_PREFIX_LEN = sizeof WKT_PREFIX - 1;

uint8_t _zelJ_wkt(const message_def *type) {
  static constexpr struct {
    const char *name;
    size_t length;
    uint8_t kind;
  } KINDS[] = {
      {"Any", 3, WKT_ANY},
      {"Timestamp", 9, WKT_TIMESTAMP},
      {"Duration", 8, WKT_DURATION},
      {"FieldMask", 9, WKT_FIELD_MASK},
      {"Struct", 6, WKT_STRUCT},
      {"Value", 5, WKT_VALUE},
      {"ListValue", 9, WKT_LIST_VALUE},
      {"Empty", 5, WKT_EMPTY},
      {"DoubleValue", 11, WKT_DOUBLE_VALUE},
      {"FloatValue", 10, WKT_FLOAT_VALUE},
      {"Int64Value", 10, WKT_INT64_VALUE},
      {"UInt64Value", 11, WKT_UINT64_VALUE},
      {"Int32Value", 10, WKT_INT32_VALUE},
      {"UInt32Value", 11, WKT_UINT32_VALUE},
      {"BoolValue", 9, WKT_BOOL_VALUE},
      {"StringValue", 11, WKT_STRING_VALUE},
      {"BytesValue", 10, WKT_BYTES_VALUE},
  };
  const char *key = type->key;
  if (key[0] != 'g' || std::memcmp(key, WKT_PREFIX, WKT_PREFIX_LEN) != 0) return WKT_NONE;
  key += WKT_PREFIX_LEN;
  // The whole rest of the name must match, so a nested name such as "Struct.FieldsEntry" gives
  // WKT_NONE.
  const size_t length = std::strlen(key);
  // Every message is looked up here: the length and first letter settle
  // most names before any comparison of the rest.
  for (const auto &kind : KINDS) {
    if (kind.length == length && kind.name[0] == key[0] &&
        std::memcmp(key, kind.name, length) == 0) {
      return kind.kind;
    }
  }
  return WKT_NONE;
}

bool _zelJ_is_null_enum(const enum_def *type) {
  return type != nullptr && std::strcmp(type->key, "google.protobuf.NullValue") == 0;
}

// Field "my_map" of "a.B" needs an entry type keyed "a.B.MyMapEntry". The outputs are written
// before the last checks, so use them only when this returns true.
bool _zelJ_map_entry(const message_def *outer, const field_def *field, const field_def **key,
                     const field_def **value) {
  if (field->type != TYPE_MESSAGE || !_zelP_is_repeated(field->label) ||
      field->message_type == nullptr || field->message_type->field_count != 2 ||
      field->is_extension) {
    return false;
  }
  const message_def *entry = field->message_type;
  const size_t outer_len = std::strlen(outer->key);
  const char *name = entry->key;
  // The dot keeps outer "a.B" from matching an entry under "a.Bc".
  if (std::strncmp(name, outer->key, outer_len) != 0 || name[outer_len] != '.') return false;
  name += outer_len + 1;
  bool cap = true;
  for (const char *c = field->name; *c != '\0'; ++c) {
    if (*c == '_') {
      cap = true;
      continue;
    }
    const char want = cap && *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    // An entry name that runs out early stops here, since its terminating zero never equals a
    // wanted character.
    if (*name++ != want) return false;
    cap = false;
  }
  if (std::strcmp(name, "Entry") != 0) return false;
  *key = _zelP_field_by_number(entry, 1);
  *value = _zelP_field_by_number(entry, 2);
  return *key != nullptr && *value != nullptr && std::strcmp((*key)->name, "key") == 0 &&
         std::strcmp((*value)->name, "value") == 0;
}

// Howard Hinnant's civil-date algorithms, exact over the whole int64 range
// that timestamps take.
int64_t _zelJ_days_from_civil(int64_t year, int32_t month, int32_t day) {
  // January and February count with the year before, which puts a leap day last in its year.
  year -= month <= 2;
  // Division truncates toward zero, so the -399 makes it round down: year -1 falls in era -1 with
  // yoe 399.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the days from 0000-03-01 to 1970-01-01. For 1970-01-01: era 4, yoe 369, doy 306, doe
  // 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void _zelJ_civil_from_days(int64_t days, int64_t *year, int32_t *month, int32_t *day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes the leap days out before dividing by 365. On the era's last day, 146096, this is 145999
  // / 365 = 399; without the final term it would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0: doy 306 gives 10, which is January, so the year goes up by one
  // below.
  const int64_t mp = (5 * doy + 2) / 153;
  *day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  *month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  *year = yoe + era * 400 + (*month <= 2);
}
