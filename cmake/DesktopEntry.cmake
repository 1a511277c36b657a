# cmake -DPROGRAM=path/to/yarro -DOUTPUT=file -P DesktopEntry.cmake: writes the program's desktop
# entry for its default settings (an empty settings file, so no user's own file is read).
get_filename_component(folder "${OUTPUT}" DIRECTORY)
set(empty_settings "${folder}/desktop-entry-defaults.conf")
file(WRITE "${empty_settings}" "")
# Sanitizer builds: a short run that reports no leaks.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND "${PROGRAM}" --config "${empty_settings}" --desktop-entry
  OUTPUT_FILE "${OUTPUT}.new"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE "${OUTPUT}.new")
  message(FATAL_ERROR "${PROGRAM} --desktop-entry failed: ${result}")
endif()
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
