#!/usr/bin/env bash
# release-linux.sh: the Linux release. An optimised build without sanitizers (build/release), then
# a .deb and a tarball of the console programs vanecli and vanesign (and vaneverify, where the verifier is part
# of the checkout), each with its man page, and a second .deb, quorvane-idserver, of the
# Signature ID Server vaneid with its man page, config file and systemd unit, in
# build/release/dist.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$top"
build="${QVN_BUILD_ROOT:-$top/build}/release"
version="$(bash scripts/product-version.sh)"
package=quorvane-file-signer
arch="$(dpkg --print-architecture)"

bash scripts/build.sh release
# The verifier comes with its own folder; take it when the build knows the program.
programs=(vanecli vanesign)
targets="$(cmake --build "$build" --target help)"
if grep -qw vaneverify <<<"$targets"; then
  programs+=(vaneverify)
fi
cmake --build "$build" -j "${QVN_JOBS:-$(nproc)}" --target "${programs[@]}" vaneid

dist="$build/dist"
stage="$dist/stage"
rm -rf "$dist"
root="$stage/deb"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$root/usr/share/doc/$package"
for p in "${programs[@]}"; do
  install -m 0755 -s "$build/bin/$p" "$root/usr/bin/$p"
  # A man page beside the program's sources, else one made from its usage text.
  page=""
  for candidate in "cli/$p.1" "batch/$p.1" "verify/cli/$p.1" "verify/$p.1"; do
    [ -f "$candidate" ] && page="$candidate" && break
  done
  if [ -n "$page" ]; then
    sed "s/@PROJECT_VERSION@/$version/" "$page" >"$stage/$p.1"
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
 vanesign signs many files with one unlock, on several workers.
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
sed "s/@PROJECT_VERSION@/$version/" install/payload/ReadMe.txt >"$tree/ReadMe.txt"
[ -f "$root/usr/share/$package/maker-notary.txt" ] && cp "$root/usr/share/$package/maker-notary.txt" "$tree/bin/"
tarball="$dist/$package-$version-linux-$arch.tar.gz"
tar -C "$stage" --owner=0 --group=0 -czf "$tarball" "$package-$version"

# The Signature ID Server: a service package of its own.
server=quorvane-idserver
sroot="$stage/server"
mkdir -p "$sroot/DEBIAN" "$sroot/usr/bin" "$sroot/usr/share/man/man8" "$sroot/usr/share/doc/$server" \
  "$sroot/lib/systemd/system" "$sroot/etc/quorvane"
install -m 0755 -s "$build/bin/vaneid" "$sroot/usr/bin/vaneid"
sed "s/@PROJECT_VERSION@/$version/" idservice/packaging/vaneid.8 | gzip -9n >"$sroot/usr/share/man/man8/vaneid.8.gz"
install -m 0644 idservice/packaging/vaneid.service "$sroot/lib/systemd/system/vaneid.service"
install -m 0644 idservice/packaging/vaneid.conf "$sroot/etc/quorvane/vaneid.conf"
install -m 0755 idservice/packaging/postinst "$sroot/DEBIAN/postinst"
echo /etc/quorvane/vaneid.conf >"$sroot/DEBIAN/conffiles"
cp "$root/usr/share/doc/$package/copyright" "$sroot/usr/share/doc/$server/copyright"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$server" "$server" >"$stage/shlibs/debian/control"
sdepends="$(cd "$stage/shlibs" && dpkg-shlibdeps -O "$sroot/usr/bin/vaneid" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
cat >"$sroot/DEBIAN/control" <<TXT
Package: $server
Version: $version-1
Section: net
Priority: optional
Architecture: $arch
Maintainer: Brantoval <support@brantoval.example>
Installed-Size: $(du -sk "$sroot" | cut -f1)
Depends: ${sdepends:-libc6}, adduser
Suggests: postgresql
Homepage: https://www.brantoval.example/
Description: Quorvane Signature ID Server
 vaneid is the directory that Quorvane File Signer registers signatures with:
 it checks each signed request, mails confirmation numbers, lists confirmed
 signatures and their revocations, and answers lookups as JSON and HTML. It
 keeps its entries in SQLite or, for several front ends, in PostgreSQL.
TXT
sdeb="$dist/${server}_${version}-1_${arch}.deb"
dpkg-deb --root-owner-group --build "$sroot" "$sdeb" >/dev/null

rm -rf "$stage"
echo "$deb"
echo "$tarball"
echo "$sdeb"
