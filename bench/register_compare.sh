#!/usr/bin/env bash
# Instructions of one registration in zel against libprotobuf's DescriptorPool
# on real descriptor sets: those protoc makes, with their imports, from the
# .proto files of Debian's grpc-proto and golang-gitaly-proto-dev (apt-get
# install grpc-proto golang-gitaly-proto-dev valgrind). zel_register decodes
# the set and registers its files; libprotobuf's count is taken twice: parsing
# the set and BuildFile of every file (the same work), and BuildFile alone.
# Prints one line per set and the total, with zel's instructions as a
# fraction of each.
#
#   bench/register_compare.sh [BUILD_DIR]   (default build/release, which
#                                            must hold bench/zel_register_cost)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cost=$build/bench/zel_register_cost
grpc=/usr/share/grpc-proto
gitaly=/usr/share/gocode/src/gitlab.com/gitlab-org/gitaly-proto
for tool in protoc valgrind; do
  command -v $tool >/dev/null || { echo "register_compare: $tool not found" >&2; exit 1; }
done
[ -x "$cost" ] || { echo "register_compare: $cost not built" >&2; exit 1; }
[ -d $grpc ] && [ -d $gitaly ] || { echo "register_compare: install grpc-proto and golang-gitaly-proto-dev" >&2; exit 1; }

work=$build/register_compare
mkdir -p "$work"
# service_config.proto and the meshca config import files that the packages
# do not ship (google/rpc, envoy).
(cd $grpc && find grpc -name '*.proto' | grep -v -e service_config -e meshca | sort) >"$work/grpc.list"
(cd $gitaly && ls ./*.proto | sort) >"$work/gitaly.list"
# shellcheck disable=SC2046
protoc --include_imports --descriptor_set_out="$work/grpc.pb" -I$grpc -I/usr/include $(cat "$work/grpc.list")
# shellcheck disable=SC2046
(cd $gitaly && protoc --include_imports --descriptor_set_out="$OLDPWD/$work/gitaly.pb" -I. -I/usr/include $(cat "$OLDPWD/$work/gitaly.list"))

# Instructions of the function named $1 when $cost runs with the rest.
instructions() {
  local function=$1; shift
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" --toggle-collect="$function" \
    "$cost" "$@" >/dev/null 2>"$work/callgrind.log"
  sed -n 's/^summary: *//p' "$work/callgrind.out"
}

ratio() { echo "$1 / $2" | bc -l; }
total_zel=0 total_ref=0 total_build=0
printf '%-8s %8s %12s %18s %7s %16s %7s\n' set bytes zel "parse + BuildFile" ratio "BuildFile alone" ratio
for name in grpc gitaly; do
  set_file=$work/$name.pb
  zel=$(instructions zel_register_cost_measured "$set_file")
  ref=$(instructions libprotobuf_register_cost_measured --libprotobuf "$set_file")
  build=$(instructions libprotobuf_build_cost_measured --libprotobuf "$set_file")
  total_zel=$((total_zel + zel)) total_ref=$((total_ref + ref)) total_build=$((total_build + build))
  printf '%-8s %8d %12d %18d %7.2f %16d %7.2f\n' $name "$(stat -c %s "$set_file")" "$zel" "$ref" \
    "$(ratio "$zel" "$ref")" "$build" "$(ratio "$zel" "$build")"
done
printf '%-8s %8s %12d %18d %7.2f %16d %7.2f\n' total - $total_zel $total_ref "$(ratio $total_zel $total_ref)" \
  $total_build "$(ratio $total_zel $total_build)"
