# The asset pipeline: turns the text sources under assets/ into the runtime asset tree.
#
#   bellhop_add_assets(TARGET <target> SOURCE_DIR <dir> OUTPUT_DIR <dir>)
#
# Adds <target> to the default build. Every output file has its own custom command depending on
# its source and on the program that makes it, so a build redoes only what changed. Rules by
# source name (see docs/asset-pipeline.md):
#   *.svg       -> *.png   rsvg-convert, at the picture's own size, then tools/repack_png
#                          (unfiltered rows at the fastest zlib level: several times faster
#                          to decode, same pixels)
#   *.csb.json  -> *.csb   tools/compact_scene.py (the compact runtime form)
#   *.plist     -> *.plist copied
#   *.sound     -> *.mp3   tools/make_sound.py with sox
# Anything else under SOURCE_DIR is left out.
include_guard(GLOBAL)

# The folders the game searches, all present in the runtime tree even when empty.
set(BELLHOP_ASSET_FOLDERS Armatures misc scenes sounds starsPop promotion)
get_filename_component(_bellhop_make_sound "${CMAKE_CURRENT_LIST_DIR}/../tools/make_sound.py" ABSOLUTE)
get_filename_component(_bellhop_compact_scene "${CMAKE_CURRENT_LIST_DIR}/../tools/compact_scene.py" ABSOLUTE)

# Built for the machine that builds, before any asset that needs it.
if(NOT TARGET repack_png)
  pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
  add_executable(repack_png "${CMAKE_CURRENT_LIST_DIR}/../tools/repack_png.cpp")
  target_link_libraries(repack_png PRIVATE PkgConfig::LIBPNG)
  target_include_directories(repack_png PRIVATE "${CMAKE_CURRENT_LIST_DIR}/..")
endif()

