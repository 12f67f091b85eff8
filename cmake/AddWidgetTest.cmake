# add_logic_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# A QtTest executable registered with CTest, for code that knows no window: it links no Widgets
# and runs without any platform plugin.
function(add_logic_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    add_test(NAME ${name} COMMAND ${name})
    link_checksheet_module()
endfunction()

# A program looks for the print module in the library folder of its own prefix, one folder up
# from its own. The build tree keeps it beside its top folder, where the programs find it; a
# test's folder gets a link to it at the same place, so a test finds it as a program does.
function(link_checksheet_module)
    set(link "${CMAKE_CURRENT_BINARY_DIR}/../${CHECKSHEET_MODULE_DIR}")
    cmake_path(NORMAL_PATH link)
    set(module_dir "${CMAKE_BINARY_DIR}/${CHECKSHEET_MODULE_DIR}")
    if(NOT link STREQUAL module_dir AND NOT IS_SYMLINK "${link}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${module_dir}" "${link}" SYMBOLIC)
    endif()
endfunction()

# add_widget_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# A test that creates widgets: built the same way, run on Qt's offscreen platform.
function(add_widget_test name)
    add_logic_test(${name} ${ARGN})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# add_engine_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# A widget test whose windows start the browser engine. The engine's sandbox cannot start as
# root, as the tests run, so the test switches it off through the engine's own setting; the
# program itself never does. The engine's own code deletes some objects through a base of
# another size, which AddressSanitizer would stop at: that one check is left out, every other
# one stays. Starting the engine takes long under the sanitizers, hence the longer time-out.
function(add_engine_test name)
    add_widget_test(${name} ${ARGN})
    set(environment "QT_QPA_PLATFORM=offscreen" "QTWEBENGINE_DISABLE_SANDBOX=1")
    if(SANITIZE)
        list(APPEND environment "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()
