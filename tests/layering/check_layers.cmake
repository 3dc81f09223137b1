# Each rule: folder|allowed include prefixes, comma-separated.
# Fails when a source file includes a header of a layer it may not depend on, or when Qt
# appears below ui/. Run as: cmake -DROOT=<repo> -P check_layers.cmake
set(engine "sdk/,core/platform/,core/wave/,core/store/,core/pipeline/")
set(rules
  "sdk|sdk/"
  "core/platform|core/platform/"
  "core/wave|sdk/,core/platform/,core/wave/"
  "core/store|sdk/,core/platform/,core/wave/,core/store/"
  "core/pipeline|${engine}"
  "effects|${engine},effects/"
  "ops|${engine},effects/,ops/"
  "hosts|${engine},effects/,ops/,hosts/"
  "audio|${engine},audio/"
  "app|${engine},ops/,effects/,hosts/,audio/,app/"
  "view|${engine},audio/,app/,view/"
  "plugins|sdk/,plugins/"
  "shims|shims/")

set(failures "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  string(REPLACE "," ";" parts "${parts}")
  list(GET parts 0 folder)
  list(SUBLIST parts 1 -1 allowed)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.c")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "#[ \t]*include[ \t]*[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/)")
        string(APPEND failures "\n  ${f}: Qt below ui/: ${line}")
      elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(inc "${CMAKE_MATCH_1}")
        if(inc MATCHES "/")
          set(ok FALSE)
          foreach(prefix IN LISTS allowed)
            string(LENGTH "${prefix}" n)
            string(SUBSTRING "${inc}" 0 ${n} head)
            if(head STREQUAL prefix)
              set(ok TRUE)
            endif()
          endforeach()
          if(NOT ok)
            string(APPEND failures "\n  ${f}: ${folder} may not include \"${inc}\"")
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layer rule broken:${failures}")
endif()
message(STATUS "layers: every include follows the layer table")
