#!/bin/sh
# Runs the examples of the README as a reader types them, against a fresh
# sample data set, so that the guide never shows a command or an output that
# the tool has stopped giving.
#
#   readme_examples.sh README MAKE_SAMPLE VERSION PROGRAM...
#
# An example is a fenced block marked `console`. In it, each line that starts
# with "$ " is a command (a line ending in a backslash goes on into the next
# line), and the lines after it, up to the next command or the end of the
# block, are what the command prints on the terminal, standard output and
# standard error as they come: all of it, exactly. An output shown cut ends
# in a line of its own that is just "…": the command must print the lines
# above it first, and more after them. A command shown without lines must
# print nothing.
#
# All the commands of all the blocks run in order in one shell session, as a
# reader types them into one terminal: one bash, at a pseudo-terminal (so
# that every program sees a terminal where the reader's would), in the
# locale C.UTF-8 (a UTF-8 terminal, with every message in English), with
# the working directory and the variables carried from each command to the
# next. It starts in the directory that MAKE_SAMPLE writes (what
# `scripts/show-sample` makes in build/sample), so that an example may use
# the files an earlier one wrote, and with the PROGRAMs (the built zudezuv,
# say) first on PATH under their own names, as the README tells its reader
# to arrange. Each block must end in the directory it began in: an example
# that must change directory says so by doing it in a subshell, `(cd DIR &&
# ...)`, or by going back before its block ends. Colours (the terminal's
# SGR sequences, as jq writes them) are not text and are left out of what is
# compared; the pseudo-terminal passes every other byte as the programs
# wrote it (no CR is added before LF). No command gets input: standard input
# is /dev/null. A fenced block of another kind that starts with "$ " is an
# error: every example has to be checked.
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

# The terminal comes from script (util-linux, in Debian's essential
# bsdutils), the reader's shell is bash.
for tool in script bash timeout; do
  command -v "$tool" >/dev/null || {
    echo "FAILED: the README's examples run in a terminal session: $tool is not installed" >&2
    exit 1
  }
done

work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT
case $work in
*"'"*)
  echo "FAILED: the temporary directory $work holds a quote" >&2
  exit 2
  ;;
esac
mkdir "$work/bin" "$work/examples" || exit 2
for program in "$@"; do
  ln -s "$program" "$work/bin/$(basename "$program")" || exit 2
done
"$make_sample" "$work/sample" || {
  echo "FAILED: $make_sample could not write the sample data set" >&2
  exit 1
}
examples=$work/examples

# Splits the README into examples and writes the session that runs them:
# for example number k, k.sh holds the command, k.out the lines shown after
# it and k.line the README line it starts on; bN.line is the line where
# console block N starts. session.sh runs every command in order, each after
# a mark on the terminal ("\036k\036") that tells where its output starts,
# and writes the working directory at the start and the end of each block
# to bN.start and bN.end. Prints the number of examples, or a message and
# exits 1 on a block it cannot take.
count=$(awk -v dir="$examples" '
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
  # A line of the session that writes the working directory to bN.WHEN.
  function session_pwd(when) {
    printf "printf %%s\\\\n \"$PWD\" >'\''%s/b%d.%s'\''\n", dir, blocks, when > session
  }
  BEGIN { session = dir "/../session.sh" }
  {
    if (!in_block && match($0, /^ *```/)) {
      indent = RLENGTH - 3
      info = substr($0, RLENGTH + 1)
      in_block = 1
      console = (info == "console")
      first = 1
      continued = 0
      if (console) {
        ++blocks
        print FNR > (dir "/b" blocks ".line")
        close(dir "/b" blocks ".line")
        session_pwd("start")
      }
      next
    }
    if (in_block && match($0, /^ *```[ \t]*$/)) {
      if (continued)
        fail("the command goes on past the end of its block")
      if (console && first)
        fail("an empty console block")
      if (console)
        session_pwd("end")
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
      print line > session
    } else if (line ~ /^\$ /) {
      close_example()
      ++k
      print substr(line, 3) > (dir "/" k ".sh")
      printf "" > (dir "/" k ".out")
      print FNR > (dir "/" k ".line")
      close(dir "/" k ".line")
      printf "printf '\''\\036%d\\036'\''\n", k > session
      print substr(line, 3) > session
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
    printf "printf '\''\\036end\\036'\''\n" > session
    close(session)
    print k + 0
  }
' "$readme") || exit 1

if [ "$count" -eq 0 ]; then
  echo "FAILED: $readme has no console examples" >&2
  exit 1
fi

# The session, in a terminal of 80 columns that passes the bytes as written.
# Its standard input is /dev/null: no example may wait for input. script runs
# its command with $SHELL.
limit=300
(cd "$work/sample" &&
  env -u BASH_ENV -u ENV -u LANGUAGE SHELL=/bin/sh TERM=dumb LC_ALL=C.UTF-8 PATH="$work/bin:$PATH" \
    timeout "$limit" script -q -e -c \
    "stty -opost cols 80 rows 24 && exec bash --noprofile --norc '$work/session.sh' </dev/null" \
    "$work/typescript") </dev/null >/dev/null 2>&1
session_status=$?

# Cuts what the terminal showed at the marks: k.actual is what example k
# printed, colours left out.
LC_ALL=C awk -v RS='\036' -v dir="$examples" '
  NR == 1 { next } # what script writes before the session
  NR % 2 == 0 {
    tag = $0
    if (tag == "end")
      printf "" > (dir "/ended")
    next
  }
  tag != "end" {
    text = $0
    gsub(/\033\[[0-9;]*m/, "", text)
    file = dir "/" tag ".actual"
    printf "%s", text > file
    close(file)
  }
' "$work/typescript"

failures=0
if [ ! -f "$examples/1.actual" ]; then
  echo "FAILED: the shell session did not start (status $session_status); the terminal showed:"
  cat "$work/typescript" 2>/dev/null
  exit 1
fi
k=1
while [ "$k" -le "$count" ]; do
  example=$examples/$k
  where="$readme:$(cat "$example.line")"
  shown=$(wc -l <"$example.out")
  if [ ! -f "$examples/ended" ] && [ ! -f "$examples/$((k + 1)).actual" ]; then
    # The last example that started, and the session did not reach its end.
    if [ "$session_status" -eq 124 ]; then
      reason="it ran past the $limit s of the whole session"
    else
      reason="it ended the shell"
    fi
    printf '%s: the session stopped in
  $ %s
(%s): no later example ran
' "$where" \
      "$(cat "$example.sh")" "$reason"
    failures=$((failures + 1))
    break
  fi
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

# Each block ends where it began, so that the next one runs where its reader
# is.
block=1
while [ -f "$examples/b$block.line" ]; do
  if [ -f "$examples/b$block.end" ] && ! cmp -s "$examples/b$block.start" "$examples/b$block.end"; then
    printf '%s:%s: the block leaves the shell in %s, not in %s where it began:' "$readme" \
      "$(cat "$examples/b$block.line")" "$(sed "s|^$work/||" "$examples/b$block.end")" \
      "$(sed "s|^$work/||" "$examples/b$block.start")"
    printf ' change directory in a subshell, (cd DIR && ...), or go back\n'
    failures=$((failures + 1))
  fi
  block=$((block + 1))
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
echo "the README's $count examples print what they show, typed into one shell"
