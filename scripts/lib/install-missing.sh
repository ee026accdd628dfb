# shellcheck shell=bash
# Sourced by the scripts that install what they need.
#
# install_missing <package>...: installs those of the Debian packages that are not installed yet.
# A package of another architecture is named with it (wine32:i386); the architecture is added to
# dpkg first. apt-get needs root (CI runs as root); anyone else is told what is missing and the
# call fails.

# package_installed <package>: whether dpkg has it installed (not only its configuration files).
package_installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

install_missing() {
  local missing=() architectures=() package
  for package in "$@"; do
    package_installed "$package" && continue
    missing+=("$package")
    case "$package" in *:*) architectures+=("${package#*:}") ;; esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null || ! command -v dpkg >/dev/null; then
    echo "missing: ${missing[*]} (Debian packages; install them, or their equivalents)" >&2
    return 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing: ${missing[*]}; as root: apt-get install ${missing[*]}" >&2
    return 1
  fi
  local architecture
  for architecture in "${architectures[@]}"; do
    if [ "$architecture" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
      echo "adding the $architecture architecture to dpkg"
      dpkg --add-architecture "$architecture"
    fi
  done
  echo "installing: ${missing[*]}"
  if ! apt-get update -qq ||
    ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
    echo "could not install: ${missing[*]}" >&2
    return 1
  fi
}

# install_for_commands <command>=<package>...: installs the packages whose commands are not found
# (a command may be a path, as /usr/bin/time), so that a command installed some other way is used
# as it is. Fails, naming them, when commands are still missing afterwards.
install_for_commands() {
  local packages=() pair
  for pair in "$@"; do
    command -v "${pair%%=*}" >/dev/null || packages+=("${pair#*=}")
  done
  [ ${#packages[@]} -eq 0 ] && return 0
  install_missing "${packages[@]}" || return 1
  local still=()
  for pair in "$@"; do
    command -v "${pair%%=*}" >/dev/null || still+=("${pair%%=*} (package ${pair#*=})")
  done
  if [ ${#still[@]} -gt 0 ]; then
    echo "missing commands: ${still[*]}" >&2
    return 1
  fi
}
