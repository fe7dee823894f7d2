#!/bin/sh
# Runs the examples of the README against a fresh sample data set, so that
# the guide never shows a command or an output that the tool has stopped
# giving.
#
#   readme_examples.sh README MAKE_SAMPLE VERSION PROGRAM...
#
# An example is a fenced block marked `console`. In it, each line that starts
# with "$ " is a command (a line ending in a backslash goes on into the next
# line), and the lines after it, up to the next command or the end of the
# block, are what the command prints, standard error merged into standard
# output as a terminal shows them: all of it, exactly. An output shown cut
# ends in a line of its own that is just "…": the command must print the
# lines above it first, and more after them. A command shown without lines
# must print nothing.
#
# The commands run in order, each in its own sh, all in one directory made by
# MAKE_SAMPLE (what `scripts/show-sample` makes in build/sample), so that an
# example may use the files an earlier one wrote. The PROGRAMs (the built
# zudezuv, say) come first on PATH under their own names, as the README tells
# its reader to arrange. A fenced block of another kind that starts with "$ "
# is an error: every example has to be checked.
#
# The README's mentions of the package file, zudezuv_X.Y.Z_, must carry
# VERSION.
set -u

if [ $# -lt 4 ]; then
  echo "usage: $0 README MAKE_SAMPLE VERSION PROGRAM..." >&2
  exit 2
fi
readme=$1
make_sample=$2
version=$3
shift 3

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/examples" || exit 2
for program in "$@"; do
  ln -s "$program" "$work/bin/$(basename "$program")" || exit 2
done
"$make_sample" "$work/sample" || {
  echo "FAILED: $make_sample could not write the sample data set" >&2
  exit 1
}

# Splits the README into examples: for example number k, k.sh holds the
# command, k.out the lines shown after it and k.line the README line it
# starts on. Prints the number of examples, or a message and exits 1 on a
# block it cannot take.
count=$(awk -v dir="$work/examples" '
  function close_example() {
    if (k > 0) {
      close(dir "/" k ".sh")
      close(dir "/" k ".out")
    }
  }
  function fail(message) {
    printf "%s:%d: %s\n", FILENAME, FNR, message > "/dev/stderr"
    failed = 1
    exit 1
  }
  {
    if (!in_block && match($0, /^ *```/)) {
      indent = RLENGTH - 3
      info = substr($0, RLENGTH + 1)
      in_block = 1
      console = (info == "console")
      first = 1
      continued = 0
      next
    }
    if (in_block && match($0, /^ *```[ \t]*$/)) {
      if (continued)
        fail("the command goes on past the end of its block")
      if (console && first)
        fail("an empty console block")
      in_block = 0
      next
    }
    if (!in_block)
      next
    line = substr($0, 1, indent) ~ /^ *$/ ? substr($0, indent + 1) : $0
    if (!console) {
      if (first && line ~ /^\$ /)
        fail("a block of commands with output must be marked console to be checked")
      first = 0
      next
    }
    if (continued) {
      print line > (dir "/" k ".sh")
    } else if (line ~ /^\$ /) {
      close_example()
      ++k
      print substr(line, 3) > (dir "/" k ".sh")
      printf "" > (dir "/" k ".out")
      print FNR > (dir "/" k ".line")
      close(dir "/" k ".line")
    } else if (first) {
      fail("a console block must start with a \"$ \" command line")
    } else {
      print line > (dir "/" k ".out")
    }
    continued = (line ~ /\\$/)
    first = 0
  }
  END {
    if (failed)
      exit 1
    if (in_block)
      fail("a fenced block is not closed")
    close_example()
    print k + 0
  }
' "$readme") || exit 1

if [ "$count" -eq 0 ]; then
  echo "FAILED: $readme has no console examples" >&2
  exit 1
fi

failures=0
k=1
while [ "$k" -le "$count" ]; do
  example=$work/examples/$k
  where="$readme:$(cat "$example.line")"
  # stdin from /dev/null: no example may wait for input. The C locale keeps
  # the messages of other tools in English, as the README shows them.
  (cd "$work/sample" && PATH="$work/bin:$PATH" LC_ALL=C timeout 60 sh "$example.sh") \
    </dev/null >"$example.actual" 2>&1
  shown=$(wc -l <"$example.out")
  if [ "$(tail -n 1 "$example.out")" = "…" ]; then
    # Cut: the lines before the "…", and at least one line after them.
    shown=$((shown - 1))
    head -n "$shown" "$example.out" >"$example.expected"
    head -n "$shown" "$example.actual" >"$example.head"
    if ! cmp -s "$example.expected" "$example.head"; then
      printf '%s: the output of\n  $ %s\ndoes not begin with the lines the README shows' "$where" \
        "$(cat "$example.sh")"
      printf ' (spaces at line ends count):\n'
      diff -u "$example.expected" "$example.head" | sed '1,2d'
      failures=$((failures + 1))
    elif [ "$(awk 'END { print NR }' "$example.actual")" -le "$shown" ]; then
      printf '%s: the README shows the output of\n  $ %s\nas cut, but that is all of it: drop the "…"\n' \
        "$where" "$(cat "$example.sh")"
      failures=$((failures + 1))
    fi
  elif ! cmp -s "$example.out" "$example.actual"; then
    if [ "$shown" -eq 0 ]; then
      printf '%s: the README shows no output for\n  $ %s\nbut it printed:\n' "$where" \
        "$(cat "$example.sh")"
      head -n 20 "$example.actual"
    else
      printf '%s: the output of\n  $ %s\nis not what the README shows' "$where" "$(cat "$example.sh")"
      printf ' (spaces at line ends count; an output shown cut ends in a line "…"):\n'
      diff -u "$example.out" "$example.actual" | sed '1,2d' | head -n 40
    fi
    failures=$((failures + 1))
  fi
  k=$((k + 1))
done

# The package file the README tells the reader to install.
stale=$(grep -n -o 'zudezuv_[0-9][0-9.]*_' "$readme" | grep -v ":zudezuv_${version}_\$")
if [ -n "$stale" ]; then
  printf '%s: the package is zudezuv_%s_, not:\n%s\n' "$readme" "$version" "$stale"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "FAILED: the README is stale in $failures places (it has $count examples)"
  exit 1
fi
echo "the README's $count examples print what it shows"
