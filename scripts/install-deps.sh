#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache lld
  juce-modules-source juce-tools
  libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev
  libxext-dev libxcomposite-dev libasound2-dev libpng-dev libjpeg-dev
  libusb-1.0-0-dev libudev-dev udev
  libssl-dev
  libavahi-compat-libdnssd-dev libavahi-client-dev avahi-daemon dbus libnss-mdns
  fonts-open-sans
  xvfb xauth xsettingsd
  libgtest-dev libgmock-dev googletest libbenchmark-dev jq iproute2
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
else
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Give the logged-in user access to the maker's USB devices (vendor 0x6B3E) without root.
rule=/etc/udev/rules.d/70-corvane.rules
rule_text='SUBSYSTEM=="usb", ATTR{idVendor}=="6b3e", TAG+="uaccess"'
if [ "$(cat "$rule" 2>/dev/null)" != "$rule_text" ]; then
  printf '%s\n' "$rule_text" | "${sudo_cmd[@]}" tee "$rule" >/dev/null
  "${sudo_cmd[@]}" udevadm control --reload-rules 2>/dev/null || true
fi
