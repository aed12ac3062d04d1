# A room: one feature's C++ and QML side by side in one folder, built as one static QML module.
#   norvi_add_room(<target> URI <uri> [LINKS <targets>...] [EXCLUDE <file names>...])
# Sources are the folder's *.cpp and *.h, pages and views its *.qml; LINKS are the rooms (and
# libraries) its C++ includes, which also makes their QML types known to its pages.
function(norvi_add_room target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "URI" "LINKS;EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  string(REPLACE "." "/" uri_path ${arg_URI})
  # The rooms it links are QML modules its types refer to.
  set(depends QtQuick QtQuick.Controls)
  foreach(link ${arg_LINKS})
    if(TARGET ${link})
      get_target_property(link_uri ${link} QT_QML_MODULE_URI)
      if(link_uri)
        list(APPEND depends ${link_uri})
      endif()
    endif()
  endforeach()
  qt_add_library(${target} STATIC)
  target_sources(${target} PRIVATE ${sources})
  qt_add_qml_module(${target}
    URI ${arg_URI}
    VERSION 1.0
    RESOURCE_PREFIX /
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qmlmodules/${uri_path}
    QML_FILES ${qml_files}
    DEPENDENCIES ${depends}
  )
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
  # One precompiled header for every room, made by the shared one.
  if(TARGET norvi_ui AND NOT target STREQUAL "norvi_ui")
    target_precompile_headers(${target} REUSE_FROM norvi_ui)
  else()
    target_precompile_headers(${target} PRIVATE ${NORVI_UI_PRECOMPILED_HEADERS})
  endif()
endfunction()
