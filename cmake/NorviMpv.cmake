# libmpv's headers as the target norvi_mpv, and in NORVI_MPV_LIBRARY the file name the player
# loads when a recording is first played (core/mpv_library.cpp): the library is not linked.
# Linux: pkg-config. Windows: the libmpv developer build (include/mpv, libmpv-2.dll and an import
# library made from it, see packaging/windows/build.ps1) in NORVI_MPV_DIR; no pkg-config file comes
# with it. The DLL is installed beside the program (packaging/install.cmake).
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
  # The player loads the DLL by the name it has here (libmpv-2.dll or mpv-2.dll, as built).
  get_filename_component(NORVI_MPV_LIBRARY "${NORVI_MPV_DLL}" NAME)
  # The console and the tests run from the build folder too.
  file(COPY "${NORVI_MPV_DLL}" DESTINATION "${CMAKE_BINARY_DIR}")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MPV REQUIRED mpv)
  target_include_directories(norvi_mpv INTERFACE ${MPV_INCLUDE_DIRS})
  # The shared object's major version follows the client API's (libmpv.so.2 for API 2.x).
  string(REGEX MATCH "^[0-9]+" NORVI_MPV_MAJOR "${MPV_VERSION}")
  set(NORVI_MPV_LIBRARY "libmpv.so.${NORVI_MPV_MAJOR}")
endif()
