#!/usr/bin/env bash
# release-linux.sh: the Linux release of the console programs. An optimised build without
# sanitizers (build/release), then a .deb and a tarball of vanecli (and vaneverify, where the
# verifier is part of the checkout), each with its man page, in build/release/dist.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
build="${QVN_BUILD_ROOT:-$top/build}/release"
version=1.2
package=quorvane-file-signer
arch="$(dpkg --print-architecture)"

bash scripts/build.sh release
# The verifier comes with its own folder; take it when the build knows the program.
programs=(vanecli)
targets="$(cmake --build "$build" --target help)"
if grep -qw vaneverify <<<"$targets"; then
  programs+=(vaneverify)
fi
cmake --build "$build" -j "${QVN_JOBS:-$(nproc)}" --target "${programs[@]}"

dist="$build/dist"
stage="$dist/stage"
rm -rf "$dist"
root="$stage/deb"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/doc/$package"
for p in "${programs[@]}"; do
  install -m 0755 -s "$build/bin/$p" "$root/usr/bin/$p"
  # A man page beside the program's sources, else one made from its usage text.
  page=""
  for candidate in "cli/$p.1" "verify/cli/$p.1" "verify/$p.1"; do
    [ -f "$candidate" ] && page="$candidate" && break
  done
  if [ -n "$page" ]; then
    cp "$page" "$stage/$p.1"
  else
    {
      echo ".TH ${p^^} 1 \"2026\" \"Quorvane File Signer $version\" \"User Commands\""
      echo ".SH NAME"
      echo "$p \\- Quorvane File Signer $version"
      echo ".SH USAGE"
      echo ".nf"
      "$build/bin/$p" </dev/null 2>&1 | sed 's/\\/\\e/g' || true
      echo ".fi"
    } >"$stage/$p.1"
  fi
  gzip -9n -c "$stage/$p.1" >"$root/usr/share/man/man1/$p.1.gz"
done
# The maker's notary, for vaneverify --trusted (the program has it built in as well).
if [[ " ${programs[*]} " == *" vaneverify "* ]]; then
  install -D -m 0644 verify/maker-notary.txt "$root/usr/share/$package/maker-notary.txt"
fi
cat >"$root/usr/share/doc/$package/copyright" <<TXT
Quorvane File Signer $version
Copyright Brantoval. All rights reserved.
TXT

# The libraries the programs need, as Debian names them.
mkdir -p "$stage/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$stage/shlibs/debian/control"
depends="$(cd "$stage/shlibs" && dpkg-shlibdeps -O "${programs[@]/#/$root/usr/bin/}" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
size="$(du -sk "$root/usr" | cut -f1)"
cat >"$root/DEBIAN/control" <<TXT
Package: $package
Version: $version-1
Section: utils
Priority: optional
Architecture: $arch
Maintainer: Brantoval <support@brantoval.example>
Installed-Size: $size
Depends: ${depends:-libc6}
Homepage: https://www.brantoval.example/
Description: Quorvane File Signer console programs
 vanecli signs files with a Rabin-Williams signature made in the Quorvane File
 Signer, appending a printable signature trailer that carries the signer's
 notary certificates, the public key and a signature over the file's MD5 digest.
TXT
if [[ " ${programs[*]} " == *" vaneverify "* ]]; then
  echo " vaneverify checks signed files, their trailers and notary certificates." >>"$root/DEBIAN/control"
fi
deb="$dist/${package}_${version}-1_${arch}.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null

# The tarball: the same programs and pages under one folder.
tree="$stage/$package-$version"
mkdir -p "$tree/bin" "$tree/man/man1"
for p in "${programs[@]}"; do
  cp "$root/usr/bin/$p" "$tree/bin/"
  cp "$stage/$p.1" "$tree/man/man1/"
done
cp install/payload/ReadMe.txt "$tree/ReadMe.txt"
[ -f "$root/usr/share/$package/maker-notary.txt" ] && cp "$root/usr/share/$package/maker-notary.txt" "$tree/bin/"
tarball="$dist/$package-$version-linux-$arch.tar.gz"
tar -C "$stage" --owner=0 --group=0 -czf "$tarball" "$package-$version"
rm -rf "$stage"
echo "$deb"
echo "$tarball"
