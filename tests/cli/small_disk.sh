#!/bin/sh
# A full disk for the tests: a 64 KB tmpfs mounted at DIR, marked by a file
# .small-disk in it. Where mounting is refused there is no mark, and the
# tests that need it say they did not run.
#   sh small_disk.sh mount|unmount DIR
case $1 in
mount)
  mkdir -p "$2"
  mountpoint -q "$2" || mount -t tmpfs -o size=64k tmpfs "$2" 2>/dev/null || exit 0
  : >"$2/.small-disk"
  ;;
unmount)
  ! mountpoint -q "$2" || umount "$2"
  rm -rf "$2"
  ;;
esac
