# Installs the delivered files of a program that the portable program folder does not have
# yet, and the folders it needs. A settings file or a template that is already there is the
# site's own and stays. Names are compared without letter case, as the programs find them: a
# folder copied off Windows (PREHLEDY.INI, DRANEL.INI, FR3\DL1.FR3, Kopie) gets no second,
# delivered copy beside its own, which would be found first. The install rules set before this
# script: INSTALL_MISSING_SOURCE (the source folder), INSTALL_MISSING_FILES (names relative to
# it), INSTALL_MISSING_SECRETS (those of them that hold passwords: not readable by everybody)
# and INSTALL_MISSING_FOLDERS (folders to create).
# file(INSTALL) puts DESTDIR in front of its destination itself; the checks need it here.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# The entry of folder named like name whatever its case (the exact spelling first), or "".
function(entry_whatever_case folder name out)
  set(found "")
  if(EXISTS "${folder}/${name}")
    set(found "${name}")
  elseif(IS_DIRECTORY "${folder}")
    string(TOLOWER "${name}" wanted)
    file(GLOB entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
    foreach(entry IN LISTS entries)
      string(TOLOWER "${entry}" lower)
      if(lower STREQUAL wanted)
        set(found "${entry}")
        break()
      endif()
    endforeach()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

foreach(file IN LISTS INSTALL_MISSING_FILES)
  # Walk the parts: each existing one as the folder spells it, the rest as delivered.
  string(REPLACE "/" ";" parts "${file}")
  set(path "${prefix}")
  set(relative "")
  set(exists TRUE)
  foreach(part IN LISTS parts)
    if(exists)
      entry_whatever_case("${path}" "${part}" spelled)
      if(spelled STREQUAL "")
        set(exists FALSE)
        set(spelled "${part}")
      endif()
    else()
      set(spelled "${part}")
    endif()
    set(path "${path}/${spelled}")
    set(relative "${relative}/${spelled}")
  endforeach()
  if(exists)
    message(STATUS "Kept: ${path}")
  else()
    get_filename_component(folder "${CMAKE_INSTALL_PREFIX}${relative}" DIRECTORY)
    list(FIND INSTALL_MISSING_SECRETS "${file}" secret)
    if(secret GREATER -1)
      file(INSTALL "${INSTALL_MISSING_SOURCE}/${file}" DESTINATION "${folder}"
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
    else()
      file(INSTALL "${INSTALL_MISSING_SOURCE}/${file}" DESTINATION "${folder}")
    endif()
  endif()
endforeach()
foreach(wanted IN LISTS INSTALL_MISSING_FOLDERS)
  entry_whatever_case("${prefix}" "${wanted}" spelled)
  if(spelled STREQUAL "")
    file(MAKE_DIRECTORY "${prefix}/${wanted}")
  endif()
endforeach()
