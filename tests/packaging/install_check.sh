#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that everything is
# where a Linux desktop looks for it, and that the installed programs run.
#   install_check.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_check.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

failures=0
expect_file() {
  if [ ! -s "$prefix/$1" ]; then
    echo "missing: $1"
    failures=$((failures + 1))
  fi
}

expect_file bin/kelvara
expect_file bin/kelvara-cli
expect_file libexec/kelvara/kelvara-cli-full
expect_file libexec/kelvara/kelvara-cli-split-avi
expect_file share/kelvara/TORVISH.html
expect_file share/applications/kelvara.desktop
expect_file share/icons/hicolor/scalable/apps/kelvara.svg
for size in 16 22 24 32 48 64 128 256; do
  icon=share/icons/hicolor/${size}x${size}/apps/kelvara.png
  expect_file "$icon"
  if [ -s "$prefix/$icon" ]; then
    # Bytes 16..23 of a PNG are its width and height.
    read -r width height < <(od -An -tu1 -j16 -N8 "$prefix/$icon" | awk '{print $3*256+$4, $7*256+$8}')
    [ "$width $height" = "$size $size" ] || { echo "$icon is ${width}x${height}"; failures=$((failures + 1)); }
  fi
done
expect_file share/man/man1/kelvara-cli.1
expect_file share/bash-completion/completions/kelvara-cli

desktop=$prefix/share/applications/kelvara.desktop
desktop-file-validate "$desktop" || failures=$((failures + 1))
# The menu entry starts the installed program by name and shows the installed icon.
grep -qx 'Exec=kelvara %F' "$desktop" || { echo "Exec line"; failures=$((failures + 1)); }
grep -qx 'Icon=kelvara' "$desktop" || { echo "Icon line"; failures=$((failures + 1)); }
for type in video/x-msvideo video/mpeg video/quicktime image/gif image/png image/jpeg; do
  grep -q "^MimeType=.*$type;" "$desktop" || { echo "MimeType lacks $type"; failures=$((failures + 1)); }
done

export QT_QPA_PLATFORM=offscreen
"$prefix/bin/kelvara-cli" --version > /dev/null || { echo "installed kelvara-cli does not run"; failures=$((failures + 1)); }
# Help goes through the programs kelvara-cli hands on to.
"$prefix/bin/kelvara-cli" help gif > /dev/null || { echo "installed kelvara-cli does not find kelvara-cli-full"; failures=$((failures + 1)); }
"$prefix/bin/kelvara-cli" split-avi --help > /dev/null || { echo "installed kelvara-cli does not find kelvara-cli-split-avi"; failures=$((failures + 1)); }
man_warnings=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/kelvara-cli.1" 2>&1)
[ -z "$man_warnings" ] || { echo "man page: $man_warnings"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "installed layout is complete"
exit "$failures"
