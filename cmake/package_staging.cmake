# Run by CPack in the staging folder of the Debian package, after the install() rules and before
# the package is made: what Debian asks of a package beyond the program and its manual page.
# Compressed files are made with gzip -9n (no name, no time stamp), as Debian's own tools do, so
# the same sources give the same bytes.

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${root}/${CPACK_VEKA_DOCDIR}")
set(mandir "${root}/${CPACK_VEKA_MANDIR}")

function(gzip_to source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed: ${status}")
  endif()
  file(CHMOD "${target}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# Stripped as Debian's own tools strip, without the compiler's notes that CPack's plain strip
# leaves in.
file(GLOB programs "${root}/${CPACK_VEKA_BINDIR}/*")
if(NOT programs)
  message(FATAL_ERROR "no program under ${root}/${CPACK_VEKA_BINDIR}")
endif()
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_VEKA_STRIP}" --remove-section=.comment --remove-section=.note
                          "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip of ${program} failed: ${status}")
  endif()
endforeach()

# Manual pages go in compressed.
file(GLOB pages "${mandir}/man*/*.[0-9]")
if(NOT pages)
  message(FATAL_ERROR "no manual page under ${mandir}")
endif()
foreach(page IN LISTS pages)
  gzip_to("${page}" "${page}.gz")
  file(REMOVE "${page}")
endforeach()

file(MAKE_DIRECTORY "${docdir}")
# The copyright file stays plain: Debian's tools look for it by that exact name.
file(COPY_FILE "${CPACK_VEKA_SOURCE_DIR}/doc/copyright" "${docdir}/copyright")
file(CHMOD "${docdir}/copyright" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# Documents over 4 kB are compressed, the README among them.
gzip_to("${CPACK_VEKA_SOURCE_DIR}/README.md" "${docdir}/README.md.gz")

# The program is its own upstream, so the package is a native one, and its changelog is the
# release's entry in Debian's format, with the version the program reports and the time of the
# sources (SOURCE_DATE_EPOCH, which string(TIMESTAMP) follows) rather than of the build.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog "${CPACK_TEMPORARY_DIRECTORY}/../changelog")
file(WRITE "${changelog}" "\
${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
gzip_to("${changelog}" "${docdir}/changelog.gz")
