# orvando_fileformat_plugin(target FILE VBMP3.kfm LIBRARY shim-target SOURCES ...): a
# file-format plug-in in the program folder's Kfm/, written in C11. It exports GetKfmData,
# Init and Process only. It loads the outside library it drives from the program folder at run
# time (program_library.h) and links none; building the plug-in builds that library too.
# plugins/CMakeLists.txt adds the plug-in folders; this file holds the rule they share.
function(orvando_fileformat_plugin target)
  cmake_parse_arguments(ARG "" "FILE;LIBRARY" "SOURCES" ${ARGN})
  orvando_plugin(${target} FOLDER Kfm FILE ${ARG_FILE} SOURCES ${ARG_SOURCES} LIBS ${CMAKE_DL_LIBS})
  set_target_properties(${target} PROPERTIES
    C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF C_VISIBILITY_PRESET hidden)
  if(ARG_LIBRARY)
    add_dependencies(${target} ${ARG_LIBRARY})
  endif()
endfunction()
