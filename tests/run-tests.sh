#!/bin/bash
# `make test`'s view of CTest: one short line as each test ends, a failure's output in full,
# the skipped tests with the reason each gave, then CTest's summary; at most 100 characters
# a line outside a failure's output.
#
# Usage: tests/run-tests.sh CTEST-OPTIONS...   (e.g. --preset default -j 8)
# Exits with CTest's status.
set -uo pipefail

WIDTH=100

# short TEXT MAX: TEXT cut to MAX characters with "..." in its middle, keeping its start
# and its end (where a test's case or number is).
short() {
    local text=$1 max=$2
    if [ "${#text}" -le "$max" ]; then
        printf '%s' "$text"
        return
    fi
    local tail=$(((max - 3) / 2))
    local head=$((max - 3 - tail))
    printf '%s...%s' "${text:0:head}" "${text:${#text}-tail}"
}

# skip_reason LOG NAME: the reason a skipped test gave in its output, as CTest's log holds
# it: GoogleTest's message after "Skipped", else the first line that speaks of a skip, else
# its last line.
skip_reason() {
    awk -v want="$2" '
        /^[0-9]+\/[0-9]+ Testing: / {
            name = $0
            sub(/^[0-9]+\/[0-9]+ Testing: /, "", name)
            mine = (name == want)
            next
        }
        mine && !inside && /^Output:$/ { inside = 1; getline; next }
        mine && inside {
            end = sub(/<end of output>$/, "")
            if ($0 != "" || !end) out[++n] = $0
            if (end) { inside = 0; mine = 0 }
        }
        END {
            for (i = 1; i <= n && reason == ""; i++) {
                if (out[i] !~ /: Skipped$/) continue
                for (j = i + 1; j <= n && out[j] !~ /^\[  SKIPPED \]/; j++)
                    reason = reason (reason == "" ? "" : " ") out[j]
            }
            for (i = 1; i <= n && reason == ""; i++)
                if (tolower(out[i]) ~ /skip/ && out[i] !~ /^\[  SKIPPED \]/) reason = out[i]
            for (i = n; i >= 1 && reason == ""; i--)
                if (out[i] ~ /[^ \t]/) reason = out[i]
            gsub(/^[ \t]+|[ \t]+$/, "", reason)
            print (reason == "" ? "(its output gives no reason)" : reason)
        }' "$1"
}

