# add_window_library(<name> <sources...>)
# A static library of a program's windows, which the program and the tests both link. A window
# class inherits its generated form, so its header includes ui_<window>.h; AUTOUIC generates
# that file into a folder it adds to this library's own include path. Whoever links the library
# is given the same path, wherever AUTOUIC keeps it.
function(add_window_library name)
    qt_add_library(${name} STATIC ${ARGN})
    target_include_directories(${name}
        PUBLIC ${PROJECT_SOURCE_DIR}
        INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
endfunction()
