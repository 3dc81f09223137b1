# orvando_analysis_plugin(target FILE MeanLevel.kan SOURCES ...): an analysis plug-in in the
# program folder's Kan/. It exports GetAnaly and GetKanVer and nothing else: the code is
# hidden by default, and the version script also hides what the standard library's headers
# instantiate with default visibility.
function(orvando_analysis_plugin target)
  cmake_parse_arguments(ARG "" "FILE" "SOURCES" ${ARGN})
  orvando_plugin(${target} FOLDER Kan FILE ${ARG_FILE} SOURCES ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map)
  target_link_options(${target} PRIVATE
    "LINKER:--version-script=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/exports.map")
endfunction()