# say TEXT INDENT: TEXT in lines of at most WIDTH characters, cut at spaces, the lines
# after the first indented by INDENT spaces.
say() {
    local text=$1 pad
    pad=$(printf '%*s' "$2" '')
    while [ "${#text}" -gt "$WIDTH" ]; do
        local cut=${text:0:WIDTH+1}
        cut=${cut% *}
        [ "${#cut}" -gt "$2" ] || cut=${text:0:WIDTH}
        printf '%s\n' "$cut"
        text=${text:${#cut}}
        text=$pad${text#"${text%%[! ]*}"}
    done
    printf '%s\n' "$text"
}

# The longest test name, for a column that lines up.
longest=0
while IFS= read -r line; do
    if [[ $line =~ ^\ *Test\ +#[0-9]+:\ (.*)$ ]] && [ "${#BASH_REMATCH[1]}" -gt "$longest" ]; then
        longest=${#BASH_REMATCH[1]}
    fi
done < <(ctest "$@" -N 2>/dev/null)

# Reads CTest's output: a progress line for each result line, the Start lines dropped, the
# rest as it comes, the summary kept for the end.
filter() {
    local project="" summary=() skipped=() section="" line status time rest
    while IFS= read -r line; do
        if [ -n "$section" ] || [[ $line =~ ^[0-9]+%\ tests\ passed ]]; then
            section=${section:-summary}
            if [[ $line == "The following tests did not run:" ]]; then
                section=notrun
            elif [[ $line == "The following tests FAILED:" ]]; then
                section=failed
                summary+=("$line")
            elif [ "$section" = notrun ] && [[ $line =~ ^[[:space:]]*[0-9]+\ -\ (.*)\ \((.*)\)$ ]]; then
                skipped+=("${BASH_REMATCH[2]}"$'\t'"${BASH_REMATCH[1]}")
            elif [ "$section" = failed ] && [[ $line =~ ^[[:space:]]*([0-9]+\ -\ )(.*)\ (\(.*\))$ ]]; then
                rest="  ${BASH_REMATCH[1]}"
                summary+=("$rest$(short "${BASH_REMATCH[2]}" $((WIDTH - ${#rest} - 1 - ${#BASH_REMATCH[3]}))) ${BASH_REMATCH[3]}")
            elif [ "$section" = notrun ] && [ -z "$line" ]; then
                section=summary
            else
                summary+=("$line")
            fi
            continue
        fi
        [[ $line =~ ^\ *Start\ +[0-9]+:\  ]] && continue
        [[ $line =~ ^Internal\ ctest\ changing\ into\ directory ]] && continue
        if [[ $line =~ ^Test\ project\ (.*)$ ]]; then
            project=${BASH_REMATCH[1]}
            say "$line" 4
            continue
        fi
        if [[ $line =~ ^\ *([0-9]+)/([0-9]+)\ Test\ +#[0-9]+:\ (.*)$ ]]; then
            local finished=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]} rest=${BASH_REMATCH[3]}
            # A status that names a regular expression may run on to the next line.
            if ! [[ $rest =~ \ sec$ ]] && IFS= read -r line; then rest+=$line; fi
            [[ $rest =~ ^(.*[^ ])\ \.{3,}(.*)$ ]] || { say "$rest" 4; continue; }
            local name=${BASH_REMATCH[1]}
            rest=${BASH_REMATCH[2]}
            time=""
            if [[ $rest =~ ^(.*[^ ])\ +([0-9.]+)\ sec$ ]]; then
                rest=${BASH_REMATCH[1]}
                time=" ${BASH_REMATCH[2]} s"
            fi
            rest=${rest#"${rest%%[! ]*}"}
            rest=${rest#\*\*\*}
            local detail=""
            case $rest in
            Passed) status=passed ;;
            Skipped) status=skipped ;;
            Timeout) status="timed out" ;;
            Exception:*) status="crashed (${rest#Exception: })" ;;
            "Not Run"*) status="not run" ;;
            Failed*)
                status=FAILED
                detail=${rest#Failed}
                detail=${detail#"${detail%%[! ]*}"}
                ;;
            *) status=$rest ;;
            esac
            local counter
            counter=$(printf '[%*s/%s] ' "${#total}" "$finished" "$total")
            # Room for the usual statuses and times beside the column; a longer status
            # takes its room from the name.
            local column=$longest room=$((WIDTH - ${#counter} - 2 - 9 - 9))
            [ "$column" -le "$room" ] || column=$room
            room=$((WIDTH - ${#counter} - 2 - ${#status} - ${#time}))
            [ "$column" -le "$room" ] || column=$room
            printf '%s%-*s  %s%s\n' "$counter" "$column" "$(short "$name" "$column")" "$status" "$time"
            [ -z "$detail" ] || say "  ctest: $detail" 4
            continue
        fi
        printf '%s\n' "$line"
    done
    if [ "${#skipped[@]}" -gt 0 ]; then
        echo "Skipped, with their reasons:"
        local entry kind name reason
        for entry in "${skipped[@]}"; do
            kind=${entry%%$'\t'*}
            name=${entry#*$'\t'}
            reason=$kind
            if [ "$kind" = Skipped ] && [ -f "$project/Testing/Temporary/LastTest.log" ]; then
                reason=$(skip_reason "$project/Testing/Temporary/LastTest.log" "$name")
            fi
            say "  $(short "$name" $((WIDTH / 2))): $reason" 4
        done
        echo
    fi
    for line in "${summary[@]}"; do
        say "$line" 4
    done
}

ctest "$@" --output-on-failure 2>&1 | filter
status=("${PIPESTATUS[@]}")
[ "${status[0]}" -ne 0 ] || exit "${status[1]}"
exit "${status[0]}"
