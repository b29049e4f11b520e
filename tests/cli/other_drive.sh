#!/bin/sh
# For the Windows tests under Wine: a second drive letter for a folder that
# drive Z: reaches too, made in the prefix's dosdevices. DIR gets a file
# .other-drive, so a test can see through the letter that it is mapped.
#   sh other_drive.sh map|unmap DIR LETTER
devices="${TEMBREL_WINEPREFIX:-${HOME}/.tembrel-wine}/dosdevices"
case $1 in
map)
  rm -rf "$2"
  mkdir -p "$2"
  : >"$2/.other-drive"
  [ -d "$devices" ] && ln -sfn "$2" "$devices/$3:"
  exit 0
  ;;
unmap)
  rm -f "$devices/$3:"
  rm -rf "$2"
  ;;
esac
