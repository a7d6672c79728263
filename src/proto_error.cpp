// The registry's error slot: each thread's pending failure per registry,
// with its detail, and the texts that name an unknown type.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "proto.h"

namespace {

constexpr size_t ERROR_DETAIL_SIZE = 256;

// One registry's pending failure on one thread.
struct error_slot {
  const zel_registry *registry;    // null: the slot is free
  uint64_t serial;                 // the registry's serial when the failure was set
  const char *text;                // static text, never "" while the slot is in use
  uint64_t stamp;                  // when it was last set, to find the oldest
  char detail[ERROR_DETAIL_SIZE];  // "" when the failure has no detail
};

// The calling thread's pending failures. Trivial and zero-initialised, so a
// thread pays nothing until it first fails, and nothing is left to release
// when it ends.
struct error_table {
  int32_t used;    // slots in use: a thread without failures answers at once
  uint64_t clock;  // stamps handed out so far
  error_slot slots[ZEL_ERROR_SLOTS];
};

constinit thread_local error_table errors{};

}  // namespace

// The calling thread's slot for `registry`, or null. A slot left by a deleted
// registry at the same address has another serial and is freed on the way.
static error_slot *find_error(const zel_registry *registry) {
  if (errors.used == 0) return nullptr;
  for (error_slot &slot : errors.slots) {
    if (slot.registry != registry) continue;
    if (slot.serial == registry->serial) return &slot;
    slot.registry = nullptr;
    --errors.used;
  }
  return nullptr;
}

static void release_error(error_slot *slot) {
  slot->registry = nullptr;
  --errors.used;
}

// The slot that receives a new failure on `registry`: its own, else a free
// one, else the one whose failure is oldest.
static error_slot *take_error(const zel_registry *registry, const char *text) {
  error_slot *slot = find_error(registry);
  if (slot == nullptr) {
    slot = &errors.slots[0];
    for (error_slot &candidate : errors.slots) {
      if (candidate.registry == nullptr) {
        slot = &candidate;
        break;
      }
      if (candidate.stamp < slot->stamp) slot = &candidate;
    }
    if (slot->registry == nullptr) ++errors.used;
    slot->registry = registry;
    slot->serial = registry->serial;
  }
  slot->text = text;
  slot->stamp = ++errors.clock;
  slot->detail[0] = '\0';
  return slot;
}

void _zelP_set_error(zel_registry *registry, const char *text) {
  if (registry == nullptr) return;
  if (text[0] != '\0') {
    take_error(registry, text);
  } else if (error_slot *slot = find_error(registry)) {
    release_error(slot);
  }
}

void _zelP_set_error_detail(zel_registry *registry, const char *text, const char *format, ...) {
  if (registry == nullptr) return;
  if (text[0] == '\0') return _zelP_set_error(registry, text);
  error_slot *slot = take_error(registry, text);
  va_list args;
  va_start(args, format);
  // A longer detail is cut to the slot on purpose: its length is not needed.
  (void)std::vsnprintf(slot->detail, sizeof slot->detail, format, args);
  va_end(args);
}

const char *zel_error(zel_registry *registry) {
  if (registry == nullptr) return "";
  error_slot *slot = find_error(registry);
  if (slot == nullptr) return "";
  const char *text = slot->text;
  release_error(slot);
  return text;
}

// Reading the detail leaves the failure pending: a caller may read it and
// then the text, and only zel_error clears the failure.
const char *zel_error_detail(zel_registry *registry) {
  if (registry == nullptr) return "";
  const error_slot *slot = find_error(registry);
  if (slot == nullptr) return "";
  if (slot->detail[0] == '\0') return slot->text;
  // The slot is overwritten by the thread's next failure on this registry,
  // so the detail is copied out to a buffer of its own.
  static constinit thread_local char detail[ERROR_DETAIL_SIZE] = {};
  std::memcpy(detail, slot->detail, sizeof detail);
  return detail;
}

namespace {

// The registered message types whose full name ends in "." + name.
struct name_suffix {
  const char *name;
  size_t length;
  const char *match;  // the first such type
  int32_t matches;
};

}  // namespace

static void match_suffix(void *value, void *ud) {
  auto *want = static_cast<name_suffix *>(ud);
  const char *key = static_cast<const message_def *>(value)->key;
  const size_t n = std::strlen(key);
  if (n > want->length && key[n - want->length - 1] == '.' &&
      std::memcmp(key + n - want->length, want->name, want->length) == 0) {
    if (want->matches++ == 0) want->match = key;
  }
}

void _zelP_type_not_found(zel_registry *registry, const char *text, const char *type_name) {
  name_suffix want{type_name, std::strlen(type_name), nullptr, 0};
  if (want.length > 0) _zelM_sp_foreach_ud(registry->messages, match_suffix, &want);
  if (want.matches == 1) {
    _zelP_set_error_detail(registry, text, "%s: no message type '%s' (did you mean '%s'?)", text,
                           type_name, want.match);
  } else {
    _zelP_set_error_detail(registry, text, "%s: no message type '%s'", text, type_name);
  }
}
