# quillmar_layer(<target> DEPS <libs...>)
# A static library made of every .cpp in the calling folder (sub-folders excluded).
# New files are picked up on the next build without editing this file.
function(quillmar_layer target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # Let moc notice headers that appear after the first build (sources are globbed).
  set_property(TARGET ${target} PROPERTY AUTOGEN_TARGET_DEPENDS ${_src})
endfunction()

# quillmar_test(<target> DEPS <libs...>)
# One GoogleTest binary made of every .cpp in the calling folder; each test case is a ctest entry.
function(quillmar_test target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${target} ${_src})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                             ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  set_property(TARGET ${target} PROPERTY AUTOGEN_TARGET_DEPENDS ${_src})
  target_compile_definitions(${target} PRIVATE
      QUILLMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QUILLMAR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUILLMAR_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      DISCOVERY_TIMEOUT 60)
endfunction()

# quillmar_check_display_free(<targets...>)
# Fails the configuration when one of the core libraries links a display library (Qt
# Widgets, Multimedia or Print Support), directly or through the libraries it links: only the
# window layer (qm_app) may.
function(quillmar_check_display_free)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(_seen "")
    set(_todo ${target})
    while(_todo)
      list(POP_FRONT _todo _lib)
      if(_lib IN_LIST _seen OR NOT TARGET ${_lib})
        continue()
      endif()
      list(APPEND _seen ${_lib})
      if(_lib MATCHES "^Qt6::(Widgets|Multimedia|PrintSupport)$")
        message(FATAL_ERROR "${target} links ${_lib}: the core libraries must not link a display library")
      endif()
      get_target_property(_deps ${_lib} INTERFACE_LINK_LIBRARIES)
      if(_deps)
        foreach(_dep IN LISTS _deps)
          string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _dep "${_dep}")
          list(APPEND _todo ${_dep})
        endforeach()
      endif()
    endwhile()
  endforeach()
endfunction()
