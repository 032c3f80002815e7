#!/usr/bin/env bash
# Fails when a file includes from a folder above its own. The folders are layers, lowest first;
# a file may include from its own folder and from those listed before it. The server stands beside
# the game: it may use engine/ and core/ only; inside it every file sits in one of its layer folders,
# and services/ and storage/ never see the transport: a file there that includes Boost fails too.
#   bash scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

game_layers=(engine core ui table flow input menus online app tools)
server_layers=(server/storage server/services server/http server/program)

# allowed[FOLDER] = the folders its files may include from (space-separated, with spaces around).
declare -A allowed
below=" "
for layer in "${game_layers[@]}"; do
    below+="$layer "
    allowed[$layer]="$below"
done
below=" engine core "
for layer in "${server_layers[@]}"; do
    below+="$layer "
    allowed[$layer]="$below"
done
# The server layers that must not include Boost (the transport's library).
boost_free=(server/storage server/services)

# The layer of an include path or a file: its longest listed folder prefix.
layer_of() {
    local path="$1" best=""
    for layer in "${!allowed[@]}"; do
        if [[ "$path" == "$layer/"* && ${#layer} -gt ${#best} ]]; then best="$layer"; fi
    done
    printf '%s' "$best"
}

status=0
while IFS= read -r file; do
    # No server file stays flat: it belongs in the layer whose services it needs.
    if [[ "$file" == server/* && "$file" != server/*/* ]]; then
        echo "$file: a server file outside the layer folders (${server_layers[*]})"
        status=1
        continue
    fi
    own="$(layer_of "$file")"
    [ -n "$own" ] || continue
    for layer in "${boost_free[@]}"; do
        [ "$own" = "$layer" ] || continue
        while IFS=: read -r line included; do
            echo "$file:$line: includes <$included>; $own/ never includes Boost (the transport's)"
            status=1
        done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]boost/[^>"]+' "$file" \
                 | sed -E 's/^([0-9]+):.*[<"](boost\/.*)$/\1:\2/')
    done
    while IFS=: read -r line included; do
        target="$(layer_of "$included")"
        # Includes of folders outside the layers (tests/, system headers) are not ours to order.
        if [ -z "$target" ]; then
            top="${included%%/*}"
            case " ${game_layers[*]} server tests bench " in
                *" $top "*) ;;
                *) continue ;;
            esac
            target="$top"
        fi
        if [ "$target" = server ]; then
            echo "$file:$line: includes \"$included\", a flat server/ path; server files live in its layer folders"
            status=1
        elif [[ "${allowed[$own]}" != *" $target "* ]]; then
            echo "$file:$line: includes \"$included\" from $target/, above $own/"
            status=1
        fi
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+"' "$file" \
             | sed -E 's/^([0-9]+):.*"([^"]+)"/\1:\2/')
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.h.in' 2>/dev/null || find . -name '*.h' -o -name '*.cpp')

if [ "$status" -eq 0 ]; then echo "check-layers: every include points down"; fi
exit "$status"
