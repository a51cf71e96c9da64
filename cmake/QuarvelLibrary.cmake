# One static library per subsystem folder. Sources are picked up from the
# folder itself, so adding a file needs no edit here.
function(quarvel_add_library name)
  cmake_parse_arguments(L "" "" "QT;DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  foreach(_qt IN LISTS L_QT)
    target_link_libraries(${name} PUBLIC Qt6::${_qt})
  endforeach()
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE quarvel_warnings)
endfunction()
