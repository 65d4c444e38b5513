# Run by CPack once it has made the packages.  Each Debian package named in
# CPACK_VXLIB_MULTI_ARCH_SAME (or _FOREIGN) is unpacked, given the field
# "Multi-Arch: same" (or "foreign") and built again by dpkg-deb, its files
# and their owners unchanged.
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(NOT file MATCHES "\\.deb$")
    continue()
  endif()
  execute_process(COMMAND dpkg-deb --field ${file} Package
    OUTPUT_VARIABLE package OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(package IN_LIST CPACK_VXLIB_MULTI_ARCH_SAME)
    set(multi_arch same)
  elseif(package IN_LIST CPACK_VXLIB_MULTI_ARCH_FOREIGN)
    set(multi_arch foreign)
  else()
    continue()
  endif()
  set(tree ${file}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${file} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  # CPack ends the control file with a blank line, which would begin a
  # second paragraph.
  file(READ ${tree}/DEBIAN/control control)
  string(STRIP "${control}" control)
  file(WRITE ${tree}/DEBIAN/control "${control}\nMulti-Arch: ${multi_arch}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${file}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree})
endforeach()
