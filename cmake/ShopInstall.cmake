# What `cmake --install` puts where, for a shop's machine and for a Debian
# package built from it: programs in bin, the control libraries with their
# SONAME in the multiarch library folder, their headers under
# include/ShopControls, the Designer plugin in Qt 6's plugin folder, a CMake
# package and pkg-config files, and the schema scripts.
#
# Included at the end of the top-level CMakeLists.txt: every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(SHOP_DATA_NAME drycleaning-counter)
set(SHOP_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ShopControls)
set(SHOP_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ShopControls)
set(SHOP_DESIGNER_DIR ${CMAKE_INSTALL_LIBDIR}/qt6/plugins/designer)

# Programs and libraries find each other relative to where they land, so an
# installation under any prefix runs as it is. A Debian build (prefix /usr,
# standard library path) needs no run path and gets none.
# Decided anew at every configure unless set: a build folder first configured
# for another prefix must not keep run paths once it is configured for /usr.
set(SHOP_INSTALL_RPATH "" CACHE STRING
    "Run paths to the installed libraries: ON, OFF, or empty for ON unless the prefix is /usr")
if(SHOP_INSTALL_RPATH STREQUAL "")
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(SHOP_INSTALL_RPATH OFF)
  else()
    set(SHOP_INSTALL_RPATH ON)
  endif()
endif()
file(RELATIVE_PATH _bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH _plugin_to_lib /${SHOP_DESIGNER_DIR} /${CMAKE_INSTALL_LIBDIR})

set(_shop_control_libraries metrobtn capButtonBase capButton capButtonResize capButtonResizeCenter xpskinbtn)
set(_shop_programs Client tagprinter tagprinternum shopdb_tool regtool controlhost plisttool)

set(_present_programs)
foreach(p IN LISTS _shop_programs)
  if(TARGET ${p})
    list(APPEND _present_programs ${p})
    if(SHOP_INSTALL_RPATH)
      set_target_properties(${p} PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_lib}")
    endif()
  endif()
