# cmake -DSHOP_BUILD=... -DEXAMPLE_SOURCE=... -DWORK=... -DGENERATOR=... -DLIBDIR=... -P this
# Installs a build into a fresh prefix, checks the layout a package is made
# from, builds the example against that prefix alone and runs it.
# -DCOMPONENTS="runtime;dev;designer;controlhost" installs only those (the
# control libraries without the shop's programs, for a partial build).
set(prefix ${WORK}/prefix)
file(REMOVE_RECURSE ${prefix} ${WORK}/build)
file(MAKE_DIRECTORY ${WORK})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  WORKING_DIRECTORY ${EXAMPLE_SOURCE})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

if(COMPONENTS)
  foreach(c IN LISTS COMPONENTS)
    run("install ${c}" ${CMAKE_COMMAND} --install ${SHOP_BUILD} --prefix ${prefix} --component ${c})
  endforeach()
else()
  run("install" ${CMAKE_COMMAND} --install ${SHOP_BUILD} --prefix ${prefix})
endif()

set(expected bin/controlhost
  ${LIBDIR}/libmetrobtn.so.1 ${LIBDIR}/libcapButton.so.1 ${LIBDIR}/libcapButtonResize.so.1
  ${LIBDIR}/libcapButtonResizeCenter.so.1 ${LIBDIR}/libcapButtonBase.so.1 ${LIBDIR}/libxpskinbtn.so.1
  ${LIBDIR}/libmetrobtn.so
  ${LIBDIR}/qt6/plugins/designer/libshopcontrolsplugin.so
  ${LIBDIR}/cmake/ShopControls/ShopControlsConfig.cmake
  ${LIBDIR}/pkgconfig/metrobtn.pc ${LIBDIR}/pkgconfig/capButtonResizeCenter.pc
  include/ShopControls/btnmetrostyle.h include/ShopControls/capbuttonresizecenter.h
  include/ShopControls/xpstylebutton.h include/ShopControls/shared/colorvalue.h
  share/drycleaning-counter/db/sqlite.sql)
if(NOT COMPONENTS)
  list(APPEND expected bin/Client bin/tagprinter bin/tagprinternum bin/shopdb bin/regtool)
endif()
if(HAVE_PLISTCTL)
  list(APPEND expected ${LIBDIR}/libplistctl.so.1 include/ShopControls/printerlistctrl.h)
  if(NOT COMPONENTS)
    list(APPEND expected bin/plisttool)
  endif()
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Installed without run paths (a Debian build, prefix /usr), the programs and
# libraries rely on the loader's standard folder; in this temporary prefix the
# library path stands in for it.
if(INSTALL_RPATH STREQUAL "")
  set(ENV{LD_LIBRARY_PATH} ${prefix}/${LIBDIR})
endif()

# An installed program finds the installed control libraries by itself.
run("controlhost --list" ${prefix}/bin/controlhost --list)
foreach(cls TyMetroButtons.btnMetroStyle TyCapButtonResizeCenter.capButtonResize xpskinbtn.XPStyleButton)
  if(NOT last_output MATCHES "${cls}")
    message(FATAL_ERROR "installed controlhost does not list ${cls}:\n${last_output}")
  endif()
endforeach()

# pkg-config files that point into the prefix they were installed in.
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
  run("pkg-config" ${PKG_CONFIG} --cflags --libs capButtonResizeCenter)
  string(REGEX MATCH "-I([^ \n]+)" _inc "${last_output}")
  if(NOT EXISTS "${CMAKE_MATCH_1}/capbuttonresizecenter.h" OR NOT last_output MATCHES "-lcapButtonResizeCenter")
    message(FATAL_ERROR "pkg-config gives: ${last_output}")
  endif()
endif()

set(launcher)
find_program(CCACHE ccache)
if(CCACHE)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE})
endif()
run("configure the example" ${CMAKE_COMMAND} -S ${EXAMPLE_SOURCE} -B ${WORK}/build -G ${GENERATOR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix} ${launcher})
run("build the example" ${CMAKE_COMMAND} --build ${WORK}/build)
run("run the example" ${WORK}/build/shopform --check --shot ${WORK}/shopform.png)
message(STATUS "${last_output}")
