# Sourced by the project's scripts: their --help and --version, and a one-line
# usage error for anything else they are not given to take. Call
# script_options "USAGE TEXT" "$@" before the script does anything.

script_versions() {
  local root plugin addon
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  plugin=$(sed -n 's/^#define FLYCUE_VERSION_TEXT "\(.*\)"$/\1/p' "$root/source/FlycueVersion.h")
  addon=$(sed -n 's/^version = "\(.*\)"$/\1/p' "$root/blender/flycue/blender_manifest.toml")
  echo "flycue plug-in $plugin, Blender add-on $addon"
}

script_options() {
  local usage=$1 name
  name=$0
  shift
  for arg in "$@"; do
    case "$arg" in
      -h|--help) printf '%s\n' "$usage"; exit 0 ;;
      --version) echo "$name: $(script_versions)"; exit 0 ;;
      *) echo "$name: unknown argument $(printf '%q' "$arg") (see $name --help)" >&2; exit 2 ;;
    esac
  done
}
