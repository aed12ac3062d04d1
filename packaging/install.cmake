# What an installed console is made of, by install component:
#   console  the program and assets/ side by side (it finds its assets beside itself)
#   runtime  Windows only: Qt, the QML modules, libmpv, OpenSSL, qtkeychain, the compiler's runtime
#   desktop  Linux only: a launcher link, the desktop entry and the icon
# On Windows everything lands in one folder, which the installer (packaging/windows/norvi.iss)
# takes as it is; on Linux the .deb depends on Debian's Qt and libraries instead of carrying them.
include(GNUInstallDirs)

if(WIN32)
  set(NORVI_APP_DIR .)
else()
  # A fixed lib/ folder: GNUInstallDirs' multiarch LIBDIR depends on the prefix.
  set(NORVI_APP_DIR lib/norvi-radavazoro)
endif()
file(WRITE ${CMAKE_BINARY_DIR}/packaging/app_dir.txt "${NORVI_APP_DIR}\n")

if(WIN32)
  # The DLLs it loads at start are collected from the built program (RUNTIME_DEPENDENCY_SET below).
  install(TARGETS norvi-console RUNTIME_DEPENDENCY_SET norvi_runtime RUNTIME DESTINATION . COMPONENT console)
else()
  install(TARGETS norvi-console RUNTIME DESTINATION ${NORVI_APP_DIR} COMPONENT console)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${NORVI_APP_DIR}/assets COMPONENT console)

# The top-level items the Windows runtime deployment adds beside the program. The installer
# names each of them, scripts/check_style.sh checks that it does, and the install step below
# fails on Windows when the deployment produced anything else.
set(NORVI_WINDOWS_RUNTIME_ITEMS "*.dll" "qt.conf" "plugins/" "qml/")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/windows_runtime_items.txt "")
foreach(item ${NORVI_WINDOWS_RUNTIME_ITEMS})
  file(APPEND ${CMAKE_BINARY_DIR}/packaging/windows_runtime_items.txt "${item}\n")
endforeach()

if(WIN32)
  # Every DLL the program loads at start (Qt, qtkeychain, OpenSSL and their own), from the folders
  # that hold them; Windows' own DLLs stay out. libmpv, loaded when a recording is first played,
  # is installed by name.
  install(RUNTIME_DEPENDENCY_SET norvi_runtime
    RUNTIME DESTINATION . COMPONENT runtime
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    POST_EXCLUDE_REGEXES "[/\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\\\]"
    DIRECTORIES "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${NORVI_MPV_DIR}")
  install(IMPORTED_RUNTIME_ARTIFACTS norvi_mpv_shared RUNTIME DESTINATION . COMPONENT runtime)

  # The compiler's runtime beside the program (app-local), so no redistributable runs at install.
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_COMPONENT runtime)
  set(CMAKE_INSTALL_UCRT_LIBRARIES ON)
  include(InstallRequiredSystemLibraries)

  # Qt's plugins and the QML modules the pages import. qt_generate_deploy_qml_app_script would do
  # this from Qt 6.5 on; windeployqt is called directly so the layout is the one named above on
  # every Qt 6 version.
  # (Qt's installer keeps it in bin/, vcpkg in tools/Qt6/bin/.)
  find_program(NORVI_WINDEPLOYQT windeployqt REQUIRED
    HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${QT6_INSTALL_PREFIX}/tools/Qt6/bin")
  # Every room's QML is scanned for the modules it imports.
  set(qml_dirs "")
  foreach(room ui signin console followup history admin crm whatsapp update app)
    string(APPEND qml_dirs " --qmldir \"${CMAKE_SOURCE_DIR}/${room}\"")
  endforeach()
  install(CODE "
    set(app \"\${CMAKE_INSTALL_PREFIX}/norvi-console.exe\")
    execute_process(COMMAND \"${NORVI_WINDEPLOYQT}\" --release --no-translations --no-compiler-runtime
        --no-system-d3d-compiler --no-opengl-sw ${qml_dirs}
        --dir \"\${CMAKE_INSTALL_PREFIX}\" --plugindir \"\${CMAKE_INSTALL_PREFIX}/plugins\"
        --qml-deploy-dir \"\${CMAKE_INSTALL_PREFIX}/qml\" \"\${app}\"
      COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE \"\${CMAKE_INSTALL_PREFIX}/qt.conf\" \"[Paths]\\nPrefix = .\\nPlugins = plugins\\nQmlImports = qml\\n\")
    # The program, assets/ and NORVI_WINDOWS_RUNTIME_ITEMS, and nothing else.
    file(GLOB items RELATIVE \"\${CMAKE_INSTALL_PREFIX}\" \"\${CMAKE_INSTALL_PREFIX}/*\")
    foreach(item \${items})
      if(NOT item MATCHES \"^(norvi-console\\\\.exe|assets|plugins|qml|qt\\\\.conf|.*\\\\.[dD][lL][lL])$\")
        message(FATAL_ERROR \"The deployment made \${item}, which the installer does not name\")
      endif()
    endforeach()
  " COMPONENT runtime)
else()
  # A launcher on the PATH; the program itself stays beside its assets.
  file(CREATE_LINK ../${NORVI_APP_DIR}/norvi-console ${CMAKE_BINARY_DIR}/packaging/norvi-console SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/norvi-console DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/norvi-radavazoro.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/norvi-radavazoro.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT desktop)
  include(${CMAKE_SOURCE_DIR}/packaging/linux/deb.cmake)
endif()
