# libmpv's headers as the target norvi_mpv. The library itself is loaded when a recording is
# first played (core/mpv_library.cpp), not linked. Linux: pkg-config. Windows: the libmpv developer
# build (include/mpv, libmpv-2.dll and an import library made from it, see
# packaging/windows/build.ps1) in NORVI_MPV_DIR; no pkg-config file comes with it. The DLL is
# installed beside the program (packaging/install.cmake).
add_library(norvi_mpv INTERFACE)
if(WIN32)
  set(NORVI_MPV_DIR "" CACHE PATH "Folder of the libmpv developer build (include/, mpv.lib, libmpv-2.dll)")
  find_path(NORVI_MPV_INCLUDE_DIR mpv/client.h HINTS "${NORVI_MPV_DIR}/include" REQUIRED)
  find_library(NORVI_MPV_IMPLIB NAMES mpv libmpv HINTS "${NORVI_MPV_DIR}" REQUIRED)
  find_file(NORVI_MPV_DLL NAMES libmpv-2.dll mpv-2.dll HINTS "${NORVI_MPV_DIR}" REQUIRED)
  add_library(norvi_mpv_shared SHARED IMPORTED)
  set_target_properties(norvi_mpv_shared PROPERTIES
    IMPORTED_IMPLIB "${NORVI_MPV_IMPLIB}"
    IMPORTED_LOCATION "${NORVI_MPV_DLL}"
    INTERFACE_INCLUDE_DIRECTORIES "${NORVI_MPV_INCLUDE_DIR}")
  target_include_directories(norvi_mpv INTERFACE "${NORVI_MPV_INCLUDE_DIR}")
  # The console and the tests run from the build folder too.
  file(COPY "${NORVI_MPV_DLL}" DESTINATION "${CMAKE_BINARY_DIR}")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MPV REQUIRED mpv)
  target_include_directories(norvi_mpv INTERFACE ${MPV_INCLUDE_DIRS})
endif()
