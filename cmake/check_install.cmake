# The portable install with DESTDIR: every file lands once, below DESTDIR + the prefix, and
# the settings files that hold passwords are not readable by everybody.
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -P check_install.cmake
file(REMOVE_RECURSE "${WORK_DIR}")
set(ENV{DESTDIR} "${WORK_DIR}/stage")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /opt/prehledy
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install with DESTDIR failed: ${result}")
endif()
set(folder "${WORK_DIR}/stage/opt/prehledy")
foreach(file prehledy Tdranel firmlook prehledy.INI dranel.ini firmlook.ini fr3/dl1.fr3
             sql/struktura.sql zadnyvystup.pdf kopie)
  if(NOT EXISTS "${folder}/${file}")
    message(FATAL_ERROR "missing: ${folder}/${file}")
  endif()
endforeach()
file(GLOB_RECURSE all RELATIVE "${WORK_DIR}/stage" "${WORK_DIR}/stage/*")
foreach(path IN LISTS all)
  if(NOT path MATCHES "^opt/prehledy/")
    message(FATAL_ERROR "installed outside DESTDIR + prefix: ${path}")
  endif()
endforeach()
foreach(file prehledy.INI dranel.ini)
  execute_process(COMMAND stat -c %a "${folder}/${file}" OUTPUT_VARIABLE mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode MATCHES "^[0-7][0-7]0$")
    message(FATAL_ERROR "${file} is readable by everybody (mode ${mode})")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK_DIR}")