endforeach()
# Components: runtime (libraries, schema scripts), dev (headers, CMake and
# pkg-config files, the libraries' .so links), designer (the plugin),
# programs, and controlhost on its own so that the control libraries can be
# installed and tried without the shop's programs.
list(REMOVE_ITEM _present_programs controlhost)
install(TARGETS ${_present_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(TARGETS controlhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT controlhost)

# The libraries whose link interface is ours go through an exported target
# set; the printer list library is installed as a file and described by hand
# in the package configuration, so its own folder's link choices cannot
# break the export.
# A caption library needs its base library beside it, also when a host
# opens it by file from a prefix outside the loader's paths.
if(SHOP_INSTALL_RPATH)
  set_target_properties(${_shop_control_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(TARGETS ${_shop_control_libraries} EXPORT ShopControlsTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
foreach(lib IN LISTS _shop_control_libraries)
  get_target_property(_headers ${lib} SHOP_PUBLIC_HEADERS)
  get_target_property(_dir ${lib} SOURCE_DIR)
  set(_files)
  foreach(h IN LISTS _headers)
    if(IS_ABSOLUTE ${h})
      list(APPEND _files ${h})
    else()
      list(APPEND _files ${_dir}/${h})
    endif()
  endforeach()
  install(FILES ${_files} DESTINATION ${SHOP_INCLUDE_DIR} COMPONENT dev)
endforeach()
# The few common headers the public ones name.
install(FILES ${CMAKE_SOURCE_DIR}/shared/colorvalue.h ${CMAKE_SOURCE_DIR}/shared/bool16.h
              ${CMAKE_SOURCE_DIR}/shared/shopcontrolabi.h
        DESTINATION ${SHOP_INCLUDE_DIR}/shared COMPONENT dev)
install(EXPORT ShopControlsTargets NAMESPACE ShopControls:: DESTINATION ${SHOP_CMAKE_DIR} COMPONENT dev)

set(SHOP_HAVE_PLISTCTL OFF)
if(TARGET plistctl)
  set(SHOP_HAVE_PLISTCTL ON)
  get_target_property(_plist_version plistctl VERSION)
  if(NOT _plist_version)
    set_target_properties(plistctl PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
    set(_plist_version ${PROJECT_VERSION})
  endif()
  get_target_property(_plist_soversion plistctl SOVERSION)
  set(SHOP_PLISTCTL_FILE libplistctl.so.${_plist_version})
  set(SHOP_PLISTCTL_SONAME libplistctl.so.${_plist_soversion})
  install(TARGETS plistctl LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  get_target_property(_plist_dir plistctl SOURCE_DIR)
  get_target_property(_plist_bin plistctl BINARY_DIR)
  set(_plist_headers ${_plist_dir}/printerlistctrl.h ${_plist_bin}/plistctl_export.h)
  # The headers of its own folder that the public header names go with it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_plist_dir}/printerlistctrl.h)
  file(STRINGS ${_plist_dir}/printerlistctrl.h _plist_includes REGEX "^#include \"[^\"]+\"")
  foreach(line IN LISTS _plist_includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _h "${line}")
    if(EXISTS ${_plist_dir}/${_h})
      get_filename_component(_sub ${_h} DIRECTORY)
      install(FILES ${_plist_dir}/${_h} DESTINATION ${SHOP_INCLUDE_DIR}/${_sub} COMPONENT dev)
    endif()
  endforeach()
  install(FILES ${_plist_headers} DESTINATION ${SHOP_INCLUDE_DIR} COMPONENT dev)
endif()

if(TARGET shopcontrolsplugin)
  if(SHOP_INSTALL_RPATH)
    set_target_properties(shopcontrolsplugin PROPERTIES INSTALL_RPATH "$ORIGIN/${_plugin_to_lib}")
  endif()
  install(TARGETS shopcontrolsplugin LIBRARY DESTINATION ${SHOP_DESIGNER_DIR} COMPONENT designer)
endif()

install(FILES ${CMAKE_SOURCE_DIR}/db/sqlite.sql ${CMAKE_SOURCE_DIR}/db/postgresql.sql ${CMAKE_SOURCE_DIR}/db/sqlserver.sql
        DESTINATION ${CMAKE_INSTALL_DATADIR}/${SHOP_DATA_NAME}/db COMPONENT runtime)

# find_package(ShopControls)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/ShopControlsConfig.cmake.in
  ${CMAKE_BINARY_DIR}/ShopControlsConfig.cmake
  INSTALL_DESTINATION ${SHOP_CMAKE_DIR}
  PATH_VARS SHOP_INCLUDE_DIR CMAKE_INSTALL_LIBDIR SHOP_DESIGNER_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/ShopControlsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/ShopControlsConfig.cmake ${CMAKE_BINARY_DIR}/ShopControlsConfigVersion.cmake
        DESTINATION ${SHOP_CMAKE_DIR} COMPONENT dev)

# pkg-config: one file per library, as Debian's -dev packages ship them.
set(_pc_libraries metrobtn capButton capButtonResize capButtonResizeCenter xpskinbtn)
if(SHOP_HAVE_PLISTCTL)
  list(APPEND _pc_libraries plistctl)
endif()
# The prefix is found from the file's own place, so the files are right in
# whatever prefix `cmake --install --prefix` chose.
file(RELATIVE_PATH SHOP_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
foreach(lib IN LISTS _pc_libraries)
  set(SHOP_PC_NAME ${lib})
  set(SHOP_PC_REQUIRES "Qt6Widgets")
  if(lib MATCHES "^capButton")
    set(SHOP_PC_LIBS "-l${lib} -lcapButtonBase")
  else()
    set(SHOP_PC_LIBS "-l${lib}")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/shopcontrol.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${lib}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()
