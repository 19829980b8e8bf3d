# Installs the delivered files of Tdranel that the program folder does not have yet, and the
# copy folder "kopie" that the delivered dranel.ini names. A settings file or a template that
# is already there is the site's own and stays. TDRANEL_SOURCE (the source folder) and
# TDRANEL_FILES (names relative to it) are set by the install rules before this script.
# file(INSTALL) puts DESTDIR in front of its destination itself; the checks need it here.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(file IN LISTS TDRANEL_FILES)
  if(EXISTS "${prefix}/${file}")
    message(STATUS "Kept: ${prefix}/${file}")
  else()
    get_filename_component(folder "${CMAKE_INSTALL_PREFIX}/${file}" DIRECTORY)
    if(file STREQUAL "dranel.ini")
      # It holds the database password.
      file(INSTALL "${TDRANEL_SOURCE}/${file}" DESTINATION "${folder}"
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
    else()
      file(INSTALL "${TDRANEL_SOURCE}/${file}" DESTINATION "${folder}")
    endif()
  endif()
endforeach()
file(MAKE_DIRECTORY "${prefix}/kopie")
