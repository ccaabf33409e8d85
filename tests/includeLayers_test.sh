#!/usr/bin/env bash
# Includes run down the house, never up and never sideways. The layers, lowest first:
#
#   platform < kit < settings < engine < singleplayer, multiplayer < options < shell
#            < plugin, tools < tests, bench
#
# A file may include the files of its own folder and those of any folder in a lower layer; two folders
# of one layer never include each other. platform stands in for the system's services; kit is what
# every subsystem's windows share (dialog base, widgets, pictures, texts, messages, the main window's
# services); settings, the engine's launcher, single-player, multiplayer and the options are the
# subsystems; the shell (main window and start-up) stands on all of them. The plug-in and the tools are
# programs of their own beside the menu, and the tests and benchmarks sit on top of everything.
#
# LAYERS below is where the order is kept: a new folder of sources gets its place there, or this test
# fails. Includes are read as the compiler reads them from the source root ("folder/file.h"); a name
# without a folder is the including file's own folder's (the sources' include path holds no other
# folder of headers), and a ".." would walk around the rule, so it is refused.
#
#   includeLayers_test.sh <source folder>

LAYERS=(
  "platform"
  "kit"
  "settings"
  "engine"
  "singleplayer multiplayer"
  "options"
  "shell"
  "plugin tools"
  "tests bench"
)

set -u

# Prints one line per include that breaks the order in the tree at $1; returns 1 when there is one.
checkTree() {
  local root=$1
  local -A rank=()
  local i folder
  for i in "${!LAYERS[@]}"; do
    for folder in ${LAYERS[$i]}; do rank[$folder]=$i; done
  done

  local broken=0 dir name
  for dir in "$root"/*/; do
    name=$(basename "$dir")
    # A build folder inside the sources holds generated code of every layer.
    [[ -e $dir/CMakeCache.txt ]] && continue
    if [[ -z ${rank[$name]+x} ]]; then
      if [[ -n $(find "$dir" \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print -quit) ]]; then
        echo "$name/: a folder of sources without a layer; give it its place in LAYERS"
        broken=1
      fi
      continue
    fi
    local file line target top
    local pattern='^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]+)[">]'
    while IFS= read -r -d '' file; do
      while IFS= read -r line; do
        [[ $line =~ $pattern ]] || continue
        target=${BASH_REMATCH[2]}
        if [[ $target == *..* ]]; then
          echo "${file#"$root"/}:${line%%:*}: includes $target: a path with .. walks around the layers"
          broken=1
          continue
        fi
        [[ $target == */* ]] || continue
        top=${target%%/*}
        [[ -n ${rank[$top]+x} ]] || continue  # a system header, such as <sys/stat.h>
        [[ $top == "$name" ]] && continue
        if ((rank[$top] >= rank[$name])); then
          local way="up"
          ((rank[$top] == rank[$name])) && way="sideways"
          echo "${file#"$root"/}:${line%%:*}: includes $target: $name/ runs $way to $top/"
          broken=1
        fi
      done < <(grep -nE '^\s*#\s*include\s*["<][^">]+[">]' "$file")
    done < <(find "$dir" \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0)
  done
  return $broken
}

# The check itself, on small trees that hold one fault each (or none): a check that finds nothing
# anywhere would pass the real tree too.
selfCheck() {
  local scratch
  scratch=$(mktemp -d) || return 1
  # case: expected result (0 clean, 1 broken) | file | its include
  local -a cases=(
    "0|settings/profile.h|#include \"kit/menuDialog.h\""
    "0|shell/main.cpp|#include \"multiplayer/multiplayer_lobby.h\""
    "0|kit/widgets.cpp|#include \"kit/pictureLoad.h\""
    "0|kit/widgets.cpp|#include <sys/stat.h>"
    "0|kit/widgets.cpp|#include \"widgets.h\""
    "0|tests/kit/x_test.cpp|  #  include \"shell/main.h\""
    "1|kit/menuDialog.cpp|#include \"shell/skin.h\""
    "1|settings/profile.cpp|#include \"singleplayer/progressCode.h\""
    "1|engine/exec.cpp|  #  include <shell/main.h>"
    "1|singleplayer/mapinfo.cpp|#include \"multiplayer/ip.h\""
    "1|platform/fileOps.h|#include \"../shell/main.h\""
    "1|shell/main.cpp|#include \"tests/support/testSupport.h\""
    "1|extra/new.cpp|#include \"platform/fileOps.h\""
  )
  local failed=0 c expected file include tree n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r expected file include <<<"$c"
    tree=$scratch/$((n++))
    mkdir -p "$tree/$(dirname "$file")" "$tree/build"
    printf '// a file\n%s\n' "$include" >"$tree/$file"
    # A build folder is passed over whatever it includes.
    touch "$tree/build/CMakeCache.txt"
    printf '#include "shell/main.h"\n' >"$tree/build/moc.cpp"
    checkTree "$tree" >/dev/null
    if (($? != expected)); then
      echo "the check itself is wrong: $file with '$include' should $( ((expected)) && echo fail || echo pass)"
      failed=1
    fi
  done
  rm -rf "$scratch"
  return $failed
}

root=${1:?usage: includeLayers_test.sh <source folder>}
selfCheck || exit 1
checkTree "$root" || exit 1
echo "every include runs down the layers"
