#!/usr/bin/env bash
# Builds the Debian package of a build into a temporary folder and checks it without
# installing it: its name and control fields, its file list, that every program in it finds
# its libraries and the installed help lookup finds the pages, and that lintian reports no
# error or warning.
# Usage: debpackagetest.sh <build dir> <source dir> <version> <help lookup probe>
set -euo pipefail
build=$1 source=$2 version=$3 probe=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
fi
deb="$work/cpack/orvanta_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/cpack")"

# Control fields: the libraries found by the scan and the ones loaded at run time.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == orvanta ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "no Maintainer or Description"
depends=", $(field Depends),"
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6keychain1 libqt6svg6 \
    libsecret-1-0 ca-certificates; do
  [[ $depends == *", $package"[\ ,]* ]] || fail "Depends lacks $package:$depends"
done
[[ $(field Recommends) == *gnome-keyring* ]] || fail "Recommends has no Secret Service provider"

# File list: what must be there, and nothing outside the places a package of ours installs to.
dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
expected=(./usr/bin/orvanta ./usr/bin/orvanta-ftp
  ./usr/share/applications/org.orvanta.Orvanta.desktop
  ./usr/share/metainfo/org.orvanta.Orvanta.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/org.orvanta.Orvanta.svg
  ./usr/share/doc/orvanta/copyright ./usr/share/doc/orvanta/changelog.gz
  ./usr/share/man/man1/orvanta.1.gz ./usr/share/man/man1/orvanta-ftp.1.gz)
for page in "$source"/resources/Help/*; do
  expected+=("./usr/share/orvanta/Help/$(basename "$page")")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/files" || fail "the package lacks $path"
done
while read -r path; do
  case $path in
    */ | ./usr/bin/orvanta | ./usr/bin/orvanta-ftp | ./usr/share/applications/* | \
      ./usr/share/metainfo/* | ./usr/share/icons/hicolor/* | ./usr/share/doc/orvanta/* | \
      ./usr/share/orvanta/Help/* | ./usr/share/man/man1/*) ;;
    *) fail "unexpected file in the package: $path" ;;
  esac
done <"$work/files"

# The changelog's newest entry is this version.
dpkg-deb -x "$deb" "$work/root"
newest=$(gzip -dc "$work/root/usr/share/doc/orvanta/changelog.gz" | head -n 1)
[[ $newest == "orvanta ($version) "* ]] || fail "changelog starts '$newest'"

# Every program resolves its libraries, and runs from the unpacked tree.
for program in "$work"/root/usr/bin/*; do
  libraries=$(ldd "$program") || fail "ldd $program failed"
  if grep -q "not found" <<<"$libraries"; then
    fail "$(basename "$program") misses libraries: $(grep "not found" <<<"$libraries")"
  fi
done
for program in orvanta orvanta-ftp; do
  [[ $("$work/root/usr/bin/$program" --version) == "$program $version" ]] ||
    fail "$program --version from the unpacked tree"
done

# The installed lookup (share/orvanta/Help beside bin/) finds every shipped page.
cp "$probe" "$work/root/usr/bin/"
found=$("$work/root/usr/bin/$(basename "$probe")" | sort)
shipped=$(for page in "$source"/resources/Help/*.md; do basename "$page" .md; done | sort)
[[ $found == "$shipped" ]] || fail "help pages found from usr/bin: [$found], shipped: [$shipped]"

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log" >&2
  fail "lintian reports errors or warnings"
}
echo "package $(basename "$deb") checked"
