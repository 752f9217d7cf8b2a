#!/usr/bin/env bash
# The real program's answers that need no window: its options, and the one line it
# prints when no window can be opened. Each row runs the binary with a fresh TMPDIR and
# no XDG_RUNTIME_DIR, so that a folder the game makes for itself and leaves behind on
# the way out shows as well.
# Usage: command_line.sh KICKMOOR_EXECUTABLE options|startup [MANUAL_PAGE]
set -uo pipefail
exe=$1
group=$2
manual=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# run NAME EXPECTED_STATUS STDOUT_PATTERN STDERR_PATTERN [VAR=VALUE ...] -- ARGS...
# A pattern is an extended regular expression for the whole output; "" means empty.
run() {
    local name=$1 status=$2 out_pattern=$3 err_pattern=$4
    shift 4
    local unset=() vars=()
    while [ "$1" != "--" ]; do
        if [ "$1" = "-u" ]; then
            unset+=(-u "$2")
            shift
        else
            vars+=("$1")
        fi
        shift
    done
    shift
    local tmp="$work/$name.tmp"
    mkdir -p "$tmp"
    env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS "${unset[@]}" TMPDIR="$tmp" "${vars[@]}" \
        timeout 20 "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err"
    local got=$?
    local problems=()
    [ "$got" = "$status" ] || problems+=("status $got, expected $status")
    check_stream "$work/$name.out" "$out_pattern" stdout
    check_stream "$work/$name.err" "$err_pattern" stderr
    [ -z "$(ls -A "$tmp")" ] || problems+=("left in TMPDIR: $(ls -A "$tmp")")
    if [ ${#problems[@]} -gt 0 ]; then
        failures=$((failures + 1))
        echo "FAIL $name: ${problems[*]}"
        sed 's/^/  stdout: /' "$work/$name.out"
        sed 's/^/  stderr: /' "$work/$name.err"
    else
        echo "ok   $name: $(head -n 1 "$work/$name.out" "$work/$name.err" 2>/dev/null | grep -v '^==>' | grep . | head -n 1)"
    fi
}

# An expected empty stream must be empty; an expected line must be the only line.
check_stream() {
    local file=$1 pattern=$2 label=$3
    if [ -z "$pattern" ]; then
        [ ! -s "$file" ] || problems+=("$label not empty")
        return
    fi
    if [ "$pattern" = "MANY" ]; then
        [ "$(wc -l <"$file")" -gt 3 ] || problems+=("$label is not the help text")
        return
    fi
    [ "$(wc -l <"$file")" = 1 ] || problems+=("$label has $(wc -l <"$file") lines, expected one")
    grep -Eqx -- "$pattern" "$file" || problems+=("$label does not match: $pattern")
}

case "$group" in
options)
    # No display at all: the options must not start the toolkit.
    nodisp=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    run help 0 MANY "" "${nodisp[@]}" -- --help
    run help-short 0 MANY "" "${nodisp[@]}" -- -h
    run version 0 "kickmoor [0-9]+\.[0-9]+\.[0-9]+" "" "${nodisp[@]}" -- --version
    run unknown-option 2 "" "kickmoor: unknown option '--fullscreen' .*" "${nodisp[@]}" -- --fullscreen
    run unknown-short-option 2 "" "kickmoor: unknown option '-x' .*" "${nodisp[@]}" -- -x
    run argument 2 "" "kickmoor: unexpected argument 'tournament' .*" "${nodisp[@]}" -- tournament
    run two-options 2 "" "kickmoor: unexpected argument '--version' .*" "${nodisp[@]}" -- --help --version
    run option-then-unknown 2 "" "kickmoor: unknown option '--bogus' .*" "${nodisp[@]}" -- --version --bogus
    # The help text names both options and the way the game is started.
    grep -q -- '--version' "$work/help.out" && grep -q -- '--help' "$work/help.out" &&
        grep -q '^Usage: kickmoor' "$work/help.out" ||
        { failures=$((failures + 1)); echo "FAIL help: it does not name its options"; }
    # The manual page and the help text give the same options, in the synopsis as in the
    # list: an option added to one and forgotten in the other shows here.
    if [ -n "$manual" ]; then
        before=$failures
        options_of() { grep -oE -- '(^|[^a-z-])--?[a-z]+' | grep -oE -- '--?[a-z]+' | sort -u | tr '\n' ' '; }
        roff=$(sed 's/\\-/-/g' "$manual")
        man_synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH/p' <<<"$roff" | sed 1d | options_of)
        man_list=$(sed -n '/^\.SH OPTIONS/,/^\.SH/p' <<<"$roff" | grep -A1 '^\.TP' | grep -v '^\.TP' |
            options_of)
        help_usage=$(grep '^Usage:' "$work/help.out" | options_of)
        help_list=$(sed -n '/^Options:/,$p' "$work/help.out" | grep -oE '^ +-[^ ].*  ' | options_of)
        for pair in "manual's synopsis:$man_synopsis" "manual's options:$man_list" \
            "help's list:$help_list"; do
            if [ "${pair#*:}" != "$help_usage" ] || [ -z "$help_usage" ]; then
                failures=$((failures + 1))
                echo "FAIL manual-and-help: the ${pair%%:*} gives '${pair#*:}', the help's usage '$help_usage'"
            fi
        done
        [ "$failures" -gt "$before" ] || echo "ok   manual-and-help: both give $help_usage"
    fi
    ;;
startup)
    # An X display that nothing serves: the X library's reason names it.
    unreachable="kickmoor: cannot open a window: no display could be reached: could not connect to display :99999\."
    run unreachable-display 1 "" "$unreachable" -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=:99999 --
    # The same line and nothing more in any locale: Qt 6.8 warns in four lines of its own
    # where the environment gives no UTF-8 character type (none at all, as a fresh root or
    # a service has; C; POSIX; one that is not installed).
    nolocale=(-u LANG -u LC_ALL -u LC_CTYPE -u LC_COLLATE -u LC_MESSAGES -u LC_MONETARY
        -u LC_NUMERIC -u LC_TIME -u LC_PAPER -u LC_NAME -u LC_ADDRESS -u LC_TELEPHONE
        -u LC_MEASUREMENT -u LC_IDENTIFICATION)
    for setting in none LC_ALL=C LANG=POSIX LANG=xx_XX.UTF-8; do
        given=()
        [ "$setting" = none ] || given=("$setting")
        run "unreachable-display-locale-${setting//[=.]/-}" 1 "" "$unreachable" \
            -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY "${nolocale[@]}" "${given[@]}" DISPLAY=:99999 --
    done
    # A platform plugin that is not installed: named, with the ones that are.
    run missing-plugin 1 "" \
        "kickmoor: cannot open a window: the platform plugin \"kickmoor-no-such-plugin\" could not be loaded: it is not installed \(installed: .*xcb.*\)\." \
        -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=kickmoor-no-such-plugin --
    # Both at once: the plugin asked for is the reason, not the display.
    run missing-plugin-with-display 1 "" \
        "kickmoor: cannot open a window: the platform plugin \"kickmoor-no-such-plugin\" could not be loaded: it is not installed .*" \
        -u WAYLAND_DISPLAY DISPLAY=:99999 QT_QPA_PLATFORM=kickmoor-no-such-plugin --
    # Nothing to try at all.
    run no-display-variable 1 "" "kickmoor: no display: DISPLAY is not set\..*" \
        -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM --
    ;;
*)
    echo "usage: command_line.sh EXE options|startup" >&2
    exit 2
    ;;
esac
[ "$failures" = 0 ] || { echo "command_line: $failures failed"; exit 1; }
echo "command_line: $group passed"
