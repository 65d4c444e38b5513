include("${CMAKE_CURRENT_LIST_DIR}/vxlib-targets.cmake")
