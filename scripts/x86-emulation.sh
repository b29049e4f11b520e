# Sourced by the scripts that start Wine: what 32-bit Wine needs to run
# dependably under qemu's user-mode emulator (scripts/setup-x86.sh), and
# nothing where 32-bit programs run natively or not at all.
#
# qemu reserves the whole span of an image it loads, holes included, where
# the kernel maps only the segments. Debian's 32-bit wine-preloader has a
# note segment at 0x08048000 besides its code at 0x7d400000, so qemu keeps
# everything between for it. The preloader takes back what lies below
# 0x68000000 for Wine, but 0x68000000-0x7d000000 stays taken without Wine
# knowing why, and 32-bit ntdll, which belongs at 0x7bc00000, is moved away
# ("ntdll could not be mapped at preferred address, expect trouble").
# Reserving that range through the preloader hands it to Wine instead; qemu
# sets the variable for every program it starts, so Wine's own setting for
# the processes it starts (the main image's range, which for a program in
# low memory like ours the preloader drops anyway) does not undo it.
export QEMU_SET_ENV=WINEPRELOADRESERVE=68000000-7d000000

# The x86 tests whose failure under emulation is reported but does not fail
# the run (scripts/test-x86.sh), each for a fault of the emulator's own that
# the test runs into now and then. Under native 32-bit Wine every failure
# counts. Names as CTest gives them, separated by spaces.
tembrel_emulation_not_counted=""
