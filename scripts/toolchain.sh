# Sourced by the scripts: what a preset's build says of its target.

# The preset's toolchain file; empty for a native build.
toolchain_file() {  # toolchain_file PRESET
  sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "build/$1/CMakeCache.txt"
}

# A value that the preset's toolchain file sets, such as VXLIB_CROSS_TRIPLET
# or VXLIB_QEMU; empty for a native build.
toolchain_value() {  # toolchain_value PRESET VARIABLE
  local file
  file=$(toolchain_file "$1")
  [ -n "$file" ] && sed -n "s/^set($2 \\(.*\\))$/\\1/p" "$file"
}

# The command that starts a program built by the preset: its emulator, or
# nothing for a native build.
emulator_of() {  # emulator_of PRESET
  local triplet qemu
  triplet=$(toolchain_value "$1" VXLIB_CROSS_TRIPLET)
  qemu=$(toolchain_value "$1" VXLIB_QEMU)
  [ -z "$qemu" ] || echo "$qemu -L /usr/$triplet"
}
