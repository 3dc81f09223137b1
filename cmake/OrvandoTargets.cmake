# Warnings and sanitizers for our own code only (outside headers stay as they are).
set(ORVANDO_WARNINGS -Wall -Wextra -Werror)

if(ORVANDO_SANITIZE)
  add_compile_options(-fsanitize=${ORVANDO_SANITIZE} -fno-omit-frame-pointer -g)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The sanitizers' instrumentation misleads gcc's flow analysis into false alarms here.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=${ORVANDO_SANITIZE})
  if(ORVANDO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
    # Its vptr check stops at every use of an object without run-time type information.
    add_compile_definitions(ORVANDO_CHECKS_VPTR=1)
  endif()
endif()

if(ORVANDO_FUZZ)
  # Coverage for libFuzzer in every library; the targets add the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# orvando_library(name SOURCES ... DEPS ...): a static library of one folder.
function(orvando_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ORVANDO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# orvando_plugin(target FOLDER Kfx FILE Bandlimit.kfx SOURCES ... [LIBS ...]): a plug-in
# library written with its exact file name into the program folder's plug-in folder. It
# builds against sdk/ only.
function(orvando_plugin target)
  cmake_parse_arguments(ARG "" "FOLDER;FILE" "SOURCES;LIBS" ${ARGN})
  string(FIND "${ARG_FILE}" "." dot REVERSE)
  string(SUBSTRING "${ARG_FILE}" 0 ${dot} stem)
  math(EXPR after "${dot} + 1")
  string(SUBSTRING "${ARG_FILE}" ${after} -1 extension)
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${stem}"
    SUFFIX ".${extension}"
    LIBRARY_OUTPUT_DIRECTORY ${ORVANDO_BIN_DIR}/${ARG_FOLDER})
  target_compile_options(${target} PRIVATE ${ORVANDO_WARNINGS})
  target_link_libraries(${target} PRIVATE orvando_sdk ${ARG_LIBS})
endfunction()

# orvando_folder_library(name DEPS ...): the library of a folder whose sources are every
# .cpp in it, so that several people can add files without touching the list.
function(orvando_folder_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    orvando_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
