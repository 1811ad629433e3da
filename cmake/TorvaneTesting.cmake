# torvane_add_test(<name> SOURCES <files...> LIBS <targets...> [FUNCTIONS <test functions...>]
#                  [ROWS <function:row...>])
# One Qt Test executable per unit, registered with CTest and run headless. With FUNCTIONS, each
# named test function is registered as a test of its own (<name>_<function>), so that the long
# ones of one executable run side by side; with ROWS, each named row of a data-driven function
# (<name>_<row>; row tags without blanks).
function(torvane_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;FUNCTIONS;ROWS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen")
  if(TORVANE_SANITIZE)
    # Qt 5.15's offscreen platform plugin never frees its screen; that leak at exit is not ours.
    list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan-qt-offscreen.supp:print_suppressions=0")
  endif()
  if(T_FUNCTIONS OR T_ROWS)
    foreach(fn IN LISTS T_FUNCTIONS)
      add_test(NAME ${name}_${fn} COMMAND ${name} ${fn})
      set_tests_properties(${name}_${fn} PROPERTIES ENVIRONMENT "${env}")
    endforeach()
    foreach(row IN LISTS T_ROWS)
      string(REGEX REPLACE "^[^:]*:" "" tag "${row}")
      add_test(NAME ${name}_${tag} COMMAND ${name} ${row})
      set_tests_properties(${name}_${tag} PROPERTIES ENVIRONMENT "${env}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
endfunction()
