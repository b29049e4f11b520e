#!/bin/sh
# The folders' dependencies point one way: ui and cli use engine, engine uses
# walk, walk uses platform; inside platform, forms and fs use text. Fails, naming each offending line, when a source includes what
# its folder must not use.
#   sh tests/check_dependencies.sh SOURCE_DIR
cd "${1:-.}" || exit 2
status=0
# forbid FOLDER PATTERN WHY: no source in FOLDER includes a path matching PATTERN.
forbid() {
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($2)" "$1" --include='*.h' --include='*.cpp')
  if [ -n "$hits" ]; then
    printf '%s must not include %s (%s):\n%s\n' "$1/" "$2" "$3" "$hits"
    status=1
  fi
}
forbid engine 'ui/|cli/|platform/forms/' "the engine has no windows and no front end"
forbid walk 'engine/|ui/|cli/|platform/forms/' "the walk lists nothing and knows no front end or windows"
forbid platform 'engine/|ui/|cli/|walk/' "the platform layer is below everything"
forbid platform/text 'platform/fs/|platform/forms/|platform/hash/' "text is the platform's lowest layer"
forbid platform/fs 'platform/forms/' "the file system knows no windows"
forbid platform/memory 'platform/text/|platform/fs/|platform/forms/|platform/hash/' "memory stands on nothing else of the platform"
forbid platform/hash 'platform/forms/' "hashing knows no windows"
forbid cli 'ui/|platform/forms/' "the command line has no windows"
forbid ui 'cli/' "the window program and the command line are separate front ends"
[ $status -eq 0 ] && echo "dependencies point one way"
exit $status
