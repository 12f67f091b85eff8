# An optimised build is the one that is packaged: it takes Debian's hardening flags from
# dpkg-buildflags (stack protector, fortified functions, and what else this release turns on,
# relro and immediate binding included), and records source paths relative to the source and
# build folders, so that the same commit gives the same files wherever it is built.
#
# The build type keeps choosing the optimisation and debug information. A sanitizer build stays
# without them, and so do the fuzz targets: the sanitizers bring their own checks, and fortified
# functions want optimising.
set(DEBIAN_BUILD_FLAGS OFF)
if(SANITIZE OR FUZZ OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()

find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (Debian package dpkg-dev) not found: "
                  "the programs are built without Debian's hardening flags")
  return()
endif()

function(debian_build_flags variable kind)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g|ffile-prefix-map=.*)$")
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()

debian_build_flags(cppflags CPPFLAGS)
debian_build_flags(cxxflags CXXFLAGS)
debian_build_flags(ldflags LDFLAGS)
# What Debian 13's dpkg-buildflags gives on amd64 and Debian 12's does not yet: the stronger
# fortify level, which also checks the calls whose sizes are known only at run time (at the
# weaker one, no call in these programs is checked), and stack clash and control-flow
# protection. The packages of both releases are then hardened alike.
list(TRANSFORM cppflags REPLACE "^-D_FORTIFY_SOURCE=2$" "-D_FORTIFY_SOURCE=3")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  foreach(flag -fstack-clash-protection -fcf-protection)
    if(NOT flag IN_LIST cxxflags)
      list(APPEND cxxflags ${flag})
    endif()
  endforeach()
endif()
message(STATUS "Debian's build flags: ${cppflags} ${cxxflags} ${ldflags}")
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})

# The sources as if they lay in ".", and the files that the build writes (moc's, the configured
# headers) as if in "build": the compiler takes the last map that fits, so the second wins for a
# build folder inside the source folder.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
set(DEBIAN_BUILD_FLAGS ON)
