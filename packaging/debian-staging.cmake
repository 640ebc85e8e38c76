# Run by CPack on each generator's staging tree before it is packed. Only a
# Debian package is changed: Debian keeps manual pages and changelogs
# compressed with gzip -9n (no name or time stamp inside, so the bytes do not
# depend on when the package was built) and wants the licence in
# /usr/share/doc/<package>/copyright, in its machine-readable form.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_GAUSS_DOCDIR}")

function(gzip_n file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed")
  endif()
endfunction()

file(GLOB pages "${root}/${CPACK_GAUSS_MANDIR}/man1/*.1")
foreach(page ${pages})
  gzip_n("${page}")
endforeach()

file(READ "${CPACK_GAUSS_SOURCE_DIR}/LICENSE" licence)
string(REGEX REPLACE "^MIT License\n\nCopyright \\(c\\) ([^\n]*)\n\n" "" terms "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" terms "${terms}")
file(WRITE "${doc}/copyright"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}")

file(WRITE "${doc}/changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=low

  * Release ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  Wed, 23 Dec 2026 12:00:00 +0000
")
gzip_n("${doc}/changelog")

if(CPACK_GAUSS_STATIC)
  file(WRITE "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}"
       "# Linked statically on purpose: it needs no library of the target system
# and runs under a user-mode emulator as well.
${CPACK_PACKAGE_NAME}: statically-linked-binary [usr/bin/${CPACK_PACKAGE_NAME}]
")
endif()