# `text` as a JSON string, quotes included, into `out`.
function(_bellhop_json_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(bellhop_add_assets)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;SOURCE_DIR;OUTPUT_DIR" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "bellhop_add_assets: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required TARGET SOURCE_DIR OUTPUT_DIR)
    if(NOT arg_${required})
      message(FATAL_ERROR "bellhop_add_assets: ${required} is required")
    endif()
  endforeach()
  get_filename_component(src_root "${arg_SOURCE_DIR}" ABSOLUTE)
  get_filename_component(out_root "${arg_OUTPUT_DIR}" ABSOLUTE)
  file(RELATIVE_PATH out_in_src "${src_root}" "${out_root}")
  if(NOT out_in_src MATCHES "^\\.\\./" AND NOT IS_ABSOLUTE "${out_in_src}")
    message(FATAL_ERROR "bellhop_add_assets: OUTPUT_DIR ${out_root} lies inside SOURCE_DIR ${src_root}")
  endif()

  find_program(BELLHOP_RSVG_CONVERT rsvg-convert)
  find_program(BELLHOP_SOX sox)
  find_package(Python3 3.8 COMPONENTS Interpreter)
  if(NOT BELLHOP_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: install the Debian package librsvg2-bin")
  endif()
  if(NOT BELLHOP_SOX)
    message(FATAL_ERROR "sox not found: install the Debian packages sox and libsox-fmt-mp3")
  endif()
  if(NOT Python3_Interpreter_FOUND)
    message(FATAL_ERROR "python3 not found: install the Debian package python3")
  endif()

  # Rebuilding any output also remakes the six folders, so a tree deleted by hand comes back
  # whole on the next build.
  set(make_folders "${CMAKE_COMMAND}" -E make_directory)
  foreach(folder IN LISTS BELLHOP_ASSET_FOLDERS)
    file(MAKE_DIRECTORY "${out_root}/${folder}")
    list(APPEND make_folders "${out_root}/${folder}")
  endforeach()

  # Steps that cannot write atomically render here first and rename into place, so a failed or
  # interrupted run leaves nothing in the tree that looks finished.
  set(staging "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}-staging")

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE "${src_root}"
       "${src_root}/*.svg" "${src_root}/*.csb.json" "${src_root}/*.plist" "${src_root}/*.sound")
  list(SORT sources)

  set(outputs "")
  set(output_names "")
  foreach(rel IN LISTS sources)
    # Editor and system leftovers (.#file.svg, .hidden/...) are not assets.
    if(rel MATCHES "(^|/)\\.")
      continue()
    endif()
    set(src "${src_root}/${rel}")
    get_filename_component(rel_dir "${rel}" DIRECTORY)
    if(rel MATCHES "^(.*)\\.svg$")
      set(name "${CMAKE_MATCH_1}.png")
      set(out "${out_root}/${name}")
      add_custom_command(OUTPUT "${out}"
        COMMAND ${make_folders} "${out_root}/${rel_dir}" "${staging}/${rel_dir}"
        COMMAND "${BELLHOP_RSVG_CONVERT}" -f png -o "${staging}/${name}.rendered" "${src}"
        COMMAND repack_png "${staging}/${name}.rendered" "${staging}/${name}"
        COMMAND "${CMAKE_COMMAND}" -E rename "${staging}/${name}" "${out}"
        DEPENDS "${src}" "${BELLHOP_RSVG_CONVERT}" repack_png
        COMMENT "Asset ${name}"
        VERBATIM)
    elseif(rel MATCHES "^(.*)\\.csb\\.json$")
      set(name "${CMAKE_MATCH_1}.csb")
      set(out "${out_root}/${name}")
      add_custom_command(OUTPUT "${out}"
        COMMAND ${make_folders} "${out_root}/${rel_dir}" "${staging}/${rel_dir}"
        COMMAND "${Python3_EXECUTABLE}" "${_bellhop_compact_scene}" "${src}" "${staging}/${name}"
        COMMAND "${CMAKE_COMMAND}" -E rename "${staging}/${name}" "${out}"
        DEPENDS "${src}" "${_bellhop_compact_scene}"
        COMMENT "Asset ${name}"
        VERBATIM)
    elseif(rel MATCHES "\\.plist$")
      set(name "${rel}")
      set(out "${out_root}/${name}")
      add_custom_command(OUTPUT "${out}"
        COMMAND ${make_folders} "${out_root}/${rel_dir}" "${staging}/${rel_dir}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${src}" "${staging}/${name}"
        COMMAND "${CMAKE_COMMAND}" -E rename "${staging}/${name}" "${out}"
        DEPENDS "${src}"
        COMMENT "Asset ${name}"
        VERBATIM)
    elseif(rel MATCHES "^(.*)\\.sound$")
      set(name "${CMAKE_MATCH_1}.mp3")
      set(out "${out_root}/${name}")
      add_custom_command(OUTPUT "${out}"
        COMMAND ${make_folders} "${out_root}/${rel_dir}"
        COMMAND "${Python3_EXECUTABLE}" "${_bellhop_make_sound}" --sox "${BELLHOP_SOX}" "${src}" "${out}"
        DEPENDS "${src}" "${_bellhop_make_sound}" "${BELLHOP_SOX}"
        COMMENT "Asset ${name}"
        VERBATIM)
    else()
      continue()
    endif()
    list(APPEND outputs "${out}")
    list(APPEND output_names "${name}")
  endforeach()

  # Outputs whose source is gone (renamed or deleted) would still be found by the game and hide
  # the mistake: remove them. Only inside the build tree, and only files this pipeline makes.
  file(RELATIVE_PATH out_in_build "${CMAKE_BINARY_DIR}" "${out_root}")
  if(NOT out_in_build MATCHES "^\\.\\./" AND NOT IS_ABSOLUTE "${out_in_build}" AND NOT out_in_build STREQUAL "")
    file(GLOB_RECURSE existing LIST_DIRECTORIES false RELATIVE "${out_root}"
         "${out_root}/*.png" "${out_root}/*.csb" "${out_root}/*.plist" "${out_root}/*.mp3")
    foreach(old IN LISTS existing)
      if(NOT old IN_LIST output_names)
        file(REMOVE "${out_root}/${old}")
        message(STATUS "Assets: removed ${old} (its source is gone)")
      endif()
    endforeach()
  endif()

  add_custom_target(${arg_TARGET} ALL DEPENDS ${outputs})
  set_property(TARGET ${arg_TARGET} PROPERTY BELLHOP_ASSET_ROOT "${out_root}")
  # Beside the tree: how to make it again from its sources, for `bellhop --watch`.
  set(pipeline "")
  set(sep "")
  foreach(pair "sources|${src_root}" "build|${CMAKE_BINARY_DIR}" "target|${arg_TARGET}"
               "cmake|${CMAKE_COMMAND}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 key)
    list(GET pair 1 value)
    _bellhop_json_string(value "${value}")
    string(APPEND pipeline "${sep}\"${key}\": ${value}")
    set(sep ", ")
  endforeach()
  # An edit of a source the tree already has needs none of the build's checks of itself (its
  # globs, its other targets): Makefiles can make this target's own files alone, in a tenth of
  # the time, which is most of what a live reload waits for.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    set(quick "")
    set(sep "")
    foreach(word "${CMAKE_MAKE_PROGRAM}" -s -C "${CMAKE_CURRENT_BINARY_DIR}" "-j${cores}"
                 "${arg_TARGET}/fast")
      _bellhop_json_string(word "${word}")
      string(APPEND quick "${sep}${word}")
      set(sep ", ")
    endforeach()
    string(APPEND pipeline ", \"quick\": [${quick}]")
  endif()
  file(WRITE "${out_root}.pipeline.json" "{${pipeline}}\n")
endfunction()

# One SVG rendered as a square PNG of SIZE pixels, by the same renderer as the asset tree (the
# web page's app icons):
#   bellhop_render_svg_square(SOURCE <svg> OUTPUT <png> SIZE <pixels>)
function(bellhop_render_svg_square)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "SOURCE;OUTPUT;SIZE" "")
  find_program(BELLHOP_RSVG_CONVERT rsvg-convert)
  if(NOT BELLHOP_RSVG_CONVERT)
    message(FATAL_ERROR "rsvg-convert not found: install the Debian package librsvg2-bin")
  endif()
  get_filename_component(out_dir "${arg_OUTPUT}" DIRECTORY)
  add_custom_command(OUTPUT "${arg_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out_dir}"
    COMMAND "${BELLHOP_RSVG_CONVERT}" -f png -w ${arg_SIZE} -h ${arg_SIZE} -o "${arg_OUTPUT}.rendered" "${arg_SOURCE}"
    COMMAND "${CMAKE_COMMAND}" -E rename "${arg_OUTPUT}.rendered" "${arg_OUTPUT}"
    DEPENDS "${arg_SOURCE}" "${BELLHOP_RSVG_CONVERT}"
    COMMENT "Picture ${arg_OUTPUT}"
    VERBATIM)
endfunction()
