#!/bin/sh
# Installs what is missing to build, run and test the console (Debian 12, as root). Idempotent.
set -e
PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev qt6-declarative-dev qml6-module-qtquick
qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick-controls qml6-module-qtquick-layouts
qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
qml6-module-qtquick-dialogs qml6-module-qt-labs-qmlmodels qml6-module-qttest qcoro-qt6-dev nlohmann-json3-dev qtkeychain-qt6-dev
libmpv-dev libcpp-httplib-dev libssl-dev fonts-material-design-icons-iconfont fonts-dejavu-core
xvfb xauth dbus-daemon dbus-x11 at-spi2-core gnome-keyring libgl1-mesa-dri locales imagemagick libbenchmark-dev
clang-14 libclang-rt-14-dev clang-format qt6-declarative-dev-tools xdotool python3-pyatspi
x11vnc x11-utils iproute2 dpkg-dev"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "== installing:$missing"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
else
  echo "== all packages present"
fi
# The agents' own locale, used by the recording player's test.
if ! locale -a 2>/dev/null | grep -qi '^pt_BR.utf8$'; then
  echo "== generating the pt_BR.UTF-8 locale"
  sed -i 's/^# *pt_BR.UTF-8 UTF-8/pt_BR.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
