# Files are picked up by glob, so adding or removing one re-runs the configure step; Qt's moc step
# does not notice the new list by itself with Ninja. When the list changed, its stamp is removed
# so that moc runs again.
function(yarro_autogen_follows_sources name sources)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE "${list_file}" "${sources}")
    file(REMOVE_RECURSE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${name}_autogen.dir/ParseCache.txt")
  endif()
endfunction()

# yarro_library(NAME [EXCLUDE folder...] DEPENDS lib...): one static library per source folder,
# built from every .cpp and .h in the folder and the folders below it, except those named under
# EXCLUDE (relative to the folder: the loadable modules, built by yarro_module) and main.cpp,
# which belongs to the executable.
function(yarro_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(folder IN LISTS ARG_EXCLUDE)
    set(kept "")
    set(module_folder "${CMAKE_CURRENT_SOURCE_DIR}/${folder}")
    foreach(source IN LISTS sources)
      cmake_path(IS_PREFIX module_folder "${source}" NORMALIZE inside)
      if(NOT inside)
        list(APPEND kept "${source}")
      endif()
    endforeach()
    set(sources "${kept}")
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${sources})
  yarro_autogen_follows_sources(${name} "${sources}")
  target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# yarro_tests(NAME [MEDIA] [DESKTOP] DEPENDS lib...): one test program per test folder, every test
# in it registered with CTest on its own. MEDIA: its tests play the test streams, made once per test
# run by the fixture step before them. DESKTOP: its tests run on a virtual X server with a window
# manager (tests/support/VirtualDisplay), not offscreen. Sources under helpers/ are programs of their own that tests
# start (the folder's CMakeLists.txt builds them).
function(yarro_tests name)
  cmake_parse_arguments(ARG "MEDIA;DESKTOP" "" "DEPENDS" ${ARGN})
  set(platform "QT_QPA_PLATFORM=offscreen")
  if(ARG_DESKTOP)
    set(platform "YARRO_TEST_DISPLAY=virtual")
  endif()
  set(media_fixture "")
  if(ARG_MEDIA)
    set(media_fixture FIXTURES_REQUIRED yarro_test_media)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER sources EXCLUDE REGEX "/helpers/")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  yarro_autogen_follows_sources(${name} "${sources}")
  target_link_libraries(${name} PRIVATE yarro_test_support ${ARG_DEPENDS})
  if(YARRO_SANITIZE)
    target_link_libraries(${name} PRIVATE yarro_sanitizer_runtime)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${platform}" TIMEOUT 300 ${media_fixture})
endfunction()

# yarro_module(NAME FOLDER folder DEPENDS lib...): a module the program loads on first use (see
# ModuleLoader), built from every .cpp and .h in the folder (relative to the current one) into
# modules/ of the build folder as libyarro_NAME.so, and installed into lib/yarro.
function(yarro_module name)
  cmake_parse_arguments(ARG "" "FOLDER" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.h")
  set(target yarro_${name})
  add_library(${target} MODULE ${sources})
  yarro_autogen_follows_sources(${target} "${sources}")
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
  # Only the plugin's entry points are exported, so nothing in it can clash with the program.
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/modules" PREFIX "lib"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target} LIBRARY DESTINATION lib/yarro)
endfunction()
