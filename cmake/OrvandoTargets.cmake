# Warnings and sanitizers for our own code only (outside headers stay as they are).
set(ORVANDO_WARNINGS -Wall -Wextra -Werror)

if(ORVANDO_SANITIZE)
  add_compile_options(-fsanitize=${ORVANDO_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${ORVANDO_SANITIZE})
  if(ORVANDO_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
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
