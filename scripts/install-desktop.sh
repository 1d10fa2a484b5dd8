#!/usr/bin/env bash
# Adds the program to the desktop's menu for the current user: a desktop entry that starts
# build/dist/brenvik by its absolute path, and the program's icon. Run it again after moving
# the work tree; "--remove" takes both away.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/dist/brenvik"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
entry="$data/applications/brenvik.desktop"

if [ "${1:-}" = "--remove" ]; then
  rm -f "$entry" "$data"/icons/hicolor/{48x48,256x256}/apps/brenvik.png
  exit 0
fi

[ -x "$program" ] || { echo "build the program first: scripts/build.sh" >&2; exit 1; }

for size in 48 256; do
  install -D -m 644 "$root/src/shell/icons/brenvik-$size.png" "$data/icons/hicolor/${size}x${size}/apps/brenvik.png"
done
mkdir -p "$(dirname "$entry")"
cat > "$entry" <<ENTRY
[Desktop Entry]
Type=Application
Version=1.0
Name=手机厂Brenvik
GenericName=手机售后服务
Comment=手机售后接机、维修、返回与备用手机管理
Exec="$program"
Path=$root/build/dist
Icon=brenvik
Terminal=false
Categories=Office;
StartupWMClass=brenvik
ENTRY
chmod 644 "$entry"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$data/applications" || true
echo "installed $entry"
