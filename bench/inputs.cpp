// The inputs every case shares: build-time descriptor sets, the 1 KB record
// as plain values and as bytes, and the digests decoders are checked with.
#include <cstdio>
#include <cstring>

#include "bench.h"
#include "record.pb.h"
#include "wide.pb.h"

namespace zelbench {

std::vector<Case> &cases() {
  static std::vector<Case> all;
  return all;
}

std::vector<std::string (*)()> &finishers() {
  static std::vector<std::string (*)()> all;
  return all;
}

std::vector<std::string (*)()> &last_finishers() {
  static std::vector<std::string (*)()> all;
  return all;
}

std::string read_file(const std::string &path) {
  std::string bytes;
  FILE *file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

const std::string &descriptor_set_bytes() {
  static const std::string bytes = read_file(ZEL_BENCH_DATA_DIR "/descriptor_set.pb");
  return bytes;
}

const std::string &schema_set_bytes() {
  static const std::string bytes = read_file(ZEL_BENCH_DATA_DIR "/bench_schema.pb");
  return bytes;
}

namespace {

RecordValues make_record_values() {
  RecordValues v;
  v.id = 0x1234'5678'9aLL;
  v.name = "zel benchmark record #0001";
  v.score = 3.14159265358979;
  v.active = true;
  // Mixed varint widths: one, two and three bytes.
  for (int i = 0; i < 120; ++i) v.samples.push_back((i * i * 37 + i) % 70000);
  for (int i = 0; i < 10; ++i) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "tag-%02d-%s", i, i % 2 ? "alpha" : "bravo");
    v.tags.push_back(tag);
  }
  for (int i = 0; i < 20; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "p%02d", i);
    v.points.push_back(PointValues{-37 * i, 1001 * i, label});
  }
  v.origin = PointValues{-1, 1, "origin"};
  for (int i = 0; i < 64; ++i) v.blob.push_back(static_cast<char>(i * 5));
  v.stamp = 0x0123'4567'89ab'cdefULL;
  for (int i = 0; i < 16; ++i) v.weights.push_back(0.5 + i * 0.25);
  v.flags = 0xf00d;
  v.kind = zelbench::KIND_GATEWAY;
  return v;
}

std::string make_record_bytes() {
  const RecordValues &v = record_values();
  zelbench::Record m;
  m.set_id(v.id);
  m.set_name(v.name);
  m.set_score(v.score);
  m.set_active(v.active);
  for (int32_t s : v.samples) m.add_samples(s);
  for (const std::string &t : v.tags) m.add_tags(t);
  for (const PointValues &p : v.points) {
    zelbench::Point *q = m.add_points();
    q->set_x(p.x);
    q->set_y(p.y);
    q->set_label(p.label);
  }
  m.mutable_origin()->set_x(v.origin.x);
  m.mutable_origin()->set_y(v.origin.y);
  m.mutable_origin()->set_label(v.origin.label);
  m.set_blob(v.blob);
  m.set_stamp(v.stamp);
  for (double w : v.weights) m.add_weights(w);
  m.set_flags(v.flags);
  m.set_kind(static_cast<zelbench::Kind>(v.kind));
  return m.SerializeAsString();
}

}  // namespace

const RecordValues &record_values() {
  static const RecordValues values = make_record_values();
  return values;
}

int64_t wide_value(int32_t index) { return int64_t{index} * 1000 + 7; }

const std::string &wide_bytes() {
  static const std::string bytes = [] {
    zelbench::Wide wide;
    const google::protobuf::Reflection *r = wide.GetReflection();
    const google::protobuf::Descriptor *type = wide.GetDescriptor();
    for (int32_t i = 0; i < kWideFields; i += 2) r->SetInt64(&wide, type->field(i), wide_value(i));
    return wide.SerializeAsString();
  }();
  return bytes;
}

const std::string &runs_bytes() {
  static const std::string bytes = [] {
    zelbench::Runs runs;
    for (int32_t i = 0; i < kRunLength; ++i) {
      runs.add_reals(i + 0.5);
      runs.add_integers(int64_t{i} * 977);
    }
    return runs.SerializeAsString();
  }();
  return bytes;
}

const std::string &record_bytes() {
  static const std::string bytes = make_record_bytes();
  return bytes;
}

void Digest::add_bytes(const char *p, size_t len) {
  add(len);
  for (size_t i = 0; i < len; ++i) add(static_cast<unsigned char>(p[i]));
}

void Digest::add_real(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  add(bits);
}

std::string Digest::str() const {
  char text[64];
  std::snprintf(text, sizeof text, "%016llx/%llu", static_cast<unsigned long long>(h),
                static_cast<unsigned long long>(n));
  return text;
}

static void digest_point(Digest &d, const PointValues &p) {
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p.x)));
  d.add(static_cast<uint64_t>(static_cast<int64_t>(p.y)));
  d.add_bytes(p.label.data(), p.label.size());
}

Digest record_digest(const RecordValues &v) {
  Digest d;
  d.add(static_cast<uint64_t>(v.id));
  d.add_bytes(v.name.data(), v.name.size());
  d.add_real(v.score);
  d.add(v.active);
  for (int32_t s : v.samples) d.add(static_cast<uint64_t>(static_cast<int64_t>(s)));
  for (const std::string &t : v.tags) d.add_bytes(t.data(), t.size());
  for (const PointValues &p : v.points) digest_point(d, p);
  digest_point(d, v.origin);
  d.add_bytes(v.blob.data(), v.blob.size());
  d.add(v.stamp);
  for (double w : v.weights) d.add_real(w);
  d.add(v.flags);
  d.add(static_cast<uint64_t>(static_cast<int64_t>(v.kind)));
  return d;
}

void WalkSum::real(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  ++elements;
  reals += bits;
}

std::string WalkSum::str() const {
  char text[160];
  std::snprintf(text, sizeof text, "fields %llu elements %llu integers %llx text %llu reals %llx",
                static_cast<unsigned long long>(fields), static_cast<unsigned long long>(elements),
                static_cast<unsigned long long>(integers),
                static_cast<unsigned long long>(text_bytes), static_cast<unsigned long long>(reals));
  return text;
}

}  // namespace zelbench
