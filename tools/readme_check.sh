#!/bin/sh
# The README's first C example is the body of examples/write_read.c's run(),
# which CTest builds and runs (example_write_read): the README shows code
# that compiles and does what it says, and no -1 length, which would put a
# text's terminating zero on the wire, in any example.
#
# usage: readme_check.sh SOURCE_DIR
set -u
src=$1
failures=0
shown=$(awk '/^```c$/ { inside = 1; next } /^```$/ { if (inside) exit } inside' "$src/README.md")
built=$(awk '/From here to the end of the function/ { inside = 1; next }
             /^  return 0;$/ { if (inside) exit } inside' "$src/examples/write_read.c" | sed 's/^  //')
if [ -z "$shown" ] || [ "$shown" != "$built" ]; then
  echo "FAILED: the README's C example differs from examples/write_read.c:"
  printf '%s\n' "$shown" > /tmp/readme_check_shown.$$
  printf '%s\n' "$built" > /tmp/readme_check_built.$$
  diff /tmp/readme_check_shown.$$ /tmp/readme_check_built.$$
  rm -f /tmp/readme_check_shown.$$ /tmp/readme_check_built.$$
  failures=$((failures + 1))
fi
# A text set with length -1 carries its zero onto the wire: no code block of
# the README and no example does that (the README's prose says why -1 exists).
if awk '/^```/ { inside = !inside; next } inside' "$src/README.md" | cat - "$src"/examples/*.c "$src"/examples/*.cpp |
   grep -n 'zel_wmessage_string([^;]*, *-1)'; then
  echo "FAILED: an example passes length -1"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "README example: matches examples/write_read.c"
[ "$failures" -eq 0 ]
